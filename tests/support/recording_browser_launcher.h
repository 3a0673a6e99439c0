#pragma once
// A browser launcher that starts nothing: it lists the browsers a test says are installed and
// records what it was asked to open, or refuses as a browser that cannot start.

#include "business_logic/platform_and_web_services/browser_detection/browser_launcher.h"
#include "foundation/exceptions/browser_exceptions.h"

#include <utility>
#include <vector>

namespace kelvaro::testing {

class RecordingBrowserLauncher final : public BrowserLauncher {
public:
    QCoro::Task<std::vector<BrowserApp>> getInstalledBrowsers() override {
        // A copy: this compiler moves a member named in co_return.
        std::vector<BrowserApp> listed = installed;
        co_return listed;
    }
    QCoro::Task<void> desktopOpenOrThrow(BrowserApp browser, QString address) override {
        if (refuse) throw CannotOpenBrowser(QStringLiteral("Test"), 1, QStringLiteral("refused"));
        opened.emplace_back(browser, address);
        co_return;
    }

    std::vector<BrowserApp> installed;
    std::vector<std::pair<BrowserApp, QString>> opened;
    bool refuse = false;
};

}  // namespace kelvaro::testing
