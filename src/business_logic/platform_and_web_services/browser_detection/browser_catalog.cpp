#include "business_logic/platform_and_web_services/browser_detection/browser_catalog.h"

namespace kelvaro {

namespace {

struct Entry {
    const char* displayName;
    const char* startCommand;  // null: none
    const char* icon;
};

Entry entryOf(BrowserApp browser) {
    switch (browser) {
        case BrowserApp::googlechrome:
            return {"Google Chrome", "chrome", "chrome.svg"};
        case BrowserApp::firefox:
            return {"Mozilla Firefox", "firefox", "mozillafirefox.svg"};
        case BrowserApp::edge:
            return {"Microsoft Edge", "msedge", "edge.svg"};
        case BrowserApp::safari:
            return {"Safari", nullptr, "safari.svg"};
        case BrowserApp::opera:
            return {"Opera", "opera", "opera.svg"};
        case BrowserApp::brave:
            return {"Brave Browser", "brave", "brave.svg"};
        case BrowserApp::vivaldi:
            return {"Vivaldi", "vivaldi", "vivaldi.svg"};
        case BrowserApp::tor:
            return {"Tor", "tor", "tor.svg"};
        case BrowserApp::unknown:
            return {"Unknown", nullptr, "chromium.svg"};
    }
    return {"Unknown", nullptr, "chromium.svg"};
}

}  // namespace

const std::vector<BrowserApp>& allBrowserApps() {
    static const std::vector<BrowserApp> all{BrowserApp::googlechrome, BrowserApp::firefox, BrowserApp::edge,
                                             BrowserApp::safari,       BrowserApp::opera,   BrowserApp::brave,
                                             BrowserApp::vivaldi,      BrowserApp::tor,     BrowserApp::unknown};
    return all;
}

QString browserDisplayName(BrowserApp browser) {
    return QString::fromLatin1(entryOf(browser).displayName);
}

std::optional<QString> windowsStartCommand(BrowserApp browser) {
    const char* command = entryOf(browser).startCommand;
    if (command == nullptr) return std::nullopt;
    return QString::fromLatin1(command);
}

QString browserIconFile(BrowserApp browser) {
    return QString::fromLatin1(entryOf(browser).icon);
}

}  // namespace kelvaro
