#pragma once
// The one place where the program is put together: from its platform seams, the device
// environment with every service, the stories' ports and callbacks, the pages, the shell and
// the frame. main() composes it with the desktop's seams; the tests compose the very same
// program with fakes. A port that a page or a story needs and that the seams do not give is
// refused here (std::invalid_argument naming it), not found missing by a user later.

#include "business_logic/services/cryptography/cryptography_parameters.h"
#include "foundation/clock.h"
#include "gui/shell/system_tray_service.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QMainWindow;

namespace kelvaro {

class App;
class AppLinksService;
class BiometricStore;
class BrowserExtensionConfigStories;
class BrowserLauncher;
class ConnectivitySource;
class DeviceEnvironment;
class DeviceMetadataProvider;
class ErrorReporter;
class KelvaroFiles;
class PlatformFlags;
class PlatformQueries;
class ProgramPages;
class RandomSource;
class SecureClipboardPreferenceStories;
class ShellFrame;
class SocketServer;
class UrlLauncher;
class Startup;
struct StartupFailure;

// What differs between the desktop and a test.
struct PlatformSeams {
    // --- required ---
    std::shared_ptr<KelvaroFiles> files;
    std::shared_ptr<const Clock> clock;
    // The engine's timers (auto-lock, update checks, emergency messages).
    std::shared_ptr<TimerFactory> timers;
    // The pages' timers (search pauses, toasts).
    TimerFactory* pageTimers = nullptr;
    std::shared_ptr<UrlLauncher> urlLauncher;
    // The link the program was started with and those that reach it later.
    std::shared_ptr<AppLinksService> appLinks;
    // A copy to the clipboard: the text, whether it is sensitive, whether it clears itself.
    std::function<QCoro::Task<void>(QString text, bool isSensitive, bool secure)> copyToClipboard;
    // Clears a copy that would clear itself, if the clipboard still holds it.
    std::function<QCoro::Task<void>()> clearClipboard;
    // Whether an "https" site asks for HTTP basic authentication.
    std::function<QCoro::Task<bool>(QUrl url)> isHttpBasicUrl;
    // The window the frame fills.
    QMainWindow* window = nullptr;

    // --- the desktop's when not given ---
    // Registers the platform's plug-ins first thing (the desktop's companion).
    std::function<QCoro::Task<void>()> registerPlatform;
    CryptographyParameters cryptographyParameters = CryptographyParameters::production();
    std::shared_ptr<BiometricStore> biometry;
    std::shared_ptr<DeviceMetadataProvider> deviceMetadata;
    // The engine's reporter; the process's (started by the start-up) when none.
    std::shared_ptr<ErrorReporter> reporter;
    QString persoServerBaseUrl;
    std::shared_ptr<PlatformQueries> platform;
    // Where the platform's answers are kept; the device environment's when none.
    PlatformFlags* platformFlags = nullptr;
    bool listenToLogind = true;
    SystemTrayService::Options tray;
    // Finds and starts the browsers for the extensions' set-up; none: this machine's.
    std::shared_ptr<BrowserLauncher> browserLauncher;
    // Tells when the network goes and comes back; none: the platform's network information.
    std::shared_ptr<ConnectivitySource> connectivity;
    // Draws the ports the browser bridge tries; none: the system's secure random source.
    std::shared_ptr<RandomSource> bridgePorts;
};

// The build's settings.
struct ProgramSettings {
    QString appVersionWithBuild;  // "x.y.z+n"
    QString webAppHost;
    QString supportEmail;
    QString downloadPageUrl;
    // The product's web site (release notes).
    QString webSiteHost = QStringLiteral("www.kelvaro.com");
    // How this build was installed, as the support information names it: built from the
    // sources unless the build says otherwise (a package's build, "deb").
    QString installType = QStringLiteral("source");
};

class Program {
public:
    virtual ~Program() = default;

    // The start-up, then the frame in the window, or the start-error page when it failed.
    // True when it succeeded.
    virtual QCoro::Task<bool> start() = 0;
    // Its steps, in order, before start() runs them (the tests replace the one that sets a
    // once-per-process value: the error-reporting client).
    virtual Startup& startup() = 0;

    virtual const std::shared_ptr<DeviceEnvironment>& environment() const = 0;
    // What start() built (null before, or after a failed start-up).
    virtual App* app() const = 0;
    virtual ShellFrame* frame() const = 0;
    virtual ProgramPages& pages() const = 0;
    virtual SecureClipboardPreferenceStories& clipboardPreference() const = 0;
    // The browser extensions' bridge: made by the start-up, listening once it bound a port.
    virtual SocketServer* socketServer() const = 0;
    // The set-up of browser extensions (made with the socket server).
    virtual BrowserExtensionConfigStories* browserExtensionSetups() const = 0;
};

std::unique_ptr<Program> composeProgram(PlatformSeams seams, ProgramSettings settings);

}  // namespace kelvaro
