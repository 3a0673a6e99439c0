// The emergency banner and the start errors, as the screenshot program shows them. The update,
// support and rating dialogs, the banners of a vault not saved and the tray's menu are shot from
// the composed program, over the pages they come over.
#include "business_logic/business_state/loaders/loaders.h"
#include "foundation/exceptions/files_exceptions.h"
#include "gui/emergency/emergency_message_banner.h"
#include "gui/frame/app.h"
#include "gui/frame/banner_container.h"
#include "gui/frame/navigator.h"
#include "gui/l10n/localization.h"
#include "gui/screenshots/screenshot_registry.h"
#include "gui/shell/app_start_error.h"
#include "gui/shell/startup.h"

#include "gui/gui_test_support.h"

#include <QMainWindow>

#include "screenshot_window.h"

namespace kelvaro {
namespace {
namespace app_shell_screenshots {

std::unique_ptr<App> plainWindow() {
    return screenshotWindow();
}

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
    state->setValue({open, message});
    auto* banner = new EmergencyMessageBanner(*state, {[state] { state->setValue(state->value().toggled()); }, {}});
    QObject::connect(banner, &QObject::destroyed, [state] { delete state; });
    app->banners().addBanner(banner);
    return app;
}

const ScreenshotRegistration bannerOpen(QStringLiteral("emergency-banner-open"),
                                        [] { return withBanner(true, true, false); });
const ScreenshotRegistration bannerLong(QStringLiteral("emergency-banner-long"),
                                        [] { return withBanner(true, true, true); });
const ScreenshotRegistration bannerClosed(QStringLiteral("emergency-banner-closed"),
                                          [] { return withBanner(false, true, false); });
const ScreenshotRegistration startError(QStringLiteral("start-error"), [] {
    auto window = std::make_unique<QMainWindow>();
    const StartupFailure failure{QStringLiteral("KelvaroFiles.getFilesDir"),
                                 QStringLiteral("ReadFilesDirectoryException: denied"),
                                 QStringLiteral("#0 kelvaro::requireOwnDataDirectory()\n#1 main"),
                                 std::make_exception_ptr(ReadFilesDirectoryException(
                                     QStringLiteral("denied"), DataFolderProblem::parentNotWritable))};
    AppStartError::run(*window, failure, QStringLiteral("support@kelvaro.com"));
    return window;
});

// What a second program on the same data folder shows.
const ScreenshotRegistration startErrorInUse(QStringLiteral("start-error-in-use"), [] {
    auto window = std::make_unique<QMainWindow>();
    const StartupFailure failure{QStringLiteral("KelvaroFiles.getFilesDir"), QStringLiteral("DataFolderInUseException"),
                                 QString(), std::make_exception_ptr(DataFolderInUseException())};
    AppStartError::run(*window, failure, QStringLiteral("support@kelvaro.com"));
    return window;
});

}  // namespace app_shell_screenshots
}  // namespace
}  // namespace kelvaro
