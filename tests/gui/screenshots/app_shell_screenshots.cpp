// The update dialog, the emergency banner, the banner of a vault not saved here, the support
// dialog and the rating question.
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/stories/device_environment/forwarding_error_reporter.h"
#include "foundation/exceptions/files_exceptions.h"
#include "gui/app_updates/app_update_dialog.h"
#include "gui/emergency/emergency_message_banner.h"
#include "gui/frame/app.h"
#include "gui/frame/banner_container.h"
#include "gui/frame/navigator.h"
#include "gui/frame/vault_not_saved_banner.h"
#include "gui/l10n/localization.h"
#include "gui/screenshots/screenshot_registry.h"
#include "gui/shell/app_start_error.h"
#include "gui/shell/startup.h"
#include "gui/shell/system_tray_service.h"
#include "gui/support/support_dialogs.h"

#include "gui/gui_test_support.h"
#include "gui/shell/fake_tray_icon.h"

#include <QMainWindow>
#include <QMenu>
#include <QTimer>

#include "screenshot_window.h"

namespace kelvaro {
namespace {
namespace app_shell_screenshots {

// Builds the windows behind a set of named screenshots: each registration pairs a name with a
// factory that returns a finished widget for the caller to own. Most factories start from
// plainWindow and add one thing to it, a dialog through withDialog or a banner through withBanner
// or withSaveBanner. The two start-error factories fill a bare QMainWindow instead, and the tray
// one opens a menu over the window. Values that a banner or the tray only refers to live on the
// heap and are deleted when the widget that needs them emits destroyed. The registrations are
// namespace constants, so they are made during static initialisation.
std::unique_ptr<App> plainWindow() {
    return screenshotWindow();
}

// The argument is evaluated before the body runs, so a dialog passed here is built before its
// window exists and cannot be given that window's services.
std::unique_ptr<QWidget> withDialog(DialogBase* dialog) {
    auto app = plainWindow();
    app->navigator().dialogs().show(dialog);
    return app;
}

// The three flags vary one banner independently: expanded or collapsed, with or without a link,
// short or long text. The long text exists to show how the open banner wraps.
std::unique_ptr<QWidget> withBanner(bool open, bool link, bool longText) {
    auto app = plainWindow();
    auto* state = new Observable<EmergencyMessageBannerState>();
    EmergencyMessage message;
    const QString en = longText ? QStringLiteral(
                                      "Synchronisation is interrupted for some users since 9:40. Your data "
                                      "is safe on this computer: keep working, changes will be sent when the "
                                      "service is back. We will post updates on our status page every 30 "
                                      "minutes until the incident is resolved.")
                                : QStringLiteral("Synchronisation is interrupted for some users since 9:40.");
    const QString fr =
        longText ? QStringLiteral(
                       "La synchronisation est interrompue pour certains utilisateurs depuis "
                       "9 h 40. Vos données sont en sécurité sur cet ordinateur : continuez à "
                       "travailler, les modifications seront envoyées au retour du service. "
                       "Nous publierons un point toutes les 30 minutes jusqu'à la résolution.")
                 : QStringLiteral("La synchronisation est interrompue pour certains utilisateurs depuis 9 h 40.");
    message.texts = {{QStringLiteral("fr"), fr}, {QStringLiteral("en"), en}};
    if (link) message.link = QStringLiteral("https://status.kelvaro.test");
    // The value is set before the banner is built, so the banner never sees the default state
    // first.
    state->setValue({open, message});
    // The toggle reads the current value and stores its toggled copy in the same observable, so
    // the banner changes through what it observes. The second callback is left empty.
    auto* banner = new EmergencyMessageBanner(*state, {[state] { state->setValue(state->value().toggled()); }, {}});
    // The banner holds a reference to the state, so the state has to outlive it. QObject emits
    // destroyed from its base destructor, after the banner's own destructor has run, which makes
    // this the first moment the state can go.
    QObject::connect(banner, &QObject::destroyed, [state] { delete state; });
    app->banners().addBanner(banner);
    return app;
}

// Takes the banner's two conditions separately: a save that is failing now, and the names of
// vaults whose changes were lost. The callback given to the banner empties the second list and
// leaves the first condition as it is.
std::unique_ptr<QWidget> withSaveBanner(bool saveFailing, QStringList changesLost) {
    auto app = plainWindow();
    auto* failing = new Observable<bool>(saveFailing);
    auto* lost = new Observable<QStringList>(std::move(changesLost));
    auto* banner = new VaultNotSavedBanner(*failing, *lost, [lost] { lost->setValue({}); });
    // One handler frees both observables, since the banner refers to both and neither has another
    // owner.
    QObject::connect(banner, &QObject::destroyed, [failing, lost] {
        delete failing;
        delete lost;
    });
    app->banners().addBanner(banner);
    return app;
}

// Fixed answers keep the dialog the same on each computer, whatever system runs the program. The
// coroutines await nothing, so each has its result as soon as it is called. The fields are filled
// by position, and neighbours such as the mail address and the web site have the same type: a swap
// would still compile.
std::shared_ptr<SupportStories> sampleSupport() {
    auto stories = std::make_shared<SupportStories>(SupportStories::Dependencies{
        []() -> QCoro::Task<DeviceMetadata> {
            co_return DeviceMetadata{QStringLiteral("linux"), QStringLiteral("Debian GNU/Linux 12"),
                                     QStringLiteral("PC"), QStringLiteral("desk"), InstallType::msi};
        },
        []() -> QCoro::Task<QString> { co_return QStringLiteral("6f1d0c2e-8b3a-4c55-9d7e-2a1b3c4d5e6f"); },
        [] { return std::optional<QString>(QStringLiteral("a81f2c3d")); }, QStringLiteral("6.0.0"),
        [] { return QString(); }, [](QString) -> QCoro::Task<void> { co_return; }, nullptr,
        QStringLiteral("support@kelvaro.com"), QStringLiteral("www.kelvaro.com"), SupportStories::kDefaultMaxLogsInMail,
        QString(), std::make_shared<DeviceIndicators>(), std::make_shared<ForwardingErrorReporter>()});
    return stories;
}

// The braces give the current version, the target version and the blocking flag. Here the flag is
// false; updateBlocking sets it to true.
const ScreenshotRegistration updateAvailable(QStringLiteral("app-update-available"), [] {
    return withDialog(new ForceAppUpdate({QStringLiteral("6.0.0"), QStringLiteral("6.2.0"), false}, [] {}));
});
const ScreenshotRegistration updateBlocking(QStringLiteral("app-update-blocking"), [] {
    return withDialog(new ForceAppUpdate({QStringLiteral("6.0.0"), QStringLiteral("6.1.0"), true}, [] {}));
});
const ScreenshotRegistration bannerOpen(QStringLiteral("emergency-banner-open"),
                                        [] { return withBanner(true, true, false); });
const ScreenshotRegistration bannerLong(QStringLiteral("emergency-banner-long"),
                                        [] { return withBanner(true, true, true); });
// Same message and link as in bannerOpen, so the two pictures differ only by the collapsed state.
const ScreenshotRegistration bannerClosed(QStringLiteral("emergency-banner-closed"),
                                          [] { return withBanner(false, true, false); });
// Each of the two save banners turns on one condition alone: here the save fails and no changes
// are lost, below one vault name is listed and the save works.
const ScreenshotRegistration notSaved(QStringLiteral("vault-not-saved-banner"),
                                      [] { return withSaveBanner(true, {}); });
const ScreenshotRegistration changesLost(QStringLiteral("vault-changes-lost-banner"),
                                         [] { return withSaveBanner(false, {QStringLiteral("Home")}); });
// The dialog gets default WindowServices because the window that will show it is created later,
// inside withDialog.
const ScreenshotRegistration support(QStringLiteral("support-dialog"), [] {
    return withDialog(new SupportInfoDialog(sampleSupport(), WindowServices()));
});
// The flag picks the variant: true for this picture, false for rating-pro.
const ScreenshotRegistration ratingPerso(QStringLiteral("rating-perso"),
                                         [] { return withDialog(new RatingDialog(true)); });
const ScreenshotRegistration ratingPro(QStringLiteral("rating-pro"),
                                       [] { return withDialog(new RatingDialog(false)); });

const ScreenshotRegistration startError(QStringLiteral("start-error"), [] {
    auto window = std::make_unique<QMainWindow>();
    // make_exception_ptr wraps the typed exception without throwing it. The kind of folder
    // problem, parentNotWritable, travels only in that object; the strings just say "denied".
    const StartupFailure failure{
        QStringLiteral("KelvaroFiles.getFilesDir"), QStringLiteral("ReadFilesDirectoryException: denied"),
        QStringLiteral("#0 kelvaro::requireOwnDataDirectory()\n#1 main"),
        std::make_exception_ptr(ReadFilesDirectoryException(QStringLiteral("denied"),
                                                            DataFolderProblem::parentNotWritable))};
    AppStartError::run(*window, failure, QStringLiteral("support@kelvaro.com"));
    return window;
});

// What a second program on the same data folder shows.
const ScreenshotRegistration startErrorInUse(QStringLiteral("start-error-in-use"), [] {
    auto window = std::make_unique<QMainWindow>();
    // Same failing step as in startError, but with another exception type and an empty string
    // where the other has its stack trace.
    const StartupFailure failure{QStringLiteral("KelvaroFiles.getFilesDir"),
                                 QStringLiteral("DataFolderInUseException"), QString(),
                                 std::make_exception_ptr(DataFolderInUseException())};
    AppStartError::run(*window, failure, QStringLiteral("support@kelvaro.com"));
    return window;
});

// The tray's menu as the system opens it on a right click, near the window's corner.
const ScreenshotRegistration trayMenu(QStringLiteral("tray-menu"), [] {
    auto app = plainWindow();
    // The fake icon gets this raw pointer and does not own the record, so the record must live as
    // long as the tray service that holds the icon.
    auto* record = new testing::TrayRecord();
    SystemTrayService::Options options;
    options.createTrayIcon = [record] { return std::make_unique<testing::FakeTrayIcon>(record); };
    // An empty action, so that this option cannot end the screenshot program.
    options.quitApplication = [] {};
    auto* tray = new SystemTrayService(app.get(), std::move(options));
    // The order matters: the tray service goes first, with the icon that points to the record,
    // then the record itself.
    QObject::connect(app.get(), &QObject::destroyed, [tray, record] {
        delete tray;
        delete record;
    });
    testing::start(tray->initSystemTrayOnDesktop());
    // A zero timer fires once control is back in the event loop, after this factory has returned,
    // when the window can have its place and size on screen. With the window as context object, Qt
    // drops the call if the window is destroyed first, so the captured pointers are not used after
    // their end.
    QTimer::singleShot(0, app.get(), [window = app.get(), tray] {
        // Without a menu the picture is simply the plain window.
        if (!tray->menu()) return;
        // The style must be applied before the size is asked for, otherwise the hint could be
        // computed with other fonts and margins than those painted.
        tray->menu()->ensurePolished();
        const QSize size = tray->menu()->sizeHint();
        // Puts the menu's bottom right corner 16 px inside the window's. For a window of 1000 x
        // 700 and a menu of 200 x 150, its top left corner is at 784, 534 in the window; popup
        // wants screen coordinates, hence mapToGlobal.
        tray->menu()->popup(
            window->mapToGlobal(QPoint(window->width() - size.width() - 16, window->height() - size.height() - 16)));
    });
    return app;
});

}  // namespace app_shell_screenshots
}  // namespace
}  // namespace kelvaro
