// The pages that take a one-time transfer code (empty, filled, wrong format, a story's error
// toast), as the screenshot program shows them.
#include "foundation/exceptions/physical_data_transfer_exceptions.h"
#include "gui/frame/app.h"
#include "gui/frame/navigator.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/pairing/pairing_screens.h"
#include "gui/pages/pairing/physical_data_transfer_code_input.h"
#include "gui/pages/vault_list/vault_list_screen.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/gui_test_support.h"
#include "support/fake_clock.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kelvaro {
namespace {
namespace pairing_screenshots {

// Registers twelve pictures: three pages that take a transfer code, each in four states.
// registerStates pairs a page's maker with the states; the maker opens a window, gives the page a
// story that always refuses, pushes it and lets fill bring it to the wanted state. Pages report
// errors through the toasts of their own window. This code is the one fill types, whole or cut.
const QString kCode = QStringLiteral("Xk4PqR7a-mN2vB8cZ-t5Lw9YhE");

// Owns what the home page observes, for as long as its window lives.
struct ShotState {
    Observable<LoadingState> loading;
    testing::FakeTimerFactory timers;
    Observable<std::vector<VaultPublicDescription>> vaults;
    Observable<std::optional<std::int64_t>> initialIndex;
};

// App and the home page get raw pointers into ShotState, so it lives on the heap and is deleted on
// destroyed, after App's own destructor has run.
std::unique_ptr<App> window() {
    auto* state = new ShotState();
    AppOptions options;
    options.loadingState = &state->loading;
    options.timers = &state->timers;
    options.home = [state] {
        VaultListViewModel::Dependencies deps;
        deps.vaultList = &state->vaults;
        deps.initialProVaultIndexNotifier = &state->initialIndex;
        return new VaultListScreen(std::move(deps), QStringLiteral("6.0.0"));
    };
    auto app = std::make_unique<App>(std::move(options));
    QObject::connect(app.get(), &QObject::destroyed, [state] { delete state; });
    return app;
}

// Only "Family" counts as taken. fill types "Home", so the name passes and the code alone decides
// the outcome.
TransferCodeViewModel::Common common(const App& app) {
    TransferCodeViewModel::Common c;
    c.isVaultNameTaken = [](const QString& name) { return name == QStringLiteral("Family"); };
    // Captures a copy of the services, not the App reference, because the toast is raised after
    // this function has returned.
    c.errorToast = [window = app.windowServices()](QString text) { window.toasts().error(text); };
    return c;
}

// The story refuses the code as the server would for a transfer that is over.
template <typename Callbacks>
QCoro::Task<void> refused(Callbacks cb) {
    // The callbacks are taken by value, so the coroutine owns them. It reports the error without
    // suspending first.
    cb.onError(std::make_shared<const PhysicalTransferExpired>());
    co_return;
}

// The first two states leave the form alone once it is filled in; wrongFormat and refused also
// submit it.
enum class Filled { empty, filled, wrongFormat, refused };

template <typename Screen>
void fill(Screen* screen, Filled how) {
    if (how == Filled::empty) return;
    // Decided at compile time for each page type: a page without a name field skips this block, so
    // one template serves all three.
    if constexpr (requires { screen->nameField(); }) {
        screen->nameField()->setText(QStringLiteral("Home"));
        // The model is set directly as well, because setText on a QLineEdit does not emit
        // textEdited as typing does.
        screen->viewModel().setName(QStringLiteral("Home"));
    }
    // 17 characters are two groups of eight and the dash between them, so the cut code is
    // "Xk4PqR7a-mN2vB8cZ" and lacks its third group.
    const QString code = how == Filled::wrongFormat ? kCode.left(17) : kCode;
    screen->viewModel().setCode(code);
    // Enter in the code field: each page's own submit action.
    if (how != Filled::filled) emit screen->codeInput()->submitted();
    // Lets the work started by the submission run, so the error is there before the window is
    // returned.
    testing::settle();
}

std::unique_ptr<App> pairingPage(Filled how) {
    auto app = window();
    VaultPairingViewModel::Dependencies d;
    d.common = common(*app);
    d.checkCode = [](QString, QString, CheckPairingCodeCallbacks cb) { return refused(std::move(cb)); };
    auto* screen = new VaultPairingScreen(std::move(d), QString());
    app->navigator().push(screen);
    // Comes after the push, so the page is already in its window when it submits.
    fill(screen, how);
    return app;
}

std::unique_ptr<App> recoverPage(Filled how) {
    auto app = window();
    RecoverVaultViewModel::Dependencies d;
    d.common = common(*app);
    d.submitCode = [](QString, QString, SubmitPersoVaultRecoveryCodeCallbacks cb) { return refused(std::move(cb)); };
    auto* screen = new RecoverVaultScreen(std::move(d));
    app->navigator().push(screen);
    fill(screen, how);
    return app;
}

std::unique_ptr<App> forgottenPage(Filled how) {
    auto app = window();
    ForgottenPasswordViewModel::Dependencies d;
    d.common = common(*app);
    // This story takes a number where the other two take a second string; as there, only the
    // callbacks are used.
    d.submitCode = [](QString, std::int64_t, SubmitPersoPasswordForgottenCodeCallbacks cb) {
        return refused(std::move(cb));
    };
    auto* screen = new ForgottenPasswordScreen(std::move(d));
    app->navigator().push(screen);
    fill(screen, how);
    return app;
}

// Joins page and state into the name: "pairing" and "wrong-format" give "pairing-wrong-format".
// The maker and the state are copied into the lambda, since the table of states ends with this
// function.
template <typename Make>
void registerStates(const char* page, Make make) {
    const std::pair<Filled, const char*> states[] = {{Filled::empty, "empty"},
                                                     {Filled::filled, "filled"},
                                                     {Filled::wrongFormat, "wrong-format"},
                                                     {Filled::refused, "error-toast"}};
    for (const auto& [how, name] : states)
        registerScreenshot(QStringLiteral("%1-%2").arg(QLatin1String(page), QLatin1String(name)),
                           [make, how = how]() -> std::unique_ptr<QWidget> { return make(how); });
}

// The lambda is called on the spot, so the pages register during static initialisation; the bool
// only gives that call a place. Constants in one source file are initialised from top to bottom,
// so kCode is ready before this runs.
const bool registered = [] {
    registerStates("pairing", pairingPage);
    registerStates("recover-vault", recoverPage);
    registerStates("forgotten-password", forgottenPage);
    return true;
}();

}  // namespace pairing_screenshots
}  // namespace
}  // namespace kelvaro
