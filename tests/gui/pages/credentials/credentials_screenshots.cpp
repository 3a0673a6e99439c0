// The credentials tab in each of its states, as the screenshot program shows them.
#include "credentials_screen_support.h"

#include "gui/pages/credentials/credential_filters_dialog.h"
#include "gui/pages/credentials/folder_picker.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/gui_test_support.h"

#include <QTimer>

namespace kelvaro::testing {
namespace {

const ScreenshotRegistration empty(QStringLiteral("credentials-empty"), [] {
    CredentialsScreen* screen = nullptr;
    return CredentialsScreen::window(screen, [](CredentialsFixture& f) { f.open({}); });
});

const ScreenshotRegistration list(QStringLiteral("credentials-list"), [] {
    CredentialsScreen* screen = nullptr;
    auto app = CredentialsScreen::window(screen, someCredentials);
    screen->fixture.listStates.foldedFolders.bulkSetFoldingState({"3"});
    settle();
    screen->view->viewModel().onRowTapped({CredentialKind::internetAccount, "10"});
    return app;
});

const ScreenshotRegistration noMatch(QStringLiteral("credentials-no-match"), [] {
    CredentialsScreen* screen = nullptr;
    auto app = CredentialsScreen::window(screen, someCredentials);
    screen->fixture.trees->setSearch(QStringLiteral("zz"));
    return app;
});

const ScreenshotRegistration filters(QStringLiteral("credentials-filters"), [] {
    CredentialsScreen* screen = nullptr;
    auto app = CredentialsScreen::window(screen, someCredentials);
    screen->fixture.trees->setFilter({.showWeakPasswords = true});
    settle();
    screen->view->openFilters();
    return app;
});

const ScreenshotRegistration addMenu(QStringLiteral("credentials-add-menu"), [] {
    CredentialsScreen* screen = nullptr;
    auto app = CredentialsScreen::window(screen, someCredentials);
    // Opened once the window has its size, as a press would.
    QTimer::singleShot(0, screen->view, [view = screen->view] { view->addMenuOpen().setValue(true); });
    return app;
});

const ScreenshotRegistration selection(QStringLiteral("credentials-selection"), [] {
    CredentialsScreen* screen = nullptr;
    auto app = CredentialsScreen::window(screen, someCredentials);
    auto& selected = screen->fixture.listStates.selectedCredentials;
    selected.selectAll({});
    selected.select(screen->fixture.trees->rootFolderTreeState.value()->credentials.front());
    return app;
});

const ScreenshotRegistration picker(QStringLiteral("credentials-folder-picker"), [] {
    CredentialsScreen* screen = nullptr;
    auto app = CredentialsScreen::window(screen, someCredentials);
    detach(showFolderPicker(app->navigator().dialogs(), *screen->fixture.trees, {"0_0", "2", "sv1/0_0"}),
           QStringLiteral("screenshot"));
    return app;
});

const ScreenshotRegistration forced(QStringLiteral("credentials-forced-deletion"), [] {
    CredentialsScreen* screen = nullptr;
    auto app = CredentialsScreen::window(screen, someCredentials);
    app->navigator().dialogs().show(new ForcedDeletionDialog());
    return app;
});

}  // namespace
}  // namespace kelvaro::testing
