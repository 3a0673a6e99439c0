// The program: a start on a data folder that a running program holds hands its link to it and
// ends; otherwise the program composed with the desktop's seams, started in its window. The
// data folder's lock, taken by the start-up, decides which program runs: one that finds it held
// shows that another one runs and never opens the vaults. Only the one holding it listens for
// later starts.
#include "app/composition_root.h"
#include "business_logic/business_state/flags/app_visibility.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/keychain/keychain_wrapper.h"
#include "business_logic/platform_and_web_services/platform_channel/secure_clipboard.h"
#include "business_logic/platform_and_web_services/transport/proxied_request.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/error_reporting.h"
#include "gui/frame/app.h"
#include "gui/l10n/localization.h"
#include "gui/shell/app_icon.h"
#include "gui/shell/app_links.h"
#include "gui/shell/font_database_preload.h"
#include "gui/shell/single_instance.h"
#include "gui/shell/window_geometry.h"
#include "gui/theme/kelvaro_theme_data.h"
#include "kelvaro_core_desktop/desktop_url_launcher.h"
#include "kelvaro_core_desktop/kelvaro_core_desktop.h"

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace kelvaro;

namespace {

// Runs a task to its end before the application's loop starts.
template <typename T>
T runBeforeLoop(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> result;
    auto driver = [](QCoro::Task<T> t, std::optional<T>& out, QEventLoop& l) -> QCoro::Task<void> {
        out.emplace(co_await std::move(t));
        l.quit();
    }(std::move(task), result, loop);
    if (!result) loop.exec();
    return std::move(*result);
}

QCoro::Task<void> registerCompanion() {
    const DesktopCompanion companion = registerDesktopCompanion();
    KeychainWrapper::installInto(companion.program, desktopFilesDir);
    co_return;
}

struct LaterStarts {
    std::optional<QString> socketPath;
    std::shared_ptr<DesktopAppLinksService> links;
    std::unique_ptr<SingleInstanceServer> server;
};

QCoro::Task<void> startAndShow(Program& program, QMainWindow& window, LaterStarts& laterStarts, bool quitAfterStart,
                               int& exitCode) {
    auto start = program.start();
    const bool started = co_await std::move(start);
    // The program holds the data folder: it is the one that later starts reach.
    if (program.environment() && laterStarts.socketPath)
        laterStarts.server = listenForLaterStarts(
            *laterStarts.socketPath, laterStarts.links,
            [device = std::weak_ptr<DeviceEnvironment>(program.environment())]() -> std::shared_ptr<WindowControl> {
                const auto environment = device.lock();
                return environment ? environment->appWindow : nullptr;
            });
    if (const auto& environment = program.environment()) {
        auto restore = restoreWindowGeometry(window, environment->settings);
        co_await std::move(restore);
    }
    window.show();
    // Lets CI start the program and see it quit cleanly.
    if (quitAfterStart) {
        exitCode = started ? 0 : 1;
        QCoreApplication::quit();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // While the theme, the window and the program are made, before the first text is measured.
    const FontDatabasePreload fonts;
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    QApplication::setApplicationVersion(QStringLiteral(KELVARO_APP_VERSION));
    const bool quitAfterStart = qEnvironmentVariableIsSet("KELVARO_QUIT_AFTER_START");
    KelvaroThemeData::apply(app);
    Localization::instance().setLanguageFromSystem();

    // A start on a data folder that a running program holds hands its link to it and ends.
    const std::optional<QUrl> initialLink = appLinkFromArguments(QApplication::arguments());
    const auto directory = defaultFilesDirectory();
    LaterStarts laterStarts;
    laterStarts.socketPath = directory ? singleInstanceSocketPath(*directory) : std::nullopt;
    if (laterStarts.socketPath) {
        const QString message = initialLink ? initialLink->toString(QUrl::FullyEncoded) : QString();
        switch (runBeforeLoop(forwardToRunningInstance(*laterStarts.socketPath, message))) {
            case ForwardResult::forwarded:
                return 0;
            case ForwardResult::failed:
                std::fputs("Kelvaro is already running but does not answer.\n", stderr);
                break;
            case ForwardResult::refused:
                std::fputs("The single-instance socket is not this user's; it is left alone.\n", stderr);
                break;
            case ForwardResult::noInstance:
                break;
        }
    }

    // Drawn once at every size, for the window and the tray.
    const QIcon icon = appIcon();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kelvaro"));
    window.setWindowIcon(icon);
    window.resize(App::kDefaultSize);

    auto links = std::make_shared<DesktopAppLinksService>(initialLink);
    laterStarts.links = links;

    PlatformSeams seams;
    seams.files = KelvaroFiles::forThisMachine();
    seams.clock = std::make_shared<SystemClock>();
    seams.timers = sharedQtTimerFactory();
    seams.pageTimers = &qtTimerFactory();
    seams.urlLauncher = std::make_shared<DesktopUrlLauncher>();
    seams.appLinks = links;
    seams.copyToClipboard = SecureClipboard::set;
    seams.clearClipboard = SecureClipboard::clearIfStillOurs;
    seams.isHttpBasicUrl = ProxiedRequest::isHTTPBasicUrl;
    seams.window = &window;
    seams.registerPlatform = registerCompanion;
    seams.tray.icon = icon;

    ProgramSettings settings;
    settings.appVersionWithBuild = QStringLiteral(KELVARO_APP_VERSION "+" KELVARO_BUILD_NUMBER);
    settings.webAppHost = QStringLiteral(KELVARO_WEB_APP_HOST);
    settings.supportEmail = QStringLiteral(KELVARO_SUPPORT_EMAIL);
    settings.downloadPageUrl = QStringLiteral(KELVARO_DOWNLOAD_PAGE_URL);
    settings.installType = QStringLiteral(KELVARO_INSTALL_TYPE);

    std::unique_ptr<Program> program = composeProgram(std::move(seams), std::move(settings));

    int exitCode = 0;
    QTimer::singleShot(0, &app, [&] {
        detach(startAndShow(*program, window, laterStarts, quitAfterStart, exitCode), QStringLiteral("bootstrap"));
    });
    const int loopCode = app.exec();
    laterStarts.server.reset();
    program.reset();
    return exitCode != 0 ? exitCode : loopCode;
}
