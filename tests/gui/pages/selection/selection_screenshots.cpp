// The multiple selection, the shared-folder creation dialog, the pro reset page and the
// sharing pages and dialogs as the program shows them.
#include "gui/pages/adapters/opened_vault_screen.h"
#include "gui/pages/credentials/credentials_view.h"
#include "gui/pages/sharing/access_level_dialog.h"
#include "gui/pages/sharing/perso_shared_vault_creation_dialog.h"
#include "gui/pages/sharing/pro_recipient_addition_screen.h"
#include "gui/pages/sharing/pro_shared_vault_infos_screen.h"
#include "gui/pages/sharing/shared_vault_contact_picker.h"
#include "gui/pages/vault/pro_vault_reset_password_screen.h"
#include "gui/pages/vault/vault_screen.h"
#include "gui/pages/vault_list/vault_list_view_model.h"
#include "gui/screenshots/screenshot_registry.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/async.h"
#include "gui/frame/app.h"
#include "gui/gui_test_support.h"
#include "support/run_task.h"
#include "support/simulated_device.h"

#include <QPushButton>
#include <QTest>

namespace kelvaro::testing {
namespace {
namespace selection_screenshots {

std::unique_ptr<App> emptyApp(std::function<Page*()> home) {
    static Observable<LoadingState> loading;
    static FakeTimerFactory timers;
    AppOptions options;
    options.loadingState = &loading;
    options.timers = &timers;
    options.home = std::move(home);
    return std::make_unique<App>(std::move(options));
}

const ScreenshotRegistration creation(QStringLiteral("perso-shared-folder-creation"), [] {
    auto app = emptyApp([] { return new Page(); });
    detach(showPersoSharedVaultCreationForm(app->navigator().dialogs(), QStringLiteral("Home")),
           QStringLiteral("screenshot"));
    settle();
    // "Finish" with the folder name left empty.
    if (auto* dialog = app->findChild<PersoSharedVaultCreationDialog*>()) dialog->finishButton()->click();
    settle();
    return app;
});

const ScreenshotRegistration reset(QStringLiteral("pro-vault-reset-password"),
                                   [] { return emptyApp([] { return new ProVaultResetPasswordScreen({}); }); });

const ScreenshotRegistration resetEmpty(QStringLiteral("pro-vault-reset-password-empty-code"), [] {
    auto app = emptyApp([] { return new ProVaultResetPasswordScreen({}); });
    settle();
    if (auto* page = app->findChild<ProVaultResetPasswordScreen*>()) page->verifyButton()->click();
    settle();
    return app;
});

}  // namespace selection_screenshots
}  // namespace
}  // namespace kelvaro::testing
namespace kelvaro::testing {
namespace {
namespace selection_screenshots {

ProSharedVaultRecipientWithEmail colleague(std::int64_t id, const char* email, AccessLevel level) {
    return {id, QString::fromLatin1(email), level};
}

// The pro accesses page over a fixed list; `mine` is the user's address.
ProSharedVaultInfosViewModel::Dependencies proAccesses(RecipientListResult result, QString mine) {
    ProSharedVaultInfosViewModel::Dependencies d;
    d.sharedVaultId = 7;
    d.sharedVaultName = [] { return QStringLiteral("Team"); };
    d.myEmail = [mine] { return mine; };
    d.recipients = [result] { return result; };
    d.openAddition = [](ProRecipientAdditionInput) -> QCoro::Task<bool> { co_return false; };
    return d;
}

RecipientList team() {
    return {{colleague(1, "alice@corp.test", AccessLevel::OwnerAccess),
             colleague(2, "olivier.longname-with-a-very-long-address@corp.test", AccessLevel::OwnerAccess),
             colleague(3, "eddy@corp.test", AccessLevel::EditorAccess),
             colleague(4, "rita@corp.test", AccessLevel::ReaderAccess),
             colleague(5, "bill@corp.test", AccessLevel::BlindAccess)},
            {}};
}

// An owner with a second owner: every row ticks; two are ticked.
const ScreenshotRegistration proOwner(QStringLiteral("pro-shared-vault-accesses"), [] {
    auto app = emptyApp([] { return new ProSharedVaultInfosScreen(proAccesses(team(), "alice@corp.test")); });
    settle();
    if (auto* page = app->findChild<ProSharedVaultInfosScreen*>()) {
        page->viewModel().onTick(3, true);
        page->viewModel().onTick(5, true);
    }
    settle();
    return app;
});

// The only owner: the owners' group without ticks and the leave button faded.
const ScreenshotRegistration proLastOwner(QStringLiteral("pro-shared-vault-accesses-last-owner"), [] {
    RecipientList list{{colleague(1, "alice@corp.test", AccessLevel::OwnerAccess),
                        colleague(4, "rita@corp.test", AccessLevel::ReaderAccess)},
                       {}};
    return emptyApp([list] { return new ProSharedVaultInfosScreen(proAccesses(list, "alice@corp.test")); });
});

const ScreenshotRegistration proReader(QStringLiteral("pro-shared-vault-accesses-reader"), [] {
    return emptyApp([] { return new ProSharedVaultInfosScreen(proAccesses(team(), "rita@corp.test")); });
});

const ScreenshotRegistration proError(QStringLiteral("pro-shared-vault-accesses-error"), [] {
    return emptyApp([] { return new ProSharedVaultInfosScreen(proAccesses(RecipientListError{}, "alice@corp.test")); });
});

const ScreenshotRegistration proLevel(QStringLiteral("pro-access-level-dialog"), [] {
    auto app = emptyApp([] { return new ProSharedVaultInfosScreen(proAccesses(team(), "alice@corp.test")); });
    settle();
    // Asked for the two recipients ticked on the page below.
    if (auto* page = app->findChild<ProSharedVaultInfosScreen*>()) {
        page->viewModel().onTick(3, true);
        page->viewModel().onTick(5, true);
    }
    settle();
    detach(requestAccessLevelInput(app->navigator().dialogs(), 2), QStringLiteral("screenshot"));
    settle();
    return app;
});

ProRecipientAdditionViewModel::Dependencies proAddition(QStringList found) {
    ProRecipientAdditionViewModel::Dependencies d;
    d.input = {QStringLiteral("Team"), 7, {QStringLiteral("alice@corp.test"), QStringLiteral("rita@corp.test")}, false};
    d.candidates = [found] { return RecipientCandidateListResult{RecipientCandidateList{found, {}}}; };
    return d;
}

// Candidates with one already a recipient (grey), and two addresses picked.
const ScreenshotRegistration proAdditionPicked(QStringLiteral("pro-recipient-addition"), [] {
    const QStringList found{"rita@corp.test", "robert@corp.test", "roberta@corp.test", "rose@corp.test"};
    auto app = emptyApp([found] { return new ProRecipientAdditionScreen(proAddition(found)); });
    settle();
    if (auto* page = app->findChild<ProRecipientAdditionScreen*>()) {
        // The company's addresses that the search finds: all of them hold it.
        page->viewModel().onTextChanged(QStringLiteral("corp"));
        page->viewModel().onTapCandidate(QStringLiteral("robert@corp.test"));
        page->viewModel().onTapCandidate(QStringLiteral("rose@corp.test"));
        // A pick empties the field: the search typed again.
        page->viewModel().onTextChanged(QStringLiteral("corp"));
    }
    settle();
    return app;
});

const ScreenshotRegistration proAdditionEmpty(QStringLiteral("pro-recipient-addition-empty"), [] {
    return emptyApp([] { return new ProRecipientAdditionScreen(proAddition({})); });
});

const ScreenshotRegistration proAdditionError(QStringLiteral("pro-recipient-addition-error"), [] {
    auto d = proAddition({});
    d.candidates = [] { return RecipientCandidateListResult{RecipientCandidateListError{}}; };
    return emptyApp([d] { return new ProRecipientAdditionScreen(d); });
});

const ScreenshotRegistration contactPicker(QStringLiteral("perso-shared-vault-contact-picker"), [] {
    auto app = emptyApp([] { return new Page(); });
    std::vector<std::shared_ptr<const TrustedContactState>> contacts{
        std::make_shared<TrustedContactState>(
            TrustedContactState::Fields{QStringLiteral("r1"), QStringLiteral("Yvonne")}),
        std::make_shared<TrustedContactState>(
            TrustedContactState::Fields{QStringLiteral("r2"), QStringLiteral("Zoé")})};
    detach(showSharedVaultContactPicker(app->navigator().dialogs(), contacts), QStringLiteral("screenshot"));
    settle();
    return app;
});

}  // namespace selection_screenshots
}  // namespace
}  // namespace kelvaro::testing
