/*
 * Keeps one table from browser to display name and start command, and answers the public lookups
 * from it. The list of all browsers is kept apart from the table, so a new browser has to be
 * entered in both.
 */
#include "business_logic/platform_and_web_services/browser_detection/browser_catalog.h"

namespace kelvaro {

namespace {

struct Entry {
    const char* displayName;
    // Null becomes an empty optional in windowsStartCommand, never an empty text.
    const char* startCommand;  // null: none
};

Entry entryOf(BrowserApp browser) {
    switch (browser) {
        case BrowserApp::googlechrome:
            return {"Google Chrome", "chrome"};
        case BrowserApp::firefox:
            return {"Mozilla Firefox", "firefox"};
        case BrowserApp::edge:
            return {"Microsoft Edge", "msedge"};
        case BrowserApp::safari:
            return {"Safari", nullptr};
        case BrowserApp::opera:
            return {"Opera", "opera"};
        case BrowserApp::brave:
            return {"Brave Browser", "brave"};
        case BrowserApp::vivaldi:
            return {"Vivaldi", "vivaldi"};
        case BrowserApp::tor:
            return {"Tor", "tor"};
        case BrowserApp::unknown:
            return {"Unknown", nullptr};
    }
    // Reached only by a value outside the enumeration, which is then treated as unknown.
    return {"Unknown", nullptr};
}

}  // namespace

const std::vector<BrowserApp>& allBrowserApps() {
    // The order matters: both the Linux and the Windows detection walk this list and return their
    // finds in its order. It is built once, on first use, so the returned reference stays valid.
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

}  // namespace kelvaro
