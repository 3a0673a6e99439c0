/*
 * Puts the whole desktop program together from the platform's seams and its settings. The
 * constructor checks the seams, fills a shared start-up context and hooks its own methods into it;
 * start() then runs the start-up, which calls those hooks back. The socket server and the browser
 * set-up are made first, then the server is started, and only then are the screens, the window's
 * App and the frame built. Because of that order, whatever is made early looks up later objects
 * when it is called, not when it is wired. Objects reach one another mostly through weak pointers,
 * with ComposedProgram as the owner that ends them in a set order.
 */
#include "app/composition_root.h"

#include "business_logic/business_state/connectivity/kelvaro_connectivity.h"
#include "business_logic/business_state/flags/app_visibility.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/platform_and_web_services/browser_detection/browser_launcher.h"
#include "business_logic/platform_and_web_services/device_metadata/device_metadata_provider.h"
#include "business_logic/platform_and_web_services/local_log/local_logger.h"
#include "business_logic/platform_and_web_services/persistors/device_uuid_persistor.h"
#include "business_logic/platform_and_web_services/persistors/user_data_protector.h"
#include "business_logic/platform_and_web_services/settings/browser_extension_unsafe_config_persistor.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/platform_and_web_services/socket_server/socket_server.h"
#include "business_logic/services/cryptography/crypto_random.h"
#include "business_logic/services/helpers/url_launcher.h"
#include "business_logic/stories/app/app_rating.h"
#include "business_logic/stories/app/support_stories.h"
#include "business_logic/stories/browser_extension/browser_extension_config_stories.h"
#include "business_logic/stories/browser_extension/browser_extension_request_handler.h"
#include "business_logic/stories/browser_extension/browser_setup_preference_stories.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/otp/totp_link_story.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "business_logic/stories/session/secure_clipboard_lock_watch.h"
#include "business_logic/stories/session/session_stories.h"
#include "foundation/async.h"
#include "foundation/error_reporting.h"
#include "gui/controls/buttons.h"
#include "gui/frame/app.h"
#include "gui/frame/banner_container.h"
#include "gui/frame/completion.h"
#include "gui/frame/navigator.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/adapters/pro_vault_reset_page.h"
#include "gui/pages/adapters/program_pages.h"
#include "gui/pages/browser_extension/browser_extension_pages.h"
#include "gui/pages/browser_extension/browser_icon.h"
#include "gui/pages/browser_extension/socket_error_banner.h"
#include "gui/pages/contacts/contact_list_view.h"
#include "gui/pages/contacts/contacts_wiring.h"
#include "gui/pages/devices/devices_views.h"
#include "gui/pages/devices/devices_wiring.h"
#include "gui/pages/import/import_platform.h"
#include "gui/pages/pairing/pairing_pages.h"
#include "gui/pages/payments/payments_view.h"
#include "gui/pages/payments/payments_wiring.h"
#include "gui/pages/pro_setup/pro_setup_pages.h"
#include "gui/pages/settings/global_settings.h"
#include "gui/pages/settings/settings_wiring.h"
#include "gui/pages/settings/vault_password.h"
#include "gui/pages/settings/vault_settings.h"
#include "gui/pages/totp/new_totp_scan_screen.h"
#include "gui/shell/app_initializer.h"
#include "gui/shell/app_links.h"
#include "gui/shell/app_shell_services.h"
#include "gui/shell/app_start_error.h"
#include "gui/shell/qt_app_window.h"
#include "gui/shell/shell_frame.h"
#include "gui/shell/window_geometry.h"
#include "gui/support/support_dialogs.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMetaObject>

#include <stdexcept>
#include <string>

namespace kelvaro {

namespace {

// Turns a missing seam into an exception that names it: a null clock gives "the program needs a
// clock". It is called before anything is built, so a caller learns of the gap at once and not at
// the first use.
void require(bool given, const char* seam) {
    if (!given) throw std::invalid_argument(std::string("the program needs ") + seam);
}

// The copy story of the program's device, so that the open vault's secure-clipboard setting
// applies to every copy as to the tiles' copies; true when the story copied.
QCoro::Task<bool> copiedThroughStory(std::weak_ptr<DeviceEnvironment> weak, ElementStoryServices services,
                                     QString value, bool sensitive) {
    // The device is held weakly up to here and then moved into the story, so a copy asked for
    // after the program has gone ends with false instead of reaching a dead device.
    auto environment = weak.lock();
    if (!environment) co_return false;
    // The story tells its outcome only through callbacks. The flag starts false and the success
    // callback alone sets it, so a failure or a callback that never comes reads as false. It is
    // shared because the callback holds it as well as this coroutine.
    auto copied = std::make_shared<bool>(false);
    auto copy = storyCopyToClipboard(std::move(environment), std::move(services), std::move(value), sensitive,
                                     PlainCallbacks{[copied] { *copied = true; }, {}});
    co_await std::move(copy);
    co_return *copied;
}

// A copy button's copy. Fails when the story did.
QCoro::Task<void> copyThroughStory(std::weak_ptr<DeviceEnvironment> weak, ElementStoryServices services, QString value,
                                   bool sensitive) {
    // Two failures are told apart: a device that is gone is a logic_error, a story that did not
    // copy is a runtime_error. Both are thrown inside a coroutine, so they reach whoever awaits
    // the task, not the code that merely calls this function.
    if (weak.expired()) throw std::logic_error("the program that copies is gone");
    auto copy = copiedThroughStory(std::move(weak), std::move(services), std::move(value), sensitive);
    if (!co_await std::move(copy)) throw std::runtime_error("the copy to the clipboard failed");
}

// Once the next frame is drawn, every page above the vault list goes (a revoked pro vault is
// about to be deleted under them).
QCoro::Task<void> popToRootAfterNextFrame(WindowServices window) {
    // The lambda completes its own copy of this object while the coroutine awaits the one here, so
    // the wait ends only because copies share one state.
    Completion<bool> done;
    // The queued call runs from the application's event loop, after the code that asked for it has
    // returned there. The pages are therefore not removed from under a caller still on the stack.
    // The pop comes before complete(), so whoever awaits this finds the pages already gone.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window, done]() mutable {
            window.popToRoot();
            done.complete(true);
        },
        Qt::QueuedConnection);
    co_await done;
}

// A link whose page this build does not have is ignored, as a link of no known kind is.
// The vault screen's payments tab: the cards and IBANs of the open vault.
QWidget* paymentsTab(const PaymentsServices& services, QWidget* parent) {
    return makePaymentsView(services, parent);
}

// The fetch holds the preferences until the server has answered: a program that quits meanwhile
// would otherwise have the answer written into freed memory.
QCoro::Task<void> fetchProBrowserSetupPreferences(std::shared_ptr<BrowserSetupPreferenceStories> preferences,
                                                  std::shared_ptr<ProVaultOrchestrator> vault) {
    // The preferences stay in this coroutine's own parameter, and only the vault is moved on. That
    // parameter lives until the coroutine ends, which is what keeps the preferences alive over the
    // wait.
    auto fetch = preferences->getProVaultBrowserSetupPreferences(std::move(vault));
    co_await std::move(fetch);
}

// The vault screen's trusted-contacts tab, and the forgotten-password block of the vault
// password page that follows the same contacts.
std::function<QWidget*(std::shared_ptr<DeviceEnvironment>, QWidget*)> trustedContactsTab(WindowServices window,
                                                                                         QString webAppHost) {
    // The window services and the host are copied into the returned function, which is called
    // later, each time a contacts tab is made. The environment comes with each call and is not
    // kept here.
    return [window, webAppHost](std::shared_ptr<DeviceEnvironment> environment, QWidget* parent) -> QWidget* {
        return makeContactListView(std::move(environment), window, webAppHost, parent);
    };
}

// A contact's invitation link: the personal vault that accepts it is chosen and opened first.
AppLinkHandlers::Handler contactLinks(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                                      std::weak_ptr<ProgramPages> pages) {
    return [environment, window, pages](QUrl link) -> QCoro::Task<void> {
        // This lambda is no coroutine: it only returns a task, so its capture is read before it
        // returns and need not outlive the call. When the pages are gone, the inner coroutine,
        // which captures nothing, answers with nullopt, meaning that no vault was chosen.
        auto choose = [pages]() -> QCoro::Task<std::optional<std::int64_t>> {
            const auto held = pages.lock();
            if (!held) return []() -> QCoro::Task<std::optional<std::int64_t>> { co_return std::nullopt; }();
            return held->choosePersonalVault(qtTrId("choose_vault_to_unlock_contact"));
        };
        return handleContactProtocolLink(environment, std::move(link),
                                         contactLinkCallbacks(environment, window, std::move(choose)));
    };
}

// The vault screen's devices tab: the vault's synchronised devices, or the pro account's.
QWidget* devicesTab(const DevicesServices& services, bool isPro, QWidget* parent) {
    if (isPro) return makeProDeviceListView(services, parent);
    return makePersoDeviceListView(services, parent);
}

// The story is a local of this coroutine and so lives until its handling of the link has finished.
// A plain function that returned the story's task would destroy the story while the task could
// still be using it.
QCoro::Task<void> handleTotpLink(std::shared_ptr<DeviceEnvironment> environment, TotpLinkCallbacks callbacks,
                                 QUrl link) {
    TotpLinkStory story;
    story.callbacks = std::move(callbacks);
    auto handle = story.handleTotpLink(std::move(environment), std::move(link));
    co_await std::move(handle);
}

// The rating question over the page shown; none when no page is.
QCoro::Task<std::optional<bool>> askForRating(WindowServices window, bool isPerso) {
    // There is no navigator until the frame is built. An empty answer means the question was not
    // asked, which is different from a user's yes or no.
    auto* navigator = window.navigator();
    if (!navigator) co_return std::nullopt;
    auto answer = navigator->dialogs().open(new RatingDialog(isPerso));
    co_return co_await std::move(answer);
}

// The request to rate the program: store installs only, which this platform never is.
std::shared_ptr<AppRating> appRating(const std::shared_ptr<DeviceEnvironment>& environment) {
    AppRating::Dependencies rating;
    rating.canRateApp = false;
    rating.isReviewServiceAvailable = []() -> QCoro::Task<bool> { co_return false; };
    rating.persistor = std::make_shared<AppRatingPersistor>(environment->settings);
    rating.clock = environment->clock;
    // The outer lambda passes the persistor as a parameter to a coroutine lambda without captures.
    // Parameters are copied into the coroutine's frame, whereas captures stay in the closure and
    // could be gone by the time the coroutine resumes.
    rating.deviceIdCreationDate = [uuid = environment->deviceUuidPersistor] {
        return [](std::shared_ptr<DeviceUUIDPersistor> persistor) -> QCoro::Task<std::optional<DateTime>> {
            co_return co_await persistor->getUUIDCreationDate();
        }(uuid);
    };
    // Asked anew at each call, so the answer follows the vault open at that moment. With no vault
    // open, or with the device gone, it is false, the same answer as for a personal vault.
    rating.currentVaultIsPro = [weak = std::weak_ptr<DeviceEnvironment>(environment)] {
        const auto held = weak.lock();
        const auto current = held ? held->roots->currentVault.value() : std::nullopt;
        return current && current->isPro;
    };
    rating.indicators = environment->indicators;
    rating.reporter = environment->reporter;
    return std::make_shared<AppRating>(std::move(rating));
}

// The program behind the Program interface, and the owner of what it wires together. Its parts
// appear in stages: the context and start-up steps in the constructor, the bridge in
// _createSocketServer, the pages, App and frame in _runApp. Pointer accessors return null before
// their stage, and the reference accessors need it to have passed.
class ComposedProgram final : public Program {
public:
    ComposedProgram(PlatformSeams seams, ProgramSettings settings);
    ~ComposedProgram() override;

    QCoro::Task<bool> start() override;
    Startup& startup() override { return _startup; }
    // The reference is to the context's own pointer, which is null until the start-up has made the
    // environment.
    const std::shared_ptr<DeviceEnvironment>& environment() const override { return _context->environment; }
    App* app() const override { return _app; }
    ShellFrame* frame() const override { return _frame.get(); }
    // Dereferenced without a check, as is the clipboard preference below: both are made in
    // _composeScreens, so they may be asked for only once the runApp hook has run.
    ProgramPages& pages() const override { return *_pages; }
    SecureClipboardPreferenceStories& clipboardPreference() const override { return *_clipboardPreference; }
    SocketServer* socketServer() const override { return _socketServer.get(); }
    BrowserExtensionConfigStories* browserExtensionSetups() const override { return _browserSetups.get(); }

private:
    void _runApp();
    void _composeScreens();
    void _useSettingsPages(ProgramPages::OtherPages& pages, const ElementStoryServices& elementServices);
    void _useBiometryOnboarding(ProgramPages::OtherPages& pages);
    void _useTransferCodePages(ProgramPages::SetupPages& pages, std::shared_ptr<std::weak_ptr<ProgramPages>> made);
    GlobalSettingsPorts _globalSettingsPorts() const;
    void _useAppLinks();
    void _useVaultClipboardPreference();
    void _useConnectivity();
    void _createSocketServer();
    QCoro::Task<void> _startSocketServer();
    void _useBrowserExtensionSetups();

    PlatformSeams _seams;
    ProgramSettings _settings;
    // Shared with the start-up steps, which find the hooks and the environment through it. A hook
    // stored inside the context must not hold it strongly, or the context would keep itself alive.
    std::shared_ptr<StartupContext> _context = std::make_shared<StartupContext>();
    // The navigator and the toasts of this program's window, filled when its frame is built.
    const WindowServices _window;
    Startup _startup;
    std::shared_ptr<SecureClipboardPreferenceStories> _clipboardPreference;
    std::shared_ptr<ProgramPages> _pages;
    std::shared_ptr<SupportStories> _support;
    std::shared_ptr<AppRating> _rating;
    std::shared_ptr<SocketServer> _socketServer;
    std::shared_ptr<BrowserExtensionConfigStories> _browserSetups;
    // Made with the bridge, before the screens. The settings' button and the set-up link hold it
    // weakly, so releasing it here cuts both off.
    std::shared_ptr<BrowserExtensionPages> _browserPages;
    // Kept as a member because two places need it: the setup pages take their pages from it, and
    // _useAppLinks later takes the device-pairing link handler.
    TransferCodePages _transferCodePages;
    // Not deleted here: it is the window's central widget, and Qt gives that to the window. It is
    // null before _runApp and again after a failed start.
    App* _app = nullptr;  // the window's
    std::unique_ptr<ShellFrame> _frame;
    std::unique_ptr<AppShellServices> _shellServices;
    std::unique_ptr<SecureClipboardLockWatch> _clipboardLockWatch;
    Subscription _clipboardPreferenceFollowsVault;
    Subscription _syncWhenNetworkReturns;
};

ComposedProgram::ComposedProgram(PlatformSeams seams, ProgramSettings settings)
    : _seams(std::move(seams)), _settings(std::move(settings)) {
    // The checks run before the context is touched, so a refused construction leaves nothing half
    // wired. Seams that may be missing are not listed: without registerPlatform its step is left
    // out, and without bridgePorts or browserLauncher a default is used.
    require(bool(_seams.files), "a files directory");
    require(bool(_seams.clock), "a clock");
    require(bool(_seams.timers), "timers");
    require(_seams.pageTimers != nullptr, "the pages' timers");
    require(bool(_seams.urlLauncher), "a URL launcher");
    require(bool(_seams.appLinks), "a link service");
    require(bool(_seams.copyToClipboard), "a clipboard");
    require(bool(_seams.clearClipboard), "the clipboard's clearing");
    require(bool(_seams.isHttpBasicUrl), "the HTTP basic question");
    require(_seams.window != nullptr, "a window");

    // The device: everything over the files directory.
    auto& c = *_context;
    c.appVersionWithBuild = _settings.appVersionWithBuild;
    c.files = _seams.files;
    c.clock = _seams.clock;
    c.window = _seams.window;
    c.windowServices = _window;
    c.platform = _seams.platform;
    c.platformFlags = _seams.platformFlags;
    c.listenToLogind = _seams.listenToLogind;
    auto& device = c.environmentOptions;
    device.cryptographyParameters = _seams.cryptographyParameters;
    device.timers = _seams.timers;
    device.biometry = _seams.biometry;
    device.reporter = _seams.reporter;
    device.persoServerBaseUrl = _seams.persoServerBaseUrl;
    device.deviceMetadata = _seams.deviceMetadata;
    device.connectivitySource = _seams.connectivity;
    _startup = buildStartup(_context);
    // The platform's own registration has to run ahead of the steps just built, so it is put in
    // front of them and not appended.
    if (_seams.registerPlatform) _startup.prepend({QStringLiteral("registerPlatform"), _seams.registerPlatform});

    // The start-up's hooks into the screens. The device environment is made by the start-up
    // (a files directory that cannot be had is a start-up failure); what needs it is put
    // together as the frame is.
    const std::weak_ptr<StartupContext> weak = _context;
    // The hooks are set after buildStartup, which works because the start-up was given the shared
    // context itself, not a copy of these fields. This one is stored in the context, so it holds
    // the context weakly.
    c.seams.installProVaultRevokedUIEffect = [weak, window = _window] {
        const auto context = weak.lock();
        if (!context || !context->environment)
            throw std::logic_error("the pro vaults' hook is set before the device environment exists");
        // Only the window services are captured. The effect hands back the task of the queued pop,
        // so the caller can wait until the pages are gone before it deletes the vault.
        context->environment->proVaultServices->onProVaultRevokedUIEffect = [window] {
            return popToRootAfterNextFrame(window);
        };
    };
    c.seams.popToRoot = [window = _window] { window.popToRoot(); };
    // This hook and the two after it capture the program itself, so no start-up step may still run
    // once the program is destroyed.
    c.seams.createSocketServer = [this] { _createSocketServer(); };
    c.seams.startServerSocket = [this] { return _startSocketServer(); };
    c.seams.runApp = [this] { _runApp(); };
}

// The order is written out because the members' own order would be wrong here. Members are
// destroyed in reverse order of declaration, so _shellServices, declared after _frame, would go
// before the frame that calls into it.
ComposedProgram::~ComposedProgram() {
    // No extension is served while the rest goes.
    _browserPages.reset();
    // The set-up stories were given the server, so they are released before this program's own
    // share of it.
    _browserSetups.reset();
    _socketServer.reset();
    // The frame's services call into the shell services: the frame goes first.
    _frame.reset();
    _shellServices.reset();
    _clipboardLockWatch.reset();
    // The copy buttons no longer reach this program's device.
    ClipboardButton::setCopier({});
    // The environment is null when the start-up failed before making it. The environment and the
    // context each have an appWindow, so both are cleared.
    if (_context->environment) _context->environment->appWindow.reset();  // before the window it watches goes
    _context->appWindow.reset();
}

// Runs the start-up steps and hands on bootstrap's result. The task uses this object's steps and
// its failure callback, so the program must outlive it.
QCoro::Task<bool> ComposedProgram::start() {
    // Clears the pointer before the error takes over the window, so app() does not return an App
    // of a program that failed to start, even when the failure came after _runApp had made one.
    auto showStartError = [this](const StartupFailure& failure) {
        _app = nullptr;
        AppStartError::run(*_seams.window, failure, _settings.supportEmail);
    };
    auto run = bootstrap(_startup, std::move(showStartError));
    co_return co_await std::move(run);
}

// Fills one set of page options and creates the pages from it at the end. The order matters: the
// clipboard preference comes first because the element services capture it, and those services
// must be complete before _useSettingsPages copies them. What the pages need from one another is
// looked up later, since none exists yet.
void ComposedProgram::_composeScreens() {
    const auto& environment = _context->environment;
    if (!environment) throw std::logic_error("the screens are composed before the device environment exists");
    _clipboardPreference = std::make_shared<SecureClipboardPreferenceStories>(environment);
    ProgramPages::Options pages;
    pages.environment = environment;
    pages.window = _window;
    // The state is read at each copy, not here, so a copy follows the vault's setting as it stands
    // then.
    pages.elementServices.shouldUseSecureClipboard = [preference = _clipboardPreference] {
        return preference->shouldUseSecureClipboardState().value();
    };
    pages.elementServices.copy = _seams.copyToClipboard;
    pages.elementServices.urlLauncher = _seams.urlLauncher;
    pages.elementServices.isHttpBasicUrl = _seams.isHttpBasicUrl;
    // The copier belongs to the button class, not to one button, so it serves every copy button
    // until the destructor clears it. Each call copies the services into a coroutine's parameters,
    // so a copy under way does not depend on the copier staying set.
    ClipboardButton::setCopier(
        [weak = std::weak_ptr<DeviceEnvironment>(environment), services = pages.elementServices](
            QString value, bool sensitive) { return copyThroughStory(weak, services, std::move(value), sensitive); });
    pages.timers = _seams.pageTimers;
    pages.otherPages.openTotpSetup = [window = _window] { return openNewTotpScanScreen(window.navigator()); };
    pages.otherPages.paymentsTab = paymentsTab;
    pages.otherPages.contactsTab = trustedContactsTab(_window, _settings.webAppHost);
    pages.otherPages.devicesTab = devicesTab;
    _useSettingsPages(pages.otherPages, pages.elementServices);
    _useBiometryOnboarding(pages.otherPages);
    // The weak pointer is taken now, so the bridge must have been made already. Without it, or
    // once it is released, the button does nothing; the link handler for the same dialog throws
    // instead.
    pages.otherPages.showBrowserExtensionSetups = [weak = std::weak_ptr<BrowserExtensionPages>(_browserPages)] {
        if (auto held = weak.lock())
            detach(held->showBrowserExtensionSetupsDialog(),
                   QStringLiteral("BrowserExtensionConfigStories.showBrowserExtensionSetupsDialog"));
    };
    // The pro reset page opens from the pages it is given to, once they exist.
    pages.setupPages = {};
    // An empty slot given to page factories that need the pages before these exist. It is filled
    // right after create() returns, and the factories see it because they share the slot. It holds
    // the pages weakly, as the pages own the factories and would otherwise keep themselves alive.
    const auto madePages = std::make_shared<std::weak_ptr<ProgramPages>>();
    pages.setupPages.proVaultResetPassword = proVaultResetPasswordPage(environment, _window, madePages);
    useProSetupPages(pages.setupPages, environment, _window);
    _useTransferCodePages(pages.setupPages, madePages);
    _pages = ProgramPages::create(std::move(pages));
    *madePages = _pages;
}

// Pairing with another device, restoring from a trusted contact's backup, and the forgotten
// password of a personal vault; the device-pairing links open the pairing page.
void ComposedProgram::_useTransferCodePages(ProgramPages::SetupPages& pages,
                                            std::shared_ptr<std::weak_ptr<ProgramPages>> made) {
    // Must run before _useAppLinks, which reads the pairing link handler from this member and
    // would find it unset.
    _transferCodePages = transferCodePages(_context->environment, _window, std::move(made));
    pages.pairing = [pairing = _transferCodePages.pairing] { return pairing(QString()); };
    pages.recover = _transferCodePages.recover;
    pages.forgottenPassword = _transferCodePages.forgottenPassword;
}

// The offer of biometric unlock after a pairing or a first master password; this platform
// reports biometry unavailable, so it shows only where the biometry seam has it.
void ComposedProgram::_useBiometryOnboarding(ProgramPages::OtherPages& pages) {
    pages.showBiometryOnboarding = biometryOnboarding(_context->environment, _window);
}

// Makes the support stories and the rating, then sets the openers of the two settings screens. It
// runs while the page options are still being filled, so the openers capture the program and read
// its members only when pressed.
void ComposedProgram::_useSettingsPages(ProgramPages::OtherPages& pages, const ElementStoryServices& elementServices) {
    const auto& environment = _context->environment;
    SupportStories::Dependencies support;
    const std::weak_ptr<DeviceEnvironment> weakEnvironment = environment;
    support.deviceMetadata = [metadata = environment->deviceMetadata] {
        return metadata->getDeviceMetadataWithCache();
    };
    support.deviceUuid = [persistor = environment->deviceUuidPersistor] { return persistor->get(); };
    // Gives an id only for an open personal vault. With personal vault 3 open, vault 3 is looked
    // up and its sync id returned. With the device gone, no vault open, a pro vault open or no
    // personal vault under that index, the answer is nullopt.
    support.currentPersoVaultSyncId = [weakEnvironment]() -> std::optional<QString> {
        const auto held = weakEnvironment.lock();
        const auto current = held ? held->roots->currentVault.value() : std::nullopt;
        // Pro vaults are ruled out before the lookup because the index is next used among the
        // personal vaults, where a pro vault's index could name a different vault.
        if (!current || current->isPro) return std::nullopt;
        const auto vault = held->personalVault(current->index);
        return vault ? vault->synchro().syncId() : std::nullopt;
    };
    support.appVersion = cachedAppVersion();
    support.readLogs = [logger = environment->localLogger] { return logger->getLogs(); };
    // Copied as the tiles copy, with the open vault's secure-clipboard setting.
    support.copyToClipboard = [weakEnvironment, elementServices](std::optional<QString> text, bool isSensitive,
                                                                 PlainCallbacks cb) {
        // This lambda is not a coroutine, so the exception is thrown straight at the caller and
        // not stored in the returned task. The lock is moved into the story, which holds the
        // device while it copies.
        auto held = weakEnvironment.lock();
        if (!held) throw std::logic_error("the program that copies is gone");
        return storyCopyToClipboard(std::move(held), elementServices, std::move(text), isSensitive, std::move(cb));
    };
    support.urlLauncher = _seams.urlLauncher;
    support.supportEmail = _settings.supportEmail;
    support.webSiteHost = _settings.webSiteHost;
    support.installType = _settings.installType;
    support.indicators = environment->indicators;
    support.reporter = environment->reporter;
    _support = std::make_shared<SupportStories>(std::move(support));
    _rating = appRating(environment);
    // Started without waiting, so the page that suggests a rating is not held up. The question is
    // passed in as a function and finds the page to ask over only when it is put.
    pages.suggestAppRatingIfNeeded = [rating = _rating, window = _window] {
        detach(rating->storyRequestReviewOnce([window](bool isPerso) { return askForRating(window, isPerso); }),
               QStringLiteral("AppRating.storyRequestReviewOnce"));
    };

    // The pages open after the frame is built: the shell's services exist by then.
    pages.openSettings = [this] { _window.push(new SettingsScreen(_globalSettingsPorts())); };
    // _pages is still null while this is wired, so it is read at the press. The password page's
    // opener then gets a weak pointer and copies of the environment and window, and does not
    // depend on this program object.
    pages.openVaultSettings = [this] {
        const std::weak_ptr<ProgramPages> weak = _pages;
        auto openVaultPassword = [environment = _context->environment, window = _window, weak] {
            VaultPasswordWiring wiring;
            wiring.environment = environment;
            wiring.window = window;
            wiring.forgottenPasswordBlock = [environment, window] {
                return makeForgottenPasswordConfig(environment, window);
            };
            // If the pages are gone the press does nothing, and the completion is not called
            // either.
            wiring.definePassword = [weak](std::function<void()> completion) {
                if (auto held = weak.lock())
                    detach(held->onDefinePasswordPressed(std::move(completion)),
                           QStringLiteral("onDefinePasswordPressed"));
            };
            window.push(makeVaultPasswordScreen(wiring));
        };
        const VaultSettingsWiring wiring{_context->environment, _window, _clipboardPreference,
                                         std::move(openVaultPassword)};
        _window.push(new VaultSettingsScreen(vaultSettingsPorts(wiring), _globalSettingsPorts()));
    };
}

GlobalSettingsPorts ComposedProgram::_globalSettingsPorts() const {
    // The shell's services are made in _runApp after the screens are composed, and the updates
    // below come from them. This guards the order in case a settings screen is ever opened while
    // the screens are still being put together.
    if (!_shellServices) throw std::logic_error("the settings are opened before the shell's services exist");
    GlobalSettingsWiring wiring;
    wiring.window = _window;
    // Neither a store install nor a capture facility on this platform: not shown.
    wiring.canRateApp = false;
    wiring.isStoreApp = false;
    wiring.support = _support;
    wiring.rating = _rating;
    wiring.updates = _shellServices->updates();
    wiring.appVersion = cachedAppVersion();
    return globalSettingsPorts(wiring);
}

// Runs as a start-up step, after the environment exists and before the screens. It makes the
// server without starting it, lets changes to the vaults reach it, then builds the browser set-up
// on top of it.
void ComposedProgram::_createSocketServer() {
    const auto& environment = _context->environment;
    if (!environment) throw std::logic_error("the bridge is made before the device environment exists");
    _socketServer = SocketServer::create({environment->reporter, environment->timers, environment->clock,
                                          _seams.bridgePorts ? _seams.bridgePorts : sodiumRandomSource(),
                                          environment->cryptography, _settings.webAppHost});
    // Set before anything the start-up runs next can change the vaults.
    environment->browserExtensionRefresh = [weak = std::weak_ptr<SocketServer>(_socketServer)] {
        // The environment stores this function, so it holds the server weakly: a vault change
        // after the server has gone sends nothing.
        if (auto server = weak.lock()) broadcastRefreshVaultsInBrowserExtensions(*server);
    };
    _useBrowserExtensionSetups();
}

// The set-up of browser extensions over the socket server: the preferences by vault (read by
// the start-up and by each pro vault's refresh), the set-up stories and their pages.
void ComposedProgram::_useBrowserExtensionSetups() {
    const auto& environment = _context->environment;
    // One object shared by the set-up stories, the start-up hook and the pro vaults' refresh, so
    // that they all work on the same preferences.
    auto preferences = std::make_shared<BrowserSetupPreferenceStories>(environment);
    auto cache = std::make_shared<BrowserExtensionUnsafeConfigPersistor>(environment->settings,
                                                                         UserDataProtector::forCurrentUser());
    // A given launcher takes precedence, and the Linux one is the default.
    auto launcher = _seams.browserLauncher ? _seams.browserLauncher : std::make_shared<LinuxBrowserLauncher>();
    _browserSetups = BrowserExtensionConfigStories::create({_socketServer,
                                                            preferences,
                                                            cache,
                                                            std::move(launcher),
                                                            environment->cryptography,
                                                            environment->timers,
                                                            _settings.webAppHost,
                                                            {}});
    // The stories are given the preferences, and the preferences store the callback below. A
    // strong pointer here would let the two keep each other alive.
    const std::weak_ptr<BrowserExtensionConfigStories> setups = _browserSetups;
    preferences->onSafeModeChosen = [setups] {
        const auto held = setups.lock();
        if (!held) throw std::logic_error("the browser set-up is gone");
        return held->disconnectAndForgetAllSessions();
    };
    // The strong capture keeps the preferences alive as long as the context has this hook, besides
    // any share the stories keep.
    _context->seams.getPersoVaultsBrowserSetupPreferences = [preferences] {
        return preferences->getPersoVaultsBrowserSetupPreferences();
    };
    // Stored inside the environment, from which the preferences were made, so a strong pointer
    // could keep both alive. The lock is moved into the fetch, which then holds the preferences
    // while it waits.
    environment->proVaultServices->getBrowserSetupPreferences =
        [weak =
             std::weak_ptr<BrowserSetupPreferenceStories>(preferences)](std::shared_ptr<ProVaultOrchestrator> vault) {
            auto held = weak.lock();
            if (!held) throw std::logic_error("the browser set-up preferences are gone");
            return fetchProBrowserSetupPreferences(std::move(held), std::move(vault));
        };

    BrowserExtensionPagePorts ports;
    ports.stories = _browserSetups;
    ports.errorToast = [window = _window](QString text) { window.toasts().error(text); };
    ports.infoToast = [window = _window](QString text) { window.toasts().info(text); };
    ports.successToast = [window = _window](QString text) { window.toasts().success(text); };
    ports.browserIcon = browserIcon;
    // The support stories are made with the screens, before any page can be shown.
    ports.openUrl = [this](QString address) {
        // The bridge is made before the screens, so this reads the member at the call. An address
        // opened too early is reported as an error in the order of start-up and not dropped.
        if (!_support) throw std::logic_error("an address is opened before the support stories exist");
        return _support->storyOpenUrl(std::move(address));
    };
    // The copy story, as the copy buttons': the vault's secure-clipboard setting is read when the
    // address is copied, as it is made with the screens, after the bridge.
    ElementStoryServices copying;
    // Until the preference exists the answer is true, so an early copy uses the secure clipboard
    // rather than the plain one.
    copying.shouldUseSecureClipboard = [this] {
        return _clipboardPreference ? _clipboardPreference->shouldUseSecureClipboardState().value() : true;
    };
    copying.copy = _seams.copyToClipboard;
    ports.copy = [weak = std::weak_ptr<DeviceEnvironment>(environment), copying](QString text, bool sensitive) {
        return copiedThroughStory(weak, copying, std::move(text), sensitive);
    };
    ports.timers = _seams.pageTimers;
    // The navigator is passed as a function because there is none yet: the frame is built only
    // after the bridge.
    _browserPages = BrowserExtensionPages::create(std::move(ports), [window = _window] { return window.navigator(); });
}

// Gives the server its request handler and starts it. The server can be running before _runApp has
// made any page, so the ports below look up the pages at each request.
QCoro::Task<void> ComposedProgram::_startSocketServer() {
    if (!_socketServer) throw std::logic_error("the bridge is started before it is made");
    // The pages are made with the frame, after the server started: the screens' ports find them
    // when a request comes.
    const auto pages = [this]() -> std::shared_ptr<ProgramPages> {
        if (!_pages) throw std::logic_error("a browser request came before the pages exist");
        return _pages;
    };
    BrowserUIEvents ports;
    const std::weak_ptr<StartupContext> context = _context;
    // The window control is looked up at each request through the context. If the context is gone,
    // a null window is passed on.
    ports.onUnlockVaultBrowserRequest = [pages, context](std::int64_t vaultIndex) {
        const auto held = context.lock();
        return pages()->unlockVaultForBrowser(vaultIndex, held ? held->appWindow : nullptr);
    };
    ports.onLockVaultBrowserRequest = [pages](std::int64_t vaultIndex) {
        return pages()->lockVaultForBrowser(vaultIndex);
    };
    // Goes straight to the clipboard seam and not through the copy story, so the open vault's
    // secure-clipboard setting is not asked here.
    ports.copySensitiveText = [copy = _seams.copyToClipboard](QString text) {
        return copy(std::move(text), true, true);
    };
    auto handler = BrowserExtensionRequestHandler::create(_context->environment, std::move(ports));
    // The coroutine's own share of the server: it stays alive while the start is awaited, even if
    // the member is reset meanwhile.
    const auto server = _socketServer;
    // Through the set-up stories: the cached quick sessions and port come back first.
    auto start = _browserSetups->startServerSocker(handler->asRequestHandler());
    co_await std::move(start);
}

// The last stage: composes the screens, then makes the App, the frame and the services around it.
// Each step uses the one before: the App's home needs the pages, the frame's options need the App,
// and the shell's services need both App and frame.
void ComposedProgram::_runApp() {
    _composeScreens();
    _useConnectivity();
    const auto& environment = _context->environment;
    AppOptions options;
    const std::weak_ptr<ProgramPages> pages = _pages;
    // Asked for the vault list when the App wants its home page. The pages are held weakly because
    // this program owns them.
    options.home = [pages]() -> Page* {
        auto held = pages.lock();
        if (!held) throw std::logic_error("the program's pages are gone");
        return held->vaultListScreen();
    };
    // Passed by address, so the indicators must outlive the App.
    options.loadingState = &environment->indicators->loadingStateNotifier();
    options.timers = _seams.pageTimers;
    options.window = _window;
    _app = new App(std::move(options), _seams.window);
    _seams.window->setCentralWidget(_app);

    SystemTrayService::Options tray = _seams.tray;
    // Works on a copy of the seam's tray options. Only when these bring no geometry store is the
    // window's geometry kept in the program's settings.
    if (!tray.geometry) tray.geometry = std::make_shared<SettingsWindowGeometryStore>(environment->settings);
    App* app = _app;
    // The window control is looked up through the environment at each call, so the frame neither
    // keeps the device alive nor holds on to a control the destructor has released. Work for after
    // the first frame is handed to the App, captured by a local pointer so that the lambda does
    // not need this program.
    _frame = std::make_unique<ShellFrame>(
        ShellFrame::Options{_seams.window, _seams.appLinks, _settings.webAppHost,
                            [weak = std::weak_ptr<DeviceEnvironment>(environment)] {
                                const auto held = weak.lock();
                                return std::shared_ptr<WindowControl>(held ? held->appWindow : nullptr);
                            },
                            std::move(tray), environment->isAppVisibleNotifier.get(),
                            [app](std::function<void()> work) { app->afterFirstFrame(std::move(work)); }});
    // From here on the settings can be opened, as _globalSettingsPorts throws without these
    // services.
    _shellServices =
        std::make_unique<AppShellServices>(*_app, *_frame, environment, _seams.urlLauncher,
                                           AppShellSettings{cachedAppVersion(), _settings.downloadPageUrl});
    // Under the emergency message's banner.
    if (_browserSetups) _app->banners().addBanner(new SocketErrorBanner(_browserSetups->showSocketErrorBannerNotifier));
    _clipboardLockWatch = std::make_unique<SecureClipboardLockWatch>(environment, _seams.clearClipboard);

    auto& services = _frame->services().services();
    // Only hooked here; the frame's services decide when to call it. It reads the preference made
    // in _composeScreens, which has run by then.
    services.useVaultClipboardPreference = [this] { _useVaultClipboardPreference(); };
    _useAppLinks();
    // Comes last so that the service hook and the link handlers set above are in place when the
    // frame starts to use them.
    _frame->build();
}

void ComposedProgram::_useAppLinks() {
    // Filled before the frame's first build, which starts the reading after the first frame.
    auto& handlers = _frame->appLinks().handlers;
    const auto environment = _context->environment;
    const std::weak_ptr<ProgramPages> pages = _pages;
    // The handler returns the task of another coroutine, so pages already gone throw at the call.
    // The environment is copied into that coroutine, which keeps the device alive until the link
    // is dealt with.
    handlers.totp = [environment, pages](QUrl link) -> QCoro::Task<void> {
        auto held = pages.lock();
        if (!held) throw std::logic_error("the program's pages are gone");
        return handleTotpLink(environment, held->totpLinkCallbacks(), std::move(link));
    };
    handlers.contactProtocol = contactLinks(environment, _window, pages);
    handlers.connector = [environment, pages](QUrl link) -> QCoro::Task<void> {
        auto held = pages.lock();
        if (!held) throw std::logic_error("the program's pages are gone");
        return ConnectorStories::handleConnectorLink(environment, std::move(link), held->connectorLinkCallbacks());
    };
    // The link itself is not looked at: whatever it carries, the same set-up dialog opens.
    handlers.browserSetup = [weak = std::weak_ptr<BrowserExtensionPages>(_browserPages)](QUrl) {
        const auto held = weak.lock();
        if (!held) throw std::logic_error("the browser set-up is gone");
        return held->showBrowserExtensionSetupsDialog();
    };
    handlers.proSetup = proSetupLinkHandler(environment, _window);
    // Set by _useTransferCodePages, so the screens must have been composed first.
    handlers.devicePairing = _transferCodePages.devicePairingLink;
}

// Changes made to a pro vault while offline are sent once the network is back.
void ComposedProgram::_useConnectivity() {
    // The environment keeps this callback, so it captures the environment weakly and passes the
    // weak pointer on. The subscription is stored in the program, not in the device it watches.
    _syncWhenNetworkReturns = _context->environment->whenConnectivityRestored(
        [device = std::weak_ptr<DeviceEnvironment>(_context->environment)] { return onConnectivityRestored(device); });
}

void ComposedProgram::_useVaultClipboardPreference() {
    // Loaded now, then again whenever the current vault changes.
    const std::weak_ptr<SecureClipboardPreferenceStories> weak = _clipboardPreference;
    // One function serves both the first load and the later ones. It does not wait: until a load
    // is done, a copy uses whatever value the preference's state holds at that moment.
    const auto load = [weak] {
        if (auto preference = weak.lock())
            detach(preference->useVaultClipboardPreference(),
                   QStringLiteral("SecureClipboardPreferenceStories.useVaultClipboardPreference"));
    };
    _clipboardPreferenceFollowsVault = _context->environment->roots->currentVault.subscribe(load);
    load();
}

}  // namespace

// Only composes: no start-up step runs until start() is called on the result. A missing seam
// throws std::invalid_argument from here. The program does not delete the window it is given, and
// the window must outlive it, as the destructor still releases what watches it.
std::unique_ptr<Program> composeProgram(PlatformSeams seams, ProgramSettings settings) {
    return std::make_unique<ComposedProgram>(std::move(seams), std::move(settings));
}

}  // namespace kelvaro
