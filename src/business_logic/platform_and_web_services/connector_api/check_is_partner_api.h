#pragma once
// Whether a website is a registered partner of the connector accounts: asked of the personal
// server, on the version-less path.

#include <qcoro/qcorotask.h>

#include <QString>

namespace kelvaro {

// Operations of the personal server client (KelvaroApi).
class CheckIsPartnerAPI {
public:
    // Only a 204 says so.
    QCoro::Task<bool> checkIsPartner(QString partnerUrl) const;

protected:
    CheckIsPartnerAPI() = default;
    ~CheckIsPartnerAPI() = default;
};

}  // namespace kelvaro
