#pragma once
// Opens addresses (web pages, mail links) with the desktop's default application.

#include "business_logic/services/helpers/url_launcher.h"

namespace kelvaro {

class DesktopUrlLauncher final : public UrlLauncher {
public:
    // CannotOpenBrowser when the desktop has no application for the address or refuses it.
    QCoro::Task<void> openUrl(QUrl url) override;
};

}  // namespace kelvaro
