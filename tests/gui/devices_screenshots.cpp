// The pairing page while its code is made, with a code and with the question on leaving, and the
// pro devices tab while it loads, as the screenshot program shows them.
#include "gui/pages/devices/connect_new_device_screen.h"
#include "gui/pages/devices/devices_views.h"
#include "gui/pages/devices/devices_wiring.h"
#include "gui/screenshots/screenshot_registry.h"

#include "foundation/async.h"
#include "gui/frame/app.h"
#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "gui/screenshots/screenshot_window.h"
#include "support/recording_error_reporter.h"

#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {
namespace {
namespace devices_screenshots {

// What the tabs read, kept as long as the window.
struct Sources {
    Observable<ProDevicesResult> proDevices{ProDevicesLoading{}};
    Observable<bool> needsMore{false};
    testing::FakeTimerFactory timers;
};

// The view pointer does not own anything: the view sits in the window's page, so it may be used
// only while app is held.
template <typename View>
struct Shown {
    std::unique_ptr<App> app;
    View* view = nullptr;
};

// Wraps a plain widget so that it can be pushed on the navigator. The body becomes the page's
// child and dies with it; the page itself has no parent yet, so the caller must push it at once.
Page* pageHolding(QWidget* body) {
    auto* page = new Page();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    body->setParent(page);
    column->addWidget(body);
    return page;
}

// The values are set before the view model's dependencies are handed over, so the tab opens in the
// asked state instead of changing into it.
Shown<ProDeviceListView> proTab(ProDevicesResult result, bool needsMore) {
    auto sources = std::make_shared<Sources>();
    sources->proDevices.setValue(std::move(result));
    sources->needsMore.setValue(needsMore);
    ProDevicesViewModel::Dependencies d;
    d.devices = &sources->proDevices;
    d.needsMoreDevices = &sources->needsMore;
    // The dependencies hold bare pointers into sources, which would dangle once this function
    // returns if they did not also share its ownership.
    d.keepAlive = sources;
    d.isCurrentDevice = [](const QString& id) { return id == QStringLiteral("d1"); };
    d.fetchDevices = []() -> QCoro::Task<void> { co_return; };
    // The answer is awaited and dropped, so the question can be shown but neither a yes nor a no
    // leads to a further callback.
    d.storyRevoke = [](ProAuthorizedDevice, RevokeProDeviceCallbacks cb) -> QCoro::Task<void> {
        auto ask = cb.confirm();
        co_await std::move(ask);
    };
    d.storyRename = [](ProAuthorizedDevice, QString, EditProDeviceNameCallbacks) -> QCoro::Task<void> { co_return; };
    Shown<ProDeviceListView> shown;
    shown.app = screenshotWindow();
    // The window must exist before the view, because both dialog functions capture its services by
    // copy and d is moved from when the view is built.
    const WindowServices window = shown.app->windowServices();
    d.askName = [window](QString current) { return askDeviceName(window, std::move(current)); };
    d.confirmRevoke = [window](ProRevokeQuestion question) {
        return confirmProRevocation(window, std::move(question));
    };
    shown.view = new ProDeviceListView(std::move(d));
    shown.app->navigator().push(pageHolding(shown.view));
    testing::settle();
    return shown;
}

// No code is generated: the wanted state is put in the notifier before the page is built on it.
Shown<ConnectNewDeviceScreen> pairingPage(PairingCodeState state) {
    ConnectNewDeviceViewModel::Dependencies d;
    d.notifier = PairingCodeStateNotifier::ready(nullptr, std::make_shared<testing::RecordingErrorReporter>());
    d.notifier->setValue(std::move(state));
    d.currentVaultIndex = [] { return std::optional<std::int64_t>(1); };
    d.storyQuit = [](const PairingCodeStateNotifier&, QuitPairingFromInviterCallbacks cb) -> QCoro::Task<void> {
        auto ask = cb.confirmCancellation();
        co_await std::move(ask);
    };
    Shown<ConnectNewDeviceScreen> shown;
    shown.app = screenshotWindow();
    d.confirmCancel = [window = shown.app->windowServices()] { return confirmPairingCancellation(window); };
    shown.view = new ConnectNewDeviceScreen(std::move(d));
    shown.app->navigator().push(shown.view);
    testing::settle();
    return shown;
}

const QString kSampleCode = QStringLiteral("6f1c2a9e-Kq7TzP2m-Xw4bN8rL");

const ScreenshotRegistration pairingLoading(QStringLiteral("devices-pairing-loading"),
                                            [] { return std::move(pairingPage(PairingCodeLoading{}).app); });

const ScreenshotRegistration pairingCode(QStringLiteral("devices-pairing-code"),
                                         [] { return std::move(pairingPage(PairingCodeSuccess{kSampleCode}).app); });

const ScreenshotRegistration pairingLeave(QStringLiteral("devices-pairing-leave"), [] {
    auto shown = pairingPage(PairingCodeSuccess{kSampleCode});
    // Leaving waits for an answer that nobody gives here, so it is detached rather than awaited,
    // and settling afterwards lets the question come up.
    detach(shown.view->viewModel().onLeave(), QStringLiteral("screenshot"));
    testing::settle();
    // A member of a local is not moved implicitly on return, and a unique_ptr cannot be copied.
    return std::move(shown.app);
});

const ScreenshotRegistration proLoading(QStringLiteral("devices-pro-loading"),
                                        [] { return std::move(proTab(ProDevicesLoading{}, false).app); });

}  // namespace devices_screenshots
}  // namespace
}  // namespace kelvaro
