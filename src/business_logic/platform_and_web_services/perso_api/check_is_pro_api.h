#pragma once
// Whether an address is a pro server registered with the personal server.

#include <qcoro/qcorotask.h>

#include <QString>

namespace kelvaro {

// Operations of the personal server client (KelvaroApi).
class CheckIsProAPI {
public:
    // 408 raises TimeOutAPIException and 404 ProServerNotFoundException; only a 204 says yes.
    QCoro::Task<bool> checkIsPro(QString proUrl) const;

protected:
    CheckIsProAPI() = default;
    ~CheckIsProAPI() = default;
};

}  // namespace kelvaro
