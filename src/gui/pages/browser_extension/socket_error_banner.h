#pragma once
// The amber banner above every page while the browser bridge has no port: the extensions
// cannot reach the program. It cannot be closed.

#include "foundation/observable.h"

#include <QWidget>

namespace kelvaro {

class SocketErrorBanner final : public QWidget {
    Q_OBJECT
public:
    // Shown while the flag is true; the flag may go before the banner.
    explicit SocketErrorBanner(Observable<bool>& showSocketErrorBannerNotifier, QWidget* parent = nullptr);
};

}  // namespace kelvaro
