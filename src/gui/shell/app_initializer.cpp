/*
 * Turns a StartupContext into the ordered list of steps that brings the program up, and holds the
 * work of those steps. buildStartup strings them together: the error set-up, the window, the
 * business logic and, last, runApp, which shows the frame. Steps hand their results on through the
 * shared context: makeFileOwners fills in the device environment, the log, the settings and the
 * device identifier, and later steps read them, several throwing std::logic_error when what they
 * need is not there yet. Before moving a step, check which fields of the context it reads and
 * which it fills.
 */
#include "gui/shell/app_initializer.h"

#include "business_logic/stories/device_environment/device_environment.h"

#include "business_logic/business_state/flags/app_flavor.h"
#include "business_logic/business_state/flags/app_visibility.h"
#include "business_logic/business_state/flags/biometry_flags.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_state/vault_list/vault_list_store.h"
#include "business_logic/platform_and_web_services/error_reporter/error_reporting_settings.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/local_log/local_logger.h"
#include "business_logic/platform_and_web_services/persistors/device_uuid_persistor.h"
#include "business_logic/platform_and_web_services/persistors/raw_vault_list_persistor.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/platform_channel/kelvaro_platform_channel.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/helpers/platform_flags.h"
#include "business_logic/services/helpers/version_comparison.h"
#include "business_logic/stories/device_environment/forwarding_error_reporter.h"
#include "business_logic/stories/setup_error_reporter.h"
#include "foundation/async.h"
#include "foundation/error_reporting.h"
#include "gui/l10n/exception_translations.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/shell/qt_app_window.h"
#include "gui/shell/settings_problem_text.h"
#include "kelvaro_core_platform_interface/kelvaro_platform.h"

#include "foundation/exceptions/files_exceptions.h"

#include <stdexcept>

namespace kelvaro {

namespace {

// One per process: the version of the program that runs.
QString& appVersionSlot() {
    // Empty until initAppVersionCache writes it, so a read of the version before that step gets an
    // empty string.
    static QString version;
    return version;
}

// Both answers are constants, so these tasks finish without suspending.
class DesktopPlatformQueries final : public PlatformQueries {
public:
    QCoro::Task<bool> isIOS16OrLess() override { co_return false; }
    QCoro::Task<bool> isChromeOS() override { co_return false; }
};

using Context = std::shared_ptr<StartupContext>;

// The function is taken by value so that the coroutine's frame owns it. An exception from work is
// kept in the task and comes out where the task is awaited, as it does for the steps that really
// wait.
QCoro::Task<void> runPlain(std::function<void()> work) {
    work();
    co_return;
}

// A step whose work is a plain call.
StartupStep plain(QString name, std::function<void()> work) {
    // The step keeps the function and hands runPlain a copy, so running the step does not use it
    // up.
    return {std::move(name), [work = std::move(work)] { return runPlain(work); }};
}

// A step that runs a seam when it is installed (read when the step runs).
StartupStep seam(QString name, const Context& c, std::function<void()> StartupSeams::*member) {
    // Only the member pointer is kept, not the function, so a seam filled in after buildStartup
    // has returned still counts.
    return plain(std::move(name), [c, member] {
        if (const auto& work = c->seams.*member) work();
    });
}

// The file owners the steps share; they touch no file yet, but they need the files directory,
// which a file in its place or a folder that cannot be created makes a start-up failure. Another
// program on the same directory stops this one before anything of it is read.
void makeFileOwners(const Context& c) {
    // Missing files or clock raise no error here: logger and deviceUuid then stay unset, and
    // initErrorReporter, the next step, throws. An environment that already exists is left as it
    // is.
    if (!c->files || !c->clock || c->environment) return;
    // The lock is stored in the context before the environment is made. Should the creation below
    // throw, the lock stays held, and another run of this step does not try to take it a second
    // time.
    if (!c->dataFolderLock) {
        c->dataFolderLock = DataFolderLock::tryLock(c->files->filesDir());
        if (!c->dataFolderLock) throw DataFolderInUseException();
    }
    // One owner per file: the device environment holds the log, the settings and every persistor.
    DeviceEnvironment::Options options = c->environmentOptions;
    // The context's files and clock replace whatever environmentOptions held, so that the
    // environment and the steps work on the same ones. The version is replaced only when the
    // context gives one; otherwise the one in the options stands.
    options.files = c->files;
    options.clock = c->clock;
    const QString release = removeSuffixFromVersion(getAppVersionWithBuildNumber(*c));
    if (!release.isEmpty()) options.appVersion = release;
    c->environment = DeviceEnvironment::create(std::move(options));
    // Shortcuts to the environment's own objects. Making new ones here would put a second owner on
    // the same files.
    c->logger = c->environment->localLogger;
    c->settings = c->environment->settings;
    c->deviceUuid = c->environment->deviceUuidPersistor;
}

QCoro::Task<void> initErrorReporter(Context c) {
    if (!c->logger || !c->deviceUuid) throw std::logic_error("start-up without files directory or clock");
    ErrorReporterSetup setup;
    setup.localLogger = c->logger;
    setup.deviceUuid = c->deviceUuid;
    setup.appVersionWithBuild = getAppVersionWithBuildNumber(*c);
    // The runner is the rest of this sequence, which goes on once the reporter runs.
    // Named locals: GCC 12 may destroy temporaries of a co_await expression twice.
    AppRunner noRunner;
    auto task = initializeErrorReporter(std::move(setup), std::move(noRunner));
    co_await std::move(task);
}

// A platform given in the context wins, which lets a caller supply other answers; the desktop ones
// are the default.
std::shared_ptr<PlatformQueries> platformOf(const Context& c) {
    return c->platform ? c->platform : desktopPlatformQueries();
}

// The context is a by-value parameter because the frame of a coroutine keeps its parameters, while
// the captures of a lambda live only as long as the lambda. That is why the steps' lambdas call
// coroutines like this one and return the task instead of being coroutines themselves.
QCoro::Task<void> initVaultList(Context c) {
    if (!c->environment) throw std::logic_error("vault list read before the device environment exists");
    // The local pointer keeps the environment alive while the task is suspended, even if the
    // context lets go of it meanwhile.
    auto environment = c->environment;
    co_await environment->_initVaultList();
}

// When the environment is already gone the task ends at once, with nothing to lock. Otherwise the
// pointer taken here holds the environment until lockAll has finished.
QCoro::Task<void> lockAllOf(std::weak_ptr<DeviceEnvironment> weak) {
    if (const auto environment = weak.lock()) co_await environment->vaultListOrchestrator->lockAll();
}

// Registers what should happen when the desktop session locks. The three callbacks look their
// target up through a weak pointer at each call, so none of them prolongs the life of the
// environment or of the context.
void addSessionLockListener(const Context& c) {
    if (!c->environment) throw std::logic_error("session locks heard before the device environment exists");
    PlatformSessionLockHooks hooks;
    std::weak_ptr<DeviceEnvironment> weak = c->environment;
    hooks.currentVaultIndex = [weak]() -> std::optional<std::int64_t> {
        const auto environment = weak.lock();
        if (!environment) return std::nullopt;
        // Read at each call, so the answer is the vault that is current when the session locks,
        // not when the listener was added. No environment and no current vault both give nullopt.
        const auto& vault = environment->roots->currentVault.value();
        if (!vault) return std::nullopt;
        return vault->index;
    };
    hooks.settings = c->settings;
    hooks.lockAll = [weak] { return lockAllOf(weak); };
    // The navigator comes with the frame, after this step. The listener outlives the program
    // (the platform's channel is the process's): it holds nothing of it.
    hooks.popToRoot = [weakContext = std::weak_ptr<StartupContext>(c)] {
        // Both tests are needed: the context may be gone, and the seam may still be empty when the
        // session locks before the frame is built.
        const auto context = weakContext.lock();
        if (context && context->seams.popToRoot) context->seams.popToRoot();
    };
    hooks.listenToLogind = c->listenToLogind;
    hooks.reporter = c->environment->reporter;
    KelvaroPlatformChannel::addPlatformSessionLockListener(std::move(hooks));
}

// A vault's name as the vault list shows it.
VaultNameOf vaultNamesOf(const Context& c) {
    // Weak because the returned function ends up in the problem listener of the settings, which
    // the environment owns. A strong pointer would close a circle, environment to settings to
    // listener to environment, and none of them would be freed.
    std::weak_ptr<DeviceEnvironment> weak = c->environment;
    return [weak](std::int64_t index) -> std::optional<QString> {
        const auto environment = weak.lock();
        if (!environment) return std::nullopt;
        // An index that the orchestrator does not know gives nullopt, the same answer as when the
        // environment is gone; settingsProblemText has to cope with a vault that has no name.
        const auto vault = environment->vaultListOrchestrator->vaultDTOWithId(index);
        if (!vault) return std::nullopt;
        // A personal vault has a name of its own, while a pro vault goes by the bankName in its
        // configuration.
        if (const auto* perso = std::get_if<PersoVaultPublicDescription>(&*vault)) return perso->name;
        return std::get<ProVaultPublicDescription>(*vault).config.bankName;
    };
}

// Said once the frame and its toasts are there, in one toast (a toast replaces the one before);
// what the settings meet later is said when met.
void tellWhatTheStartUpRepaired(const Context& c) {
    // Collects first and shows once. A repaired vault list and two settings problems make three
    // entries, joined by line breaks into a single toast; with no entry no toast appears.
    QStringList said;
    if (c->environment && c->environment->vaultListOrchestrator->wasRepairedAtStartUp())
        said.append(qtTrId("vault_list_repaired"));
    if (c->settings) {
        const VaultNameOf vaultNameOf = vaultNamesOf(c);
        for (const auto& problem : c->settings->problems()) said.append(settingsProblemText(problem, vaultNameOf));
        // The listener copies windowServices as it is now, so this has to come after runApp: a
        // copy taken before the frame is built would lack its toasts.
        c->settings->setProblemListener([window = c->windowServices, vaultNameOf](const SettingsProblem& problem) {
            window.toasts().warning(settingsProblemText(problem, vaultNameOf));
        });
    }
    if (!said.isEmpty()) c->windowServices.toasts().warning(said.join(QLatin1Char('\n')));
}

QCoro::Task<void> loadDeviceUuid(Context c) {
    if (!c->deviceUuid) throw std::logic_error("device identifier read before its persistor exists");
    auto uuid = c->deviceUuid;
    // The identifier itself is dropped. Awaiting it makes a failed read fail this step, instead of
    // surfacing at some later use.
    co_await uuid->get();
}

}  // namespace

QString getAppVersionWithBuildNumber(const StartupContext& context) {
    return context.appVersionWithBuild;
}

const QString& cachedAppVersion() {
    return appVersionSlot();
}

// Turns "1.4.2+37" into "1.4.2". It has to run before registerSingletons, whose fallback client is
// made with the cached version.
void initAppVersionCache(const QString& appVersionWithBuild) {
    appVersionSlot() = removeSuffixFromVersion(appVersionWithBuild);
}

std::shared_ptr<PlatformQueries> desktopPlatformQueries() {
    return std::make_shared<DesktopPlatformQueries>();
}

// The order is fixed: makeFileOwners copies environmentOptions, so a flavour set after it would be
// lost, and initErrorReporter needs the logger and deviceUuid that it leaves in the context.
std::vector<StartupStep> AppInitializer::setupErrors(const std::shared_ptr<StartupContext>& context) {
    const Context c = context;
    // Written into the options of the device environment, made by the next step.
    return {plain(QStringLiteral("initAppFlavor"), [c] { c->environmentOptions.appFlavor = AppFlavor::prod; }),
            plain(QStringLiteral("KelvaroFiles.getFilesDir"), [c] { makeFileOwners(c); }),
            {QStringLiteral("initializeErrorReporter"), [c] { return initErrorReporter(c); }}};
}

// Each lambda has its own copy of the shared pointer, so the context lives as long as any step
// does. The checks for the environment sit inside the lambdas because it does not exist yet while
// this list is being built.
std::vector<StartupStep> AppInitializer::startBusinessLogic(const std::shared_ptr<StartupContext>& context) {
    const Context c = context;
    std::vector<StartupStep> steps;
    steps.push_back({QStringLiteral("fetchIsChromeOS"), [c] { return fetchIsChromeOS(platformOf(c)); }});
    steps.push_back({QStringLiteral("checkIOS16OrLess"), [c] {
                         if (!c->platformFlags && !c->environment)
                             throw std::logic_error("platform answers kept before the device environment exists");
                         // Flags given with the context win. Only when there are none are the
                         // environment's used, which is why the check above accepts either.
                         return checkIOS16OrLess(platformOf(c),
                                                 c->platformFlags ? *c->platformFlags : *c->environment->platformFlags);
                     }});
    steps.push_back(plain(QStringLiteral("initAppVersionCache"), [c] {
        initAppVersionCache(getAppVersionWithBuildNumber(*c));
        if (c->logger) c->logger->setAppVersion(cachedAppVersion());
    }));
    steps.push_back({QStringLiteral("fetchBiometryAvailability"), [c] {
                         if (!c->environment)
                             throw std::logic_error("biometry read before the device environment exists");
                         return c->environment->biometryFlags->fetchBiometryAvailability();
                     }});
    steps.push_back({QStringLiteral("KelvaroCryptographyV2.init"), [] { return KelvaroCryptographyV2::init(); }});
    // The client is stored in the context before registerPersoApi receives it, so both refer to
    // the same object. The socket server is created here because startServerSocket, further down,
    // is the step that starts it.
    steps.push_back(plain(QStringLiteral("registerSingletons"), [c] {
        // The device's own client: one per installation, made with the cached version.
        c->persoApi = c->environment ? c->environment->api
                                     : std::make_shared<KelvaroApi>(cachedAppVersion(),
                                                                    std::make_shared<ForwardingErrorReporter>());
        if (c->seams.registerPersoApi) c->seams.registerPersoApi(c->persoApi);
        if (c->seams.createSocketServer) c->seams.createSocketServer();
    }));
    steps.push_back({QStringLiteral("_initVaultList"), [c] { return initVaultList(c); }});
    // The step must return a task even when the seam is empty, so an empty piece of work takes its
    // place.
    steps.push_back({QStringLiteral("getPersoVaultsBrowserSetupPreferences"), [c] {
                         const auto& preferences = c->seams.getPersoVaultsBrowserSetupPreferences;
                         return preferences ? preferences() : runPlain([] {});
                     }});
    steps.push_back(plain(QStringLiteral("BrowserExtensionConfigStories.startServerSocker"), [c] {
        // Not awaited: the frame shows while the server binds its port.
        if (c->seams.startServerSocket)
            detach(c->seams.startServerSocket(), QStringLiteral("BrowserExtensionConfigStories.startServerSocker"));
    }));
    steps.push_back(plain(QStringLiteral("KelvaroPlatformChannel.addPlatformSessionLockListener"),
                          [c] { addSessionLockListener(c); }));
    steps.push_back({QStringLiteral("DeviceUUID.init"), [c] { return loadDeviceUuid(c); }});
    return steps;
}

void AppInitializer::onAppError(const std::exception_ptr& error) {
    reportException(Startup::kStoryName, error);
}

// Only builds the list and runs none of the work: a missing window or runApp is therefore noticed
// when its step runs, not here.
Startup buildStartup(std::shared_ptr<StartupContext> context) {
    const Context c = std::move(context);
    Startup startup;
    // Error reporting first: every later step can report its failure.
    for (auto& step : AppInitializer::setupErrors(c)) startup.append(std::move(step));

    // The runner.
    startup.append(plain(QStringLiteral("windowManager.ensureInitialized"), [c] {
        if (!c->window) throw std::logic_error("no application window");
        c->appWindow = std::make_shared<QtAppWindow>(c->window);
        if (c->environment) c->environment->appWindow = c->appWindow;
    }));
    startup.append(plain(QStringLiteral("KelvaroPlatform.isStoreApp"), [] { KelvaroPlatform::isStoreApp(); }));
    startup.append(
        seam(QStringLiteral("ProSynchro.onProVaultRevokedUIEffect"), c, &StartupSeams::installProVaultRevokedUIEffect));
    startup.append(plain(QStringLiteral("_AppVisibilityListener.start"), [c] {
        if (!c->environment) throw std::logic_error("visibility followed before the device environment exists");
        AppVisibilityListener(c->environment->isAppVisibleNotifier).start(c->appWindow);
    }));
    for (auto& step : AppInitializer::startBusinessLogic(c)) startup.append(std::move(step));
    startup.append(seam(QStringLiteral("setupTimeagoTranslations"), c, &StartupSeams::setupTimeagoTranslations));
    startup.append(seam(QStringLiteral("BrowserExtensionConfigStories.showBrowserExtensionSetupsDialog"), c,
                        &StartupSeams::installShowBrowserExtensionSetupsDialog));
    // Unlike the other seams, an empty runApp is an error, since the start-up would otherwise end
    // with nothing shown.
    startup.append(plain(QStringLiteral("runApp"), [c] {
        if (!c->seams.runApp) throw std::logic_error("no application to run");
        c->seams.runApp();
        tellWhatTheStartUpRepaired(c);
    }));
    return startup;
}

}  // namespace kelvaro
