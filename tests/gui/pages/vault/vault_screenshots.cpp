// The vault screen in its states (personal, pro offline, the master-password proposal), and the
// retry countdown, as the screenshot program shows them. The credentials tab shows a list, as
// the program's does; tabs this program does not have yet are not offered.
#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/app.h"
#include "gui/pages/vault/next_retry_timer.h"
#include "gui/pages/vault/vault_screen.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/gui_test_support.h"
#include "gui/pages/credentials/credentials_screen_support.h"
#include "support/fake_clock.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelvaro {
namespace {
namespace vault_screenshots {

// What the page of one screenshot observes, for as long as its window lives.
struct ShotState {
    Observable<LoadingState> loading;
    testing::FakeTimerFactory timers;
    Observable<std::optional<CurrentVault>> current;
    Observable<QString> name;
    Observable<std::optional<VaultPublicDescription>> description;
    Observable<bool> needsMoreDevices{true};
    Observable<bool> contactsWarning{false};
    Observable<SyncState> sync{SyncState::success};
    Observable<bool> online{true};
    testing::CredentialsScreen credentials;
};

std::unique_ptr<App> window(ShotState*& state) {
    state = new ShotState();
    AppOptions options;
    options.loadingState = &state->loading;
    options.timers = &state->timers;
    auto app = std::make_unique<App>(std::move(options));
    QObject::connect(app.get(), &QObject::destroyed, [state] { delete state; });
    return app;
}

// The credentials tab over the shot's vault.
TabBodyFactory credentialsTab(ShotState* state) {
    return [state](QWidget* parent) -> QWidget* {
        auto anchor = std::make_shared<QPointer<QWidget>>();
        auto deps = state->credentials.fixture.dependencies();
        deps.later = {};
        auto* view =
            new CredentialsView(std::move(deps), state->credentials.actions([anchor] { return anchor->data(); }),
                                parent, &state->credentials.timers);
        *anchor = view;
        return view;
    };
}

VaultScreen* screen(ShotState* state, bool offline = false) {
    VaultScreenViewModel::Dependencies deps;
    deps.currentVault = &state->current;
    deps.vaultName = &state->name;
    deps.description = &state->description;
    deps.needsMoreDevices = &state->needsMoreDevices;
    deps.contactsWarning = &state->contactsWarning;
    VaultScreenWidgets widgets;
    widgets.credentials = credentialsTab(state);
    widgets.syncState = &state->sync;
    widgets.online = &state->online;
    widgets.offline.currentVault = [state] { return state->current.value(); };
    widgets.offline.connectivity = &state->online;
    widgets.offline.cacheMode = [offline] { return offline; };
    widgets.showBrowserExtensionSetups = [] {};
    widgets.openSettings = [] {};
    return new VaultScreen(std::move(deps), std::move(widgets));
}

void persoVault(ShotState* state) {
    testing::someCredentials(state->credentials.fixture);
    state->current.setValue(CurrentVault{1, false});
    state->name.setValue(QStringLiteral("Family"));
    state->description.setValue(VaultPublicDescription{PersoVaultPublicDescription{1, QStringLiteral("Family")}});
    state->contactsWarning.setValue(true);
}

const ScreenshotRegistration pro(QStringLiteral("vault-screen-pro-offline"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    ProVaultPublicDescription description;
    description.index = 2;
    description.email = QStringLiteral("jean-baptiste.delacroix@acme-industries.example.com");
    description.config.bankName = QStringLiteral("ACME Industries");
    testing::someCredentials(state->credentials.fixture);
    state->current.setValue(CurrentVault{2, true});
    state->name.setValue(QStringLiteral("ACME Industries - jean-baptiste.delacroix@acme-industries.example.com"));
    state->description.setValue(VaultPublicDescription{description});
    state->needsMoreDevices.setValue(false);
    state->online.setValue(false);
    app->navigator().push(screen(state, true));
    return app;
});

const ScreenshotRegistration passwordPrompt(QStringLiteral("vault-screen-password-prompt"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    persoVault(state);
    app->navigator().push(screen(state));
    app->navigator().dialogs().show(new ConfirmationDialog(
        [] { return qtTrId("vault_screen_password_prompt_later"); },
        [] { return qtTrId("vault_screen_password_prompt_text"); },
        [] { return qtTrId("vault_screen_password_prompt_define"); },
        ConfirmationOptions{[] { return qtTrId("vault_screen_password_prompt_title"); }, std::nullopt, "text"}));
    return app;
});

const ScreenshotRegistration retryCountdown(QStringLiteral("next-retry-timer"), [] {
    auto holder = std::make_unique<QWidget>();
    holder->setObjectName(QStringLiteral("shotPage"));
    holder->setStyleSheet(QStringLiteral("#shotPage { background: white; }"));
    auto* column = new QVBoxLayout(holder.get());
    auto clock = std::make_shared<testing::FakeClock>();
    auto* timers = new testing::FakeTimerFactory(clock);
    QObject::connect(holder.get(), &QObject::destroyed, [timers] { delete timers; });
    for (const int seconds : {125, 59}) {
        column->addWidget(new NextRetryTimer(
            clock->now().addSeconds(seconds), [] {}, clock, *timers, holder.get()));
    }
    column->addStretch(1);
    return holder;
});

}  // namespace vault_screenshots
}  // namespace
}  // namespace kelvaro
