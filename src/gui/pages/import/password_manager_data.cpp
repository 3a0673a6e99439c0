/*
 * Turns each password manager into the title, browser icon and export steps that the import page
 * displays. The list is assembled from the fixed display order: every entry gets its browser
 * first, then a switch fills in the title and chains the steps through a small builder, which puts
 * the spacing between them. Translated texts are looked up during the call, so a list already
 * built keeps the language it was made in.
 */
#include "gui/pages/import/password_manager_data.h"

#include <QCoreApplication>

namespace kelvaro {

namespace {

// Items are 24 points apart.
constexpr int kDataGap = 24;

// Collects the steps of one manager through chained calls. Each chain starts from a fresh
// temporary and must end with done(), which moves the items out and leaves the builder with
// nothing to reuse.
class Steps {
public:
    Steps& text(QString text, std::optional<MenuIcon> icon = std::nullopt) {
        return _add(InstructionText{std::move(text), icon});
    }
    Steps& copy(const char* address) { return _add(InstructionCopyButton{QString::fromLatin1(address)}); }
    std::vector<InstructionItem> done() { return std::move(_items); }

private:
    Steps& _add(InstructionItem item) {
        // The gap goes before every item except the first, so a list neither starts nor ends with
        // spacing. Text, copy button, text becomes five items: text, 24, button, 24, text.
        if (!_items.empty()) _items.push_back(InstructionSpacing{kDataGap});
        _items.push_back(std::move(item));
        return *this;
    }
    std::vector<InstructionItem> _items;
};

// The wording shared by the steps that point at a browser's menu button; the caller passes the
// icon separately, since its dots stand upright in some browsers and lie flat in others.
QString menuText() {
    return qtTrId("import_help_menu_icon");
}

}  // namespace

BrowserApp browserOf(PasswordManager manager) {
    switch (manager) {
        // Both Chrome entries share one browser, so the mapping cannot be reversed to find the
        // manager.
        case PasswordManager::chromeDesktop:
        case PasswordManager::chromeMobile:
            return BrowserApp::googlechrome;
        case PasswordManager::brave:
            return BrowserApp::brave;
        case PasswordManager::safariDesktop:
            return BrowserApp::safari;
        case PasswordManager::firefox:
            return BrowserApp::firefox;
        case PasswordManager::edge:
            return BrowserApp::edge;
        case PasswordManager::opera:
            return BrowserApp::opera;
    }
    // Reached only by a value outside the enumerators. A new manager needs a case here, one in the
    // switch below and a place in kPasswordManagers.
    return BrowserApp::unknown;
}

std::vector<std::pair<PasswordManager, PasswordManagerData>> getPasswordManagersMap() {
    std::vector<std::pair<PasswordManager, PasswordManagerData>> map;
    // The result is a vector of pairs, not a keyed map, because the order of kPasswordManagers is
    // the display order. A manager missing from that array gets no entry.
    for (const PasswordManager manager : kPasswordManagers) {
        // Title and instructions start empty, and a manager without a case below would be listed
        // that way.
        PasswordManagerData data{{}, browserOf(manager), {}};
        switch (manager) {
            case PasswordManager::chromeDesktop:
                data.title = qtTrId("import_help_chrome_desktop_title");
                data.instructions = Steps()
                                        .text(qtTrId("import_help_chrome_desktop_address"))
                                        .copy("chrome://password-manager/settings")
                                        .text(qtTrId("import_help_chrome_desktop_export"))
                                        .done();
                break;
            case PasswordManager::chromeMobile:
                data.title = qtTrId("import_help_chrome_mobile_title");
                // No address to copy here: two texts with one gap between them, three items in
                // all.
                data.instructions =
                    Steps().text(qtTrId("import_help_chrome_mobile_menu")).text(menuText(), MenuIcon::vertical).done();
                break;
            case PasswordManager::brave:
                data.title = QStringLiteral("Brave");
                data.instructions = Steps()
                                        .text(qtTrId("import_help_brave_address"))
                                        .copy("brave://settings/passwords")
                                        .text(menuText(), MenuIcon::vertical)
                                        .done();
                break;
            case PasswordManager::safariDesktop:
                data.title = qtTrId("import_help_safari_title");
                // A single step, so the builder adds no spacing.
                data.instructions = Steps().text(qtTrId("import_help_safari_menu")).done();
                break;
            case PasswordManager::firefox:
                data.title = QStringLiteral("Firefox");
                data.instructions = Steps()
                                        .text(qtTrId("import_help_firefox_address"))
                                        .copy("about:logins")
                                        .text(menuText(), MenuIcon::horizontal)
                                        .done();
                break;
            case PasswordManager::edge:
                data.title = QStringLiteral("Edge");
                data.instructions = Steps()
                                        .text(qtTrId("import_help_edge_address"))
                                        .copy("edge://settings/passwords")
                                        .text(menuText(), MenuIcon::horizontal)
                                        .done();
                break;
            case PasswordManager::opera:
                data.title = QStringLiteral("Opera");
                data.instructions = Steps()
                                        .text(qtTrId("import_help_opera_address"))
                                        .copy("opera://settings/passwords")
                                        .text(menuText(), MenuIcon::vertical)
                                        .done();
                break;
        }
        // Moving is fine because the next round declares its own data.
        map.emplace_back(manager, std::move(data));
    }
    return map;
}

}  // namespace kelvaro
