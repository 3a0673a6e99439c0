// An opened vault as the program shows it: a few folders and accounts, one account expanded.
#include "gui/pages/adapters/opened_vault_screen.h"
#include "gui/pages/credentials/credentials_view.h"
#include "gui/pages/vault/vault_screen.h"
#include "gui/pages/vault_list/vault_list_view_model.h"
#include "gui/screenshots/screenshot_registry.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "gui/frame/app.h"
#include "gui/gui_test_support.h"
#include "support/run_task.h"
#include "support/simulated_device.h"

namespace kelvaro::testing {
namespace {

// A simulated device is filled with one vault, two folders and five accounts, and the application
// is then opened on it for a screenshot. The registration holds a function that creates the
// OpenedVault, fills it through the ordinary stories and hands the App pointers into it. The data
// must therefore live as long as the App, whose destruction releases it. The network is declared
// before the device that uses it, so it is built first and destroyed last.
struct OpenedVault {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    Observable<LoadingState> loading;
    FakeTimerFactory timers;

    // Gives the id of the first folder with that name, or an empty string when there is none.
    QString folderId(const QString& name) const {
        for (const auto& folder : device.env->vaultListStates->folderListState.value())
            if (folder->name == name) return folder->id;
        return {};
    }
    void account(const char* name, const char* login, const char* password, const QString& parent,
                 QStringList urls = {}) {
        runTask(storyAddInternetAccount(device.env, {name, login, password, std::nullopt, parent, std::nullopt, urls},
                                        {}));
    }
};

const ScreenshotRegistration opened(QStringLiteral("opened-vault"), [] {
    auto* vault = new OpenedVault();
    auto& device = vault->device;
    auto home = device.createVault(QStringLiteral("Home"), QStringLiteral("Correct-Horse-42"));
    // The accounts are added through the environment, with no vault named, so the current vault is
    // chosen first.
    device.env->roots->setCurrentVault(vaultIndexOf(device.env->vaultList->value().front()), false);
    runTask(home->createFolder(QStringLiteral("Banking"), QStringLiteral("0_0")));
    runTask(home->createFolder(QStringLiteral("Shopping"), QStringLiteral("0_0")));
    // The ids are looked up once the folders exist, to serve as parents for the accounts below.
    const QString banking = vault->folderId(QStringLiteral("Banking"));
    const QString shopping = vault->folderId(QStringLiteral("Shopping"));
    vault->account("Mailbox", "anna.martin@example.com", "Dusk-Harbour-Lantern-58", QStringLiteral("0_0"),
                   {QStringLiteral("https://mail.example.com")});
    vault->account("Forum", "anna_m", "123456", QStringLiteral("0_0"));
    vault->account("My bank", "00412733", "q7#Vt9!mZ2&wL4pR", banking, {QStringLiteral("https://bank.example.com")});
    vault->account("Savings", "00412733", "Savings-2024", banking);
    vault->account("Bookshop", "anna.martin@example.com", "Paper-Crane-Orbit-17", shopping);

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
    // Frees the data on the destroyed signal, which QObject's destructor emits after App's own
    // destructor has run.
    QObject::connect(app.get(), &QObject::destroyed, [vault] { delete vault; });
    settle();
    // The view is searched for after settling. Without one, the picture is still returned, with
    // nothing expanded.
    if (auto* view = app->findChild<CredentialsView*>()) {
        // Rows may have no element, hence the test before its name is read. The tap expands the
        // Mailbox account.
        for (const auto& row : view->viewModel().rows())
            if (row.element && row.element->name == QStringLiteral("Mailbox")) view->viewModel().onRowTapped(row.key);
    }
    return app;
});

}  // namespace
}  // namespace kelvaro::testing
