// The devices tabs and the pairing page in each of their states, and their questions, as the
// screenshot program shows them.
#include "gui/pages/devices/connect_new_device_screen.h"
#include "gui/pages/devices/devices_views.h"
#include "gui/pages/devices/devices_wiring.h"
#include "gui/screenshots/screenshot_registry.h"

#include "foundation/async.h"
#include "gui/frame/app.h"
#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "gui/screenshots/screenshot_window.h"

#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {
namespace {
namespace devices_screenshots {

const DateTime kNow = DateTime::local(2026, 3, 10, 15, 0);

// What the tabs read, kept as long as the window.
struct Sources {
    Observable<PersoDeviceList> persoDevices{{}};
    Observable<std::vector<DeviceStatus>> statuses{{}};
    Observable<ProDevicesResult> proDevices{ProDevicesLoading{}};
    Observable<bool> needsMore{false};
    testing::FakeTimerFactory timers;
};

DeviceStatus status(std::int64_t index, DateTime created, DateTime active) {
    DeviceStatus s;
    s.deviceIndex = index;
    s.appVersion = QStringLiteral("6.0.0");
    s.createdAt = created;
    s.activeAt = active;
    return s;
}

ProAuthorizedDevice proDevice(const QString& id, const QString& name, const QString& type, const QString& os) {
    ProAuthorizedDevice d;
    d.deviceId = id;
    d.deviceName = name;
    d.deviceType = type;
    d.osNameAndVersion = os;
    d.appVersion = QStringLiteral("6.0.0");
    d.createdAt = DateTime::local(2025, 11, 24, 9, 0);
    return d;
}

template <typename View>
struct Shown {
    std::unique_ptr<App> app;
    View* view = nullptr;
};

Page* pageHolding(QWidget* body) {
    auto* page = new Page();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    body->setParent(page);
    column->addWidget(body);
    return page;
}

Shown<PersoDevicesView> persoTab(bool single) {
    auto sources = std::make_shared<Sources>();
    if (single) {
        sources->persoDevices.setValue({std::make_shared<const PersoDeviceState>(
            1, QStringLiteral("Jean's laptop"), QStringLiteral("6.0.0"), DateTime::local(2025, 9, 1))});
        sources->statuses.setValue(
            {status(1, DateTime::local(2025, 9, 1, 8, 0), DateTime::local(2026, 3, 10, 14, 58))});
        sources->needsMore.setValue(true);
    } else {
        sources->persoDevices.setValue(
            {std::make_shared<const PersoDeviceState>(1, QStringLiteral("Jean's laptop"), QStringLiteral("6.0.0"),
                                                      DateTime::local(2025, 9, 1)),
             std::make_shared<const PersoDeviceState>(2, QStringLiteral("Pixel 8"), QStringLiteral("6.0.0"),
                                                      DateTime::local(2025, 10, 12)),
             std::make_shared<const PersoDeviceState>(3, QStringLiteral("Old tablet"), QStringLiteral("5.9.0"),
                                                      DateTime::local(2024, 2, 3))});
        sources->statuses.setValue(
            {status(1, DateTime::local(2025, 9, 1, 8, 0), DateTime::local(2026, 3, 10, 14, 58)),
             status(2, DateTime::local(2025, 10, 12, 18, 0), DateTime::local(2026, 3, 8, 9, 0))});
    }
    PersoDevicesViewModel::Dependencies d;
    d.devices = &sources->persoDevices;
    d.statuses = &sources->statuses;
    d.needsMoreDevices = &sources->needsMore;
    d.keepAlive = sources;
    d.isCurrentDevice = [](std::int64_t index) { return index == 1; };
    d.now = [] { return kNow; };
    d.storyRevoke = [](std::shared_ptr<const PersoDeviceState>, RevokePersoDeviceCallbacks cb) -> QCoro::Task<void> {
        auto ask = cb.confirm();
        co_await std::move(ask);
    };
    d.confirmRevoke = confirmPersoRevocation;
    Shown<PersoDevicesView> shown;
    shown.app = screenshotWindow();
    shown.view = new PersoDevicesView(std::move(d), sources->timers);
    shown.app->navigator().push(pageHolding(shown.view));
    testing::settle();
    return shown;
}

Shown<ProDevicesView> proTab(ProDevicesResult result, bool needsMore) {
    auto sources = std::make_shared<Sources>();
    sources->proDevices.setValue(std::move(result));
    sources->needsMore.setValue(needsMore);
    ProDevicesViewModel::Dependencies d;
    d.devices = &sources->proDevices;
    d.needsMoreDevices = &sources->needsMore;
    d.keepAlive = sources;
    d.isCurrentDevice = [](const QString& id) { return id == QStringLiteral("d1"); };
    d.fetchDevices = []() -> QCoro::Task<void> { co_return; };
    d.storyRevoke = [](ProAuthorizedDevice, RevokeProDeviceCallbacks cb) -> QCoro::Task<void> {
        auto ask = cb.confirm();
        co_await std::move(ask);
    };
    d.storyRename = [](ProAuthorizedDevice, QString, EditProDeviceNameCallbacks) -> QCoro::Task<void> { co_return; };
    d.askName = askDeviceName;
    d.confirmRevoke = confirmProRevocation;
    Shown<ProDevicesView> shown;
    shown.app = screenshotWindow();
    shown.view = new ProDevicesView(std::move(d));
    shown.app->navigator().push(pageHolding(shown.view));
    testing::settle();
    return shown;
}

ProDevicesResult twoProDevices() {
    return ProDevicesList{std::make_shared<const std::vector<ProAuthorizedDevice>>(
        std::vector<ProAuthorizedDevice>{proDevice("d1", "Office laptop", "laptop", "Debian GNU/Linux 12"),
                                         proDevice("d2", "Home PC", "desktop", "Windows 11 Pro 23H2")})};
}

ProDevicesResult oneProDevice() {
    return ProDevicesList{std::make_shared<const std::vector<ProAuthorizedDevice>>(
        std::vector<ProAuthorizedDevice>{proDevice("d1", "Office laptop", "laptop", "Debian GNU/Linux 12")})};
}

// Once the window has its size, as a press would.
void later(QObject* context, std::function<void()> work) {
    QTimer::singleShot(0, context, [context, work] { QTimer::singleShot(0, context, work); });
}

const ScreenshotRegistration persoList(QStringLiteral("devices-perso-list"),
                                       [] { return std::move(persoTab(false).app); });

const ScreenshotRegistration persoSingle(QStringLiteral("devices-perso-single"),
                                         [] { return std::move(persoTab(true).app); });

const ScreenshotRegistration persoMenu(QStringLiteral("devices-perso-menu"), [] {
    auto shown = persoTab(false);
    later(shown.view, [view = shown.view] { view->tiles()[1]->menuButton()->click(); });
    return std::move(shown.app);
});

const ScreenshotRegistration persoRevoke(QStringLiteral("devices-perso-revoke"), [] {
    auto shown = persoTab(false);
    detach(shown.view->viewModel().revoke(2), QStringLiteral("screenshot"));
    testing::settle();
    return std::move(shown.app);
});

Shown<ConnectNewDeviceScreen> pairingPage(PairingCodeState state) {
    ConnectNewDeviceViewModel::Dependencies d;
    d.notifier = PairingCodeStateNotifier::ready(nullptr);
    d.notifier->setValue(std::move(state));
    d.currentVaultIndex = [] { return std::optional<std::int64_t>(1); };
    d.storyQuit = [](const PairingCodeStateNotifier&, QuitPairingFromInviterCallbacks cb) -> QCoro::Task<void> {
        auto ask = cb.confirmCancellation();
        co_await std::move(ask);
    };
    d.confirmCancel = confirmPairingCancellation;
    Shown<ConnectNewDeviceScreen> shown;
    shown.app = screenshotWindow();
    shown.view = new ConnectNewDeviceScreen(std::move(d));
    shown.app->navigator().push(shown.view);
    testing::settle();
    return shown;
}

const QString kSampleCode = QStringLiteral("6f1c2a9e-Kq7TzP2m-Xw4bN8rL");

const ScreenshotRegistration pairingReady(QStringLiteral("devices-pairing-generate"),
                                          [] { return std::move(pairingPage(PairingCodeReady{}).app); });

const ScreenshotRegistration pairingLoading(QStringLiteral("devices-pairing-loading"),
                                            [] { return std::move(pairingPage(PairingCodeLoading{}).app); });

const ScreenshotRegistration pairingCode(QStringLiteral("devices-pairing-code"),
                                         [] { return std::move(pairingPage(PairingCodeSuccess{kSampleCode}).app); });

const ScreenshotRegistration pairingLeave(QStringLiteral("devices-pairing-leave"), [] {
    auto shown = pairingPage(PairingCodeSuccess{kSampleCode});
    detach(shown.view->viewModel().onLeave(), QStringLiteral("screenshot"));
    testing::settle();
    return std::move(shown.app);
});

const ScreenshotRegistration proList(QStringLiteral("devices-pro-list"),
                                     [] { return std::move(proTab(twoProDevices(), false).app); });

const ScreenshotRegistration proLoading(QStringLiteral("devices-pro-loading"),
                                        [] { return std::move(proTab(ProDevicesLoading{}, false).app); });

const ScreenshotRegistration proError(QStringLiteral("devices-pro-error"),
                                      [] { return std::move(proTab(ProDevicesError{}, false).app); });

const ScreenshotRegistration proMenu(QStringLiteral("devices-pro-menu"), [] {
    auto shown = proTab(twoProDevices(), false);
    later(shown.view, [view = shown.view] { view->tiles()[1]->menuButton()->click(); });
    return std::move(shown.app);
});

const ScreenshotRegistration proRename(QStringLiteral("devices-pro-rename"), [] {
    auto shown = proTab(twoProDevices(), false);
    detach(shown.view->viewModel().runAction(ProDeviceAction::edit, QStringLiteral("d2")),
           QStringLiteral("screenshot"));
    testing::settle();
    return std::move(shown.app);
});

const ScreenshotRegistration proRevokeOther(QStringLiteral("devices-pro-revoke"), [] {
    auto shown = proTab(twoProDevices(), false);
    detach(shown.view->viewModel().runAction(ProDeviceAction::revoke, QStringLiteral("d2")),
           QStringLiteral("screenshot"));
    testing::settle();
    return std::move(shown.app);
});

const ScreenshotRegistration proRevokeThisOnly(QStringLiteral("devices-pro-revoke-this-only"), [] {
    auto shown = proTab(oneProDevice(), true);
    detach(shown.view->viewModel().runAction(ProDeviceAction::revoke, QStringLiteral("d1")),
           QStringLiteral("screenshot"));
    testing::settle();
    return std::move(shown.app);
});

}  // namespace devices_screenshots
}  // namespace
}  // namespace kelvaro
