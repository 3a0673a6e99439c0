// The multiple selection, the shared-folder creation dialog and the pro reset page as the
// program shows them.
#include "gui/pages/adapters/opened_vault_screen.h"
#include "gui/pages/credentials/credentials_view.h"
#include "gui/pages/sharing/perso_shared_vault_creation_dialog.h"
#include "gui/pages/sharing/perso_shared_vault_infos_screen.h"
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

struct SelectedVault {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    Observable<LoadingState> loading;
    FakeTimerFactory timers;
};

const ScreenshotRegistration selection(QStringLiteral("credential-selection"), [] {
    auto* vault = new SelectedVault();
    auto& device = vault->device;
    auto home = device.createVault(QStringLiteral("Home"), QStringLiteral("Correct-Horse-42"));
    device.env->roots->setCurrentVault(vaultIndexOf(device.env->vaultList->value().front()), false);
    runTask(home->createFolder(QStringLiteral("Banking"), QStringLiteral("0_0")));
    QString banking;
    for (const auto& folder : device.env->vaultListStates->folderListState.value())
        if (folder->name == QStringLiteral("Banking")) banking = folder->id;
    for (const auto& [name, parent] : std::vector<std::pair<const char*, QString>>{
             {"Mailbox", QStringLiteral("0_0")}, {"Forum", QStringLiteral("0_0")}, {"My bank", banking}})
        runTask(storyAddInternetAccount(device.env,
                                        {name, "anna", "Paper-Crane-17", std::nullopt, parent, std::nullopt, {}}, {}));

    AppOptions options;
    options.loadingState = &vault->loading;
    options.timers = &vault->timers;
    options.home = [vault]() -> Page* {
        OpenedVaultServices services;
        services.environment = vault->device.env;
        services.timers = vault->network.timers.get();
        return makeOpenedVaultScreen(std::move(services), VaultScreenOptions{});
    };
    auto app = std::make_unique<App>(std::move(options));
    QObject::connect(app.get(), &QObject::destroyed, [vault] { delete vault; });
    settle();
    if (auto* view = app->findChild<CredentialsView*>()) {
        auto& vm = view->viewModel();
        for (const auto& row : vm.rows())
            if (row.element->name == QStringLiteral("Mailbox"))
                detach(view->actions().runCredentialAction(CredentialAction::select, row.element),
                       QStringLiteral("screenshot"));
        settle();
        for (const auto& row : vm.rows())
            if (row.element->name == QStringLiteral("My bank")) vm.onSelectionToggled(row.key, true);
    }
    settle();
    return app;
});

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

}  // namespace
}  // namespace kelvaro::testing

namespace kelvaro::testing {
namespace {

// The personal accesses page of the only owner, with a reader's menu open.
const ScreenshotRegistration accesses(QStringLiteral("perso-shared-vault-accesses"), [] {
    auto vault = std::make_shared<SharedVaultDTO>();
    vault->name = QStringLiteral("Family");
    vault->recipients = {
        {1, QStringLiteral("Anna"), {}}, {2, QStringLiteral("Bruno"), {}}, {3, QStringLiteral("Chloé"), {}}};
    PersoSharedVaultInfosViewModel::Dependencies d;
    d.elementId = QStringLiteral("sv1/0_0");
    d.sharedVault = [vault] { return vault; };
    d.myRecipientIndex = [] { return std::optional<std::int64_t>(1); };
    d.myLevel = [] { return AccessLevel::OwnerAccess; };
    d.recipientLevel = [](std::int64_t idx) { return idx == 1 ? AccessLevel::OwnerAccess : AccessLevel::ReaderAccess; };
    auto app = emptyApp([d] { return new PersoSharedVaultInfosScreen(d); });
    settle();
    if (auto* page = app->findChild<PersoSharedVaultInfosScreen*>()) page->openMenu(0);
    settle();
    return app;
});

}  // namespace
}  // namespace kelvaro::testing
