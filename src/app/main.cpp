// The program: one running instance per user and files directory, the start-up sequence,
// then the application frame or the start-error page.
#include "business_logic/business_state/flags/app_visibility.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/keychain/keychain_wrapper.h"
#include "business_logic/stories/session/secure_clipboard_lock_watch.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "gui/frame/app.h"
#include "gui/l10n/localization.h"
#include "gui/theme/kelvaro_theme_data.h"
#include "gui/shell/app_icon.h"
#include "gui/shell/app_initializer.h"
#include "gui/shell/app_links.h"
#include "gui/shell/app_shell_services.h"
#include "gui/shell/shell_frame.h"
#include "gui/shell/single_instance.h"
#include "gui/shell/start_error_page.h"
#include "gui/shell/window_geometry.h"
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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    QApplication::setApplicationVersion(QStringLiteral(KELVARO_APP_VERSION));
    const bool quitAfterStart = qEnvironmentVariableIsSet("KELVARO_QUIT_AFTER_START");
    KelvaroThemeData::apply(app);
    Localization::instance().setLanguageFromSystem();

    // A second start hands its link to the running program and ends.
    const std::optional<QUrl> initialLink = appLinkFromArguments(QApplication::arguments());
    std::unique_ptr<SingleInstanceServer> instanceServer;
    const auto directory = defaultFilesDirectory();
    if (const auto socketPath = directory ? singleInstanceSocketPath(*directory) : std::nullopt) {
        const QString message = initialLink ? initialLink->toString(QUrl::FullyEncoded) : QString();
        switch (runBeforeLoop(forwardToRunningInstance(*socketPath, message))) {
            case ForwardResult::forwarded:
                return 0;
            case ForwardResult::failed:
                std::fputs("Kelvaro is already running but does not answer.\n", stderr);
                return 1;
            case ForwardResult::refused:
                std::fputs("The single-instance socket is not this user's; it is left alone.\n", stderr);
                break;
            case ForwardResult::noInstance:
                break;
        }
        instanceServer = std::make_unique<SingleInstanceServer>(*socketPath);
        if (!instanceServer->listen()) std::fputs("Links from other starts cannot be received.\n", stderr);
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kelvaro"));
    window.setWindowIcon(appIcon());
    window.resize(1024, 720);

    auto links = std::make_shared<DesktopAppLinksService>(initialLink);
    if (instanceServer) {
        QObject::connect(instanceServer.get(), &SingleInstanceServer::messageReceived, &app,
                         [links](const QString& message) {
                             if (!message.isEmpty()) {
                                 links->receive(QUrl(message, QUrl::StrictMode));
                             } else if (auto window = appWindow()) {
                                 // Started again without a link: bring the window back.
                                 detach(focusAppWindow(window), QStringLiteral("secondStart"));
                             }
                         });
    }

    auto context = std::make_shared<StartupContext>();
    context->appVersionWithBuild = QStringLiteral(KELVARO_APP_VERSION "+" KELVARO_BUILD_NUMBER);
    context->files = KelvaroFiles::forThisMachine();
    context->clock = std::make_shared<SystemClock>();
    context->window = &window;

    std::unique_ptr<ShellFrame> frame;
    std::unique_ptr<AppShellServices> shellServices;
    std::unique_ptr<SecureClipboardLockWatch> clipboardLockWatch;
    context->seams.runApp = [&] {
        // The frame (navigator, loader, banners, toasts) fills the window; the shell's services
        // start after its first frame.
        SystemTrayService::Options tray;
        tray.icon = appIcon();
        if (context->settings) tray.geometry = std::make_shared<SettingsWindowGeometryStore>(context->settings);
        auto* appFrame = new App(AppOptions{}, &window);
        frame = std::make_unique<ShellFrame>(ShellFrame::Options{
            &window, links, QStringLiteral(KELVARO_WEB_APP_HOST), [] { return std::shared_ptr<WindowControl>(appWindow()); },
            tray, nullptr, [appFrame](std::function<void()> work) { appFrame->afterFirstFrame(std::move(work)); }});
        window.setCentralWidget(appFrame);
        if (context->environment)
            shellServices = std::make_unique<AppShellServices>(
                *appFrame, *frame, context->environment, std::make_shared<DesktopUrlLauncher>(),
                AppShellSettings{context->appVersionWithBuild, QStringLiteral(KELVARO_DOWNLOAD_PAGE_URL)});
        if (context->environment) clipboardLockWatch = std::make_unique<SecureClipboardLockWatch>(context->environment);
        frame->build();
    };

    Startup startup = buildStartup(context);
    startup.prepend({QStringLiteral("registerDesktopCompanion"), registerCompanion});

    const auto showStartError = [&](const StartupFailure& failure) {
        showStartErrorPage(window, failure, QStringLiteral(KELVARO_SUPPORT_EMAIL));
    };

    int exitCode = 0;
    QTimer::singleShot(0, &app, [&] {
        detach(
            [](Startup& s, auto show, QMainWindow& w, std::shared_ptr<StartupContext> c, bool quit,
               int& code) -> QCoro::Task<void> {
                auto startTask = bootstrap(s, show);
                const bool started = co_await std::move(startTask);
                auto restore = restoreWindowGeometry(w, c->settings);
                co_await std::move(restore);
                w.show();
                // Lets CI start the program and see it quit cleanly.
                if (quit) {
                    code = started ? 0 : 1;
                    QCoreApplication::quit();
                }
            }(startup, showStartError, window, context, quitAfterStart, exitCode),
            QStringLiteral("bootstrap"));
    });
    const int loopCode = app.exec();
    // The frame's services call into the shell services: the frame goes first.
    frame.reset();
    shellServices.reset();
    clipboardLockWatch.reset();
    setAppWindow(nullptr);  // before the window it watches goes
    context->appWindow.reset();
    return exitCode != 0 ? exitCode : loopCode;
}
