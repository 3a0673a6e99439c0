// The settings pages and their dialogs, as the screenshot program shows them. The settings of a
// personal vault and its password page are shot from the composed program.
#include "gui/pages/settings/global_settings.h"
#include "gui/pages/settings/settings_dialogs.h"
#include "gui/pages/settings/vault_password.h"
#include "gui/pages/settings/vault_settings.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/screenshots/screenshot_window.h"

#include "foundation/async.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace kelvaro {
namespace {
namespace settings_screenshots {

// Values that live as long as the process: the pages only read them.
struct Values {
    Observable<std::int64_t> delay{1800};
    Observable<std::int64_t> maxDelay{43200};
    Observable<bool> withSession{false};
    Observable<bool> clipboard{true};
    Observable<bool> capture{true};
    Observable<bool> biometry{true};
    Observable<QStringList> devices{QStringList{QStringLiteral("Laptop"), QStringLiteral("Office PC")}};
};
Values& values() {
    static Values v;
    return v;
}

VaultSettingsPorts vaultPorts(bool isPro) {
    VaultSettingsPorts ports;
    ports.currentVault = [isPro] { return std::optional<CurrentVault>(CurrentVault{1, isPro}); };
    ports.vaultName = [isPro] { return isPro ? QStringLiteral("Acme") : QStringLiteral("Perso"); };
    ports.autolockDelay = &values().delay;
    ports.autolockMaxDelay = &values().maxDelay;
    ports.autolockWithSession = &values().withSession;
    ports.secureClipboard = &values().clipboard;
    return ports;
}

GlobalSettingsPorts globalPorts(bool withCapture = false) {
    GlobalSettingsPorts ports;
    ports.showSupport = [] {};
    ports.openReleaseNotes = [] {};
    ports.doUpdate = []() -> QCoro::Task<void> { co_return; };
    ports.appVersion = QStringLiteral("6.0.0");
    if (withCapture) {
        ports.preventScreenCapture = &values().capture;
        ports.setPreventScreenCapture = [](bool, std::optional<std::chrono::seconds>, std::function<void()>,
                                           std::function<void()>) -> QCoro::Task<void> { co_return; };
        ports.askAllowDuration = []() -> QCoro::Task<std::optional<std::chrono::seconds>> { co_return std::nullopt; };
    }
    return ports;
}

std::unique_ptr<App> vaultSettings(bool isPro) {
    auto app = screenshotWindow();
    values().maxDelay.setValue(isPro ? 3600 : 43200);
    app->navigator().push(new VaultSettingsScreen(vaultPorts(isPro), globalPorts()));
    return app;
}

void scrollToEnd(App& app) {
    if (auto* scroll = app.navigator().currentPage()->findChild<QScrollArea*>()) {
        QScrollBar* bar = scroll->verticalScrollBar();
        QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
    }
}

const ScreenshotRegistration pro(QStringLiteral("settings-vault-pro-limited"), [] { return vaultSettings(true); });
const ScreenshotRegistration bottom(QStringLiteral("settings-vault-bottom"), [] {
    auto app = vaultSettings(false);
    scrollToEnd(*app);
    return app;
});
const ScreenshotRegistration autolockOpen(QStringLiteral("settings-vault-autolock-list"), [] {
    auto app = vaultSettings(true);
    auto* page = static_cast<VaultSettingsScreen*>(app->navigator().currentPage());
    QMetaObject::invokeMethod(page->autolockBox(), &QComboBox::showPopup, Qt::QueuedConnection);
    return app;
});

const ScreenshotRegistration global(QStringLiteral("settings-global"), [] {
    auto app = screenshotWindow();
    app->navigator().push(new SettingsScreen(globalPorts()));
    return app;
});
const ScreenshotRegistration globalCapture(QStringLiteral("settings-global-with-capture-protection"), [] {
    auto app = screenshotWindow();
    app->navigator().push(new SettingsScreen(globalPorts(true)));
    return app;
});

const ScreenshotRegistration formats(QStringLiteral("settings-export-format"), [] {
    auto app = vaultSettings(false);
    app->navigator().dialogs().show(new ExportFormatDialog());
    return app;
});
const ScreenshotRegistration refused(QStringLiteral("settings-export-not-allowed"), [] {
    auto app = vaultSettings(true);
    detach(showExportNotAllowedDialog(app->navigator().dialogs()), QStringLiteral("screenshot"));
    return app;
});
const ScreenshotRegistration rename(QStringLiteral("settings-rename-vault"), [] {
    auto app = vaultSettings(false);
    app->navigator().dialogs().show(
        new TextEditDialog([] { return qtTrId("settings_rename_label"); }, QStringLiteral("Perso")));
    return app;
});
const ScreenshotRegistration removal(QStringLiteral("settings-delete-vault"), [] {
    auto app = vaultSettings(false);
    detach(showDeletionConfirmationDialog(
               app->navigator().dialogs(), [] { return qtTrId("vault_list_delete_perso_text"); },
               TextFn([] { return qtTrId("vault_list_delete_perso_title"); })),
           QStringLiteral("screenshot"));
    return app;
});
const ScreenshotRegistration duration(QStringLiteral("settings-screen-capture-duration"), [] {
    auto app = screenshotWindow();
    app->navigator().push(new SettingsScreen(globalPorts(true)));
    app->navigator().dialogs().show(new ScreenCaptureDurationDialog());
    return app;
});

std::unique_ptr<App> vaultPassword(bool isPro, bool hasPassword) {
    auto app = screenshotWindow();
    VaultPasswordPorts ports;
    ports.currentVault = [isPro] { return std::optional<CurrentVault>(CurrentVault{1, isPro}); };
    ports.hasPassword = [hasPassword](const CurrentVault&) { return hasPassword; };
    ports.biometryEnabled = &values().biometry;
    ports.devicesWithDifferentPassword = &values().devices;
    ports.biometryAvailable = [] { return true; };
    app->navigator().push(new VaultPasswordScreen(std::move(ports)));
    return app;
}

const ScreenshotRegistration passwordNone(QStringLiteral("settings-vault-password-none"),
                                          [] { return vaultPassword(false, false); });
const ScreenshotRegistration passwordPro(QStringLiteral("settings-vault-password-pro"),
                                         [] { return vaultPassword(true, true); });
const ScreenshotRegistration passwordRemoval(QStringLiteral("settings-vault-password-removal"), [] {
    auto app = vaultPassword(false, true);
    detach(showPasswordRemovalConfirmation(app->navigator().dialogs()), QStringLiteral("screenshot"));
    return app;
});

}  // namespace settings_screenshots
}  // namespace
}  // namespace kelvaro
