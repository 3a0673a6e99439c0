#pragma once
// The program's start-up steps, in their documented order. Work that belongs to parts that
// are installed later (the socket server, the navigator, the localisation, the vault
// orchestrators) is reached through the seams of StartupSeams; an empty seam is skipped.

#include "business_logic/platform_and_web_services/files/data_folder_lock.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "gui/frame/window_services.h"
#include "gui/shell/startup.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace kelvaro {

class Clock;
class DeviceEnvironment;
class DeviceUUIDPersistor;
class KelvaroApi;
class KelvaroFiles;
class LocalLogger;
class PlatformFlags;
class PlatformQueries;
class QtAppWindow;
class SimpleStorage;

struct StartupSeams {
    // Installs the effect that returns to the vault list after a pro vault's revocation.
    std::function<void()> installProVaultRevokedUIEffect;
    // Keeps the personal server's client where stories and screens find it.
    std::function<void(std::shared_ptr<KelvaroApi>)> registerPersoApi;
    // Creates the browser-extension socket server (not started yet).
    std::function<void()> createSocketServer;
    std::function<QCoro::Task<void>()> getPersoVaultsBrowserSetupPreferences;
    // Starts the socket server; not awaited, it reports its own failures.
    std::function<QCoro::Task<void>()> startServerSocket;
    std::function<void()> setupTimeagoTranslations;
    std::function<void()> installShowBrowserExtensionSetupsDialog;
    // Pops every page above the vault list.
    std::function<void()> popToRoot;
    // Shows the application frame in the window.
    std::function<void()> runApp;
};

struct StartupContext {
    // Given.
    QString appVersionWithBuild;  // "x.y.z+n"
    std::shared_ptr<KelvaroFiles> files;
    std::shared_ptr<const Clock> clock;
    QWidget* window = nullptr;
    // Its navigator and toasts, once the frame is built (what the start-up repaired is told there).
    WindowServices windowServices;
    std::shared_ptr<PlatformQueries> platform;
    PlatformFlags* platformFlags = nullptr;  // the device environment's when none is given
    bool listenToLogind = true;
    // The device's seams (its files, clock and version are the ones above).
    DeviceEnvironment::Options environmentOptions;
    StartupSeams seams;

    // Made by the steps.
    // Held from before anything of the files directory is read until the program ends.
    std::optional<DataFolderLock> dataFolderLock;
    // Owns everything over the files directory (log, settings, vault list, orchestrators).
    std::shared_ptr<DeviceEnvironment> environment;
    std::shared_ptr<LocalLogger> logger;
    std::shared_ptr<SimpleStorage> settings;
    std::shared_ptr<DeviceUUIDPersistor> deviceUuid;
    std::shared_ptr<QtAppWindow> appWindow;
    // The device's personal server client.
    std::shared_ptr<KelvaroApi> persoApi;
};

// "x.y.z+n": the installed version and its build number, as the build gives them.
QString getAppVersionWithBuildNumber(const StartupContext& context);

// The installed version without its build number, set once by the start-up.
const QString& cachedAppVersion();
void initAppVersionCache(const QString& appVersionWithBuild);

// The program's own parts of the start-up; the runner's steps are around them.
class AppInitializer {
public:
    AppInitializer() = delete;

    // The build flavour, the files directory and the error reporter: every later step can
    // report its failure.
    static std::vector<StartupStep> setupErrors(const std::shared_ptr<StartupContext>& context);
    // From the platform's questions to the device identifier, each awaited in its order but the
    // socket server's start.
    static std::vector<StartupStep> startBusinessLogic(const std::shared_ptr<StartupContext>& context);
    // A step that failed: reported as "bootstrap".
    static void onAppError(const std::exception_ptr& error);
};

// Every step, in order: the errors' set-up, then the runner around the business logic. The
// steps share the context.
Startup buildStartup(std::shared_ptr<StartupContext> context);

// The platform's answers on a desktop system (neither iOS nor ChromeOS).
std::shared_ptr<PlatformQueries> desktopPlatformQueries();

}  // namespace kelvaro
