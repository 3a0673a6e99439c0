// The credentials tab in each of its states, as the screenshot program shows them.
#include "credentials_screen_support.h"

#include "gui/pages/credentials/credential_filters_dialog.h"
#include "gui/pages/credentials/folder_picker.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"

#include <QTimer>

namespace kelvaro::testing {
namespace {
namespace credentials_screenshots {

// Each constant in this file pairs a name with a function that builds the window when it is
// called; nothing is built while the constants are initialised.
const ScreenshotRegistration empty(QStringLiteral("credentials-empty"), [] {
    CredentialsScreen* screen = nullptr;
    // The vault is open and has no content, which is not the same as having no open vault.
    return CredentialsScreen::window(screen, [](CredentialsFixture& f) { f.open({}); });
});

const ScreenshotRegistration list(QStringLiteral("credentials-list"), [] {
    CredentialsScreen* screen = nullptr;
    // The last argument turns on the account cards, so that the tapped account shows its content.
    auto app = CredentialsScreen::window(screen, someCredentials, true);
    // Work is folded while Personal stays open, so one picture shows both kinds of folder.
    screen->fixture.listStates.foldedFolders.bulkSetFoldingState({"3"});
    // The view queues its updates here, so they are run before a row is tapped.
    settle();
    // Mail lies in Personal, the open folder, so its row is there to be expanded.
    screen->view->viewModel().onRowTapped({CredentialKind::internetAccount, "10"});
    return app;
});

const ScreenshotRegistration noMatch(QStringLiteral("credentials-no-match"), [] {
    CredentialsScreen* screen = nullptr;
    // The search is the one the field shows, as after typing it.
    return CredentialsScreen::window(screen, [](CredentialsFixture& f) {
        someCredentials(f);
        // Set while the vault is being filled, before the view exists, so the view starts with the
        // search in place.
        f.trees->setSearch(QStringLiteral("zz"));
    });
});

const ScreenshotRegistration filters(QStringLiteral("credentials-filters"), [] {
    CredentialsScreen* screen = nullptr;
    auto app = CredentialsScreen::window(screen, someCredentials);
    // The filter is set on the tree's state and allowed to settle before the dialog opens, so the
    // dialog is opened over a list already filtered.
    screen->fixture.trees->setFilter({.showWeakPasswords = true});
    settle();
    screen->view->openFilters();
    return app;
});

const ScreenshotRegistration selection(QStringLiteral("credentials-selection"), [] {
    CredentialsScreen* screen = nullptr;
    auto app = CredentialsScreen::window(screen, someCredentials);
    auto& selected = screen->fixture.listStates.selectedCredentials;
    // Selecting everything out of an empty list starts a multiple selection with nothing in it;
    // the next line then checks one credential that lies directly in the root.
    selected.selectAll({});
    selected.select(screen->fixture.trees->rootFolderTreeState.value()->credentials.front());
    return app;
});

const ScreenshotRegistration picker(QStringLiteral("credentials-folder-picker"), [] {
    CredentialsScreen* screen = nullptr;
    auto app = CredentialsScreen::window(screen, someCredentials);
    // The picker's task ends only with an answer, which a picture never gives, so it is detached
    // instead of awaited. The ids are those of the root, Banks and the shared folder Family;
    // Personal and Work are not among them.
    detach(showFolderPicker(app->navigator().dialogs(), *screen->fixture.trees, {"0_0", "2", "sv1/0_0"}),
           QStringLiteral("screenshot"));
    return app;
});

// The question asked on a tap in the picker, over the picker.
const ScreenshotRegistration pickConfirmation(QStringLiteral("credentials-folder-picker-confirmation"), [] {
    CredentialsScreen* screen = nullptr;
    auto app = CredentialsScreen::window(screen, someCredentials);
    detach(showFolderPicker(app->navigator().dialogs(), *screen->fixture.trees, {"0_0", "2", "sv1/0_0"}),
           QStringLiteral("screenshot"));
    // The question is put up by hand over the picker, without a tap, for the folder Work, one of
    // those whose ids are not in the set above.
    app->navigator().dialogs().show(new ConfirmationDialog(
        [] { return qtTrId("dialog_cancel"); }, [] { return qtTrId("pick_folder").arg(QStringLiteral("Work")); },
        [] { return qtTrId("dialog_ok"); }));
    return app;
});

const ScreenshotRegistration forced(QStringLiteral("credentials-forced-deletion"), [] {
    CredentialsScreen* screen = nullptr;
    auto app = CredentialsScreen::window(screen, someCredentials);
    app->navigator().dialogs().show(new ForcedDeletionDialog());
    return app;
});

// The dialog is an argument, so it is constructed before the App exists. Its texts are passed as
// functions and can be looked up later, when the dialog asks for them.
std::unique_ptr<App> withDialog(DialogBase* dialog) {
    CredentialsScreen* screen = nullptr;
    auto app = CredentialsScreen::window(screen, someCredentials);
    app->navigator().dialogs().show(dialog);
    return app;
}

const ScreenshotRegistration renameFolder(QStringLiteral("credentials-rename-folder"), [] {
    // The second argument is the text to edit, here the folder's present name.
    return withDialog(new TextEditDialog([] { return qtTrId("folder_rename_label"); }, QStringLiteral("Work")));
});

const ScreenshotRegistration shareFolder(QStringLiteral("credentials-share-folder"), [] {
    return withDialog(new ConfirmationDialog([] { return qtTrId("dialog_cancel"); },
                                             [] { return qtTrId("share_folder").arg(QStringLiteral("Work")); },
                                             [] { return qtTrId("dialog_ok"); }));
});

const ScreenshotRegistration deleteFolder(QStringLiteral("credentials-delete-folder"), [] {
    ConfirmationOptions options;
    options.title = [] { return qtTrId("folder_delete_confirm_title"); };
    // The role is a plain string, the same in both deletion questions; the sharing question passes
    // no options.
    options.confirmRole = "danger";
    return withDialog(new ConfirmationDialog([] { return qtTrId("dialog_cancel"); },
                                             [] { return qtTrId("folder_delete_confirm_text"); },
                                             [] { return qtTrId("dialog_delete"); }, options));
});

const ScreenshotRegistration deleteCredential(QStringLiteral("credentials-delete-credential"), [] {
    // No title is set here, unlike the folder's deletion, so the picture shows the dialog with its
    // text alone.
    ConfirmationOptions options;
    options.confirmRole = "danger";
    return withDialog(new ConfirmationDialog([] { return qtTrId("dialog_cancel"); },
                                             [] { return qtTrId("credential_delete_confirm"); },
                                             [] { return qtTrId("dialog_delete"); }, options));
});

const ScreenshotRegistration deletionForbidden(QStringLiteral("credentials-deletion-forbidden"), [] {
    // The text comes first and the title second.
    return withDialog(new InformationDialog([] { return qtTrId("credential_delete_forbidden_text"); },
                                            [] { return qtTrId("credential_delete_forbidden_title"); }));
});

}  // namespace credentials_screenshots
}  // namespace
}  // namespace kelvaro::testing
