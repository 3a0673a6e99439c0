/*
 * Builds the program's pages from one set of options and joins them, through callbacks, to the
 * device's stories, the toasts and the navigator. The coroutines at the top put a question to the
 * user and give an empty answer when the window or the pages are gone. The options are checked
 * once on creation; after that the methods make either a page or a set of callbacks for unlocking,
 * links or the browser. Successful unlocks meet in openVaultScreen, which needs a current vault.
 * Link callbacks hold the pages weakly, while the vault list and creation pages hold them
 * strongly.
 */
#include "gui/pages/adapters/program_pages.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/services/helpers/window_control.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "foundation/async.h"
#include "foundation/error_reporting.h"
#include "foundation/next_turn.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/dialogs/pdf_view.h"
#include "gui/frame/completion.h"
#include "gui/frame/navigator.h"
#include "gui/l10n/exception_translations.h"
#include "gui/l10n/localization.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/account_form/account_form_adapters.h"
#include "gui/pages/account_form/internet_account_screens.h"
#include "gui/pages/adapters/opened_vault_screen.h"
#include "gui/pages/browser_extension/browser_icon.h"
#include "gui/pages/connector_account/connector_account_screens.h"
#include "gui/pages/connector_account/connector_account_wiring.h"
#include "gui/pages/import/import_credentials_screen.h"
#include "gui/pages/import/import_platform.h"
#include "gui/pages/master_password/create_master_password_screen.h"
#include "gui/pages/master_password/password_dialog.h"
#include "gui/pages/unlock/choose_vault_to_unlock.h"
#include "gui/pages/unlock/unlock_password_dialog.h"
#include "gui/pages/vault/vault_screen.h"
#include "gui/pages/vault_creation/vault_creation_screens.h"
#include "gui/pages/vault_list/vault_list_screen.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <stdexcept>

namespace kelvaro {

namespace {

// Lost pages and a missing window both give nullopt. The strong pointer stays in the coroutine
// frame until the pushed page has answered, so the pages live at least as long as the question.
QCoro::Task<std::optional<QString>> chooseMasterPassword(std::weak_ptr<ProgramPages> weak, QString title,
                                                         bool requireSpecial) {
    auto self = weak.lock();
    auto* n = self ? self->options().window.navigator() : nullptr;
    if (!self || !n) co_return std::nullopt;
    auto chosen = n->pushForResult<QString>(self->createMasterPasswordScreen(std::move(title), requireSpecial));
    co_return co_await std::move(chosen);
}

// Null unless a page is on show, so callers must have an answer for that case. They fetch the
// pointer and use it before any suspension; kept across a co_await, it could outlive the window.
DialogHost* dialogs(const WindowServices& window) {
    auto* n = window.navigator();
    return n && n->currentPage() ? &n->dialogs() : nullptr;
}

// "CANCEL" / "OK"; false when cancelled or when there is no page to ask on.
QCoro::Task<bool> confirm(WindowServices window, TextFn message) {
    auto* host = dialogs(window);
    if (!host) co_return false;
    auto answer = showConfirmationDialog(
        *host, [] { return qtTrId("dialog_cancel"); }, std::move(message), [] { return qtTrId("dialog_ok"); });
    co_return co_await std::move(answer);
}

// With no page to ask on, the result is nullopt, as if no account were picked.
QCoro::Task<std::optional<QString>> pickAccount(WindowServices window,
                                                std::vector<std::shared_ptr<const InternetAccountState>> accounts) {
    auto* host = dialogs(window);
    if (!host) co_return std::nullopt;
    auto pick = showInternetAccountPicker(*host, std::move(accounts));
    co_return co_await std::move(pick);
}

// Asks which vault receives the link on the choose-vault page, which unlocks and opens it.
QCoro::Task<ChosenVault> chooseVault(std::weak_ptr<ProgramPages> weak, QString message,
                                     bool personalVaultsOnly = false) {
    auto self = weak.lock();
    auto* n = self ? self->options().window.navigator() : nullptr;
    if (!self || !n) co_return ChosenVault{};
    // The copies captured below complete the one answer awaited here. The destroyed handler also
    // runs after an ordinary choice, so complete can be called again with no vault, and the first
    // answer has to be the one that counts.
    Completion<ChosenVault> answer;
    auto* page = self->chooseVaultToUnlock(
        std::move(message), personalVaultsOnly,
        [answer](std::int64_t index, bool isPro) mutable {
            answer.complete(ChosenVault{index, isPro});
        },
        [answer]() mutable { answer.complete(ChosenVault{}); });
    // A page that goes without an answer (replaced by another, or the vault list came back):
    // no vault. Two turns later, so that a choice made as the page went arrives first.
    QObject::connect(page, &QObject::destroyed, [answer] {
        // The application object receives the call because the page is already being destroyed.
        // The inner call is queued only when the outer one runs, so it falls behind whatever was
        // queued in between: if a choice of vault 3 is waiting there, index 3 is delivered before
        // the empty answer.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [answer] {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [answer]() mutable { answer.complete(ChosenVault{}); },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    });
    // Asked by a link: the window is the caller, whatever page or dialog is on top.
    detach(showChooseVaultToUnlockPage(n, nullptr, page), QStringLiteral("showChooseVaultToUnlockPage"));
    // A completion without a value becomes a ChosenVault without an index, so callers have a
    // single test to make: whether index is set.
    const std::optional<ChosenVault> chosen = co_await answer;
    co_return chosen.value_or(ChosenVault{});
}

// A device that is already gone ends the import with none of the callbacks called. Otherwise the
// story is awaited, so the returned task finishes when the import does.
QCoro::Task<void> importInto(std::shared_ptr<DeviceEnvironment> environment, ImportCallbacks callbacks) {
    if (!environment) co_return;
    auto run = storyOnImportPressed(std::move(environment), std::move(callbacks));
    co_await std::move(run);
}

}  // namespace

// Rejects incomplete options before any object exists, with an exception that names the missing
// part: without a copy function the text is "the program's pages need a clipboard". The methods
// below rely on this and use the environment without testing it.
std::shared_ptr<ProgramPages> ProgramPages::create(Options options) {
    const auto require = [](bool given, const char* port) {
        if (!given) throw std::invalid_argument(std::string("the program's pages need ") + port);
    };
    require(bool(options.environment), "a device environment");
    // Refers into options, so it may be used only until options is moved on the last line.
    const auto& element = options.elementServices;
    require(bool(element.shouldUseSecureClipboard), "the secure-clipboard preference");
    require(bool(element.copy), "a clipboard");
    require(bool(element.urlLauncher), "a URL launcher");
    require(bool(element.isHttpBasicUrl), "the HTTP basic question");
    require(options.timers != nullptr, "timers");
    // Shared ownership is required: without it weak_from_this would give an empty pointer and
    // shared_from_this would throw.
    return std::make_shared<ProgramPages>(Private{}, std::move(options));
}

// The stories read the environment from _options, since the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so _options has to be declared before
// _stories.
ProgramPages::ProgramPages(Private, Options options) : _options(std::move(options)), _stories(_options.environment) {}

// Gives the unlock flow its dialogs, toasts and follow-up pages. The callbacks keep a copy of the
// window services and ask for the navigator when they run, since the window may have gone since
// they were made.
UnlockScreens ProgramPages::unlockScreens() {
    std::weak_ptr<ProgramPages> weak = weak_from_this();
    const WindowServices window = _options.window;
    UnlockScreens screens;
    // This lambda is itself a coroutine, and its captures live in the lambda object, not in the
    // coroutine frame. The captured window is therefore used only before the co_await; the same
    // holds for the other coroutine lambdas below.
    screens.showPasswordDialog = [window](PasswordDialogRequest request) -> QCoro::Task<std::optional<QString>> {
        auto* n = window.navigator();
        if (!n) co_return std::nullopt;
        auto answer = showUnlockPasswordDialog(n->dialogs(), std::move(request));
        co_return co_await std::move(answer);
    };
    screens.pushCreateMasterPassword = [weak](QString title, bool requireSpecial) {
        return chooseMasterPassword(weak, std::move(title), requireSpecial);
    };
    screens.errorToast = [window](QString text) { window.toasts().error(text); };
    const auto& setup = _options.setupPages;
    // Turns a page factory into a callback that pushes the page it makes. A missing factory must
    // give an empty function: a wrapper around it would look available and throw
    // std::bad_function_call when called.
    const auto pushing = [window](std::function<Page*(std::int64_t)> make) -> std::function<void(std::int64_t)> {
        if (!make) return {};
        return [window, make](std::int64_t index) { window.push(make(index)); };
    };
    screens.pushEmailConfirmation = pushing(setup.emailConfirmation);
    screens.pushForgottenPassword = pushing(setup.forgottenPassword);
    screens.pushProVaultResetPassword = pushing(setup.proVaultResetPassword);
    return screens;
}

// Collects anew, on each call, what an opened vault screen and its account forms need. Entries of
// otherPages are copied as they are, empty ones included, because emptiness is how a page this
// build does not have is recognised.
OpenedVaultServices ProgramPages::_openedVaultServices() {
    std::weak_ptr<ProgramPages> weak = weak_from_this();
    OpenedVaultServices services;
    services.environment = _options.environment;
    services.window = _options.window;
    services.timers = _options.timers;
    services.draw = _options.draw;
    services.elementServices = _options.elementServices;
    // Held weakly, so the services do not keep the pages alive. The task is detached because the
    // port returns nothing to await.
    services.definePassword = [weak] {
        if (auto self = weak.lock()) detach(self->onDefinePasswordPressed(), QStringLiteral("onDefinePasswordPressed"));
    };
    services.openTotpSetup = _options.otherPages.openTotpSetup;
    services.showBrowserExtensionSetups = _options.otherPages.showBrowserExtensionSetups;
    services.openVaultSettings = _options.otherPages.openVaultSettings;
    services.paymentsTab = _options.otherPages.paymentsTab;
    services.contactsTab = _options.otherPages.contactsTab;
    services.devicesTab = _options.otherPages.devicesTab;
    services.showBiometryOnboarding = _options.otherPages.showBiometryOnboarding;
    services.suggestAppRatingIfNeeded = _options.otherPages.suggestAppRatingIfNeeded;
    services.openImport = [weak] {
        if (auto self = weak.lock()) self->_options.window.push(self->importCredentialsScreen());
    };
    return services;
}

// The ports hold the device weakly, so an import page left open does not keep it alive. The page
// is returned without a parent, for the caller to push.
Page* ProgramPages::importCredentialsScreen() {
    const std::weak_ptr<DeviceEnvironment> environment = _options.environment;
    const WindowServices window = _options.window;
    ImportCredentialsPorts ports;
    // The weak pointer is locked when the import starts, not when the page is made; importInto
    // then deals with a device that has gone.
    ports.storyOnImportPressed = [environment](ImportCallbacks callbacks) {
        return importInto(environment.lock(), std::move(callbacks));
    };
    // Without a navigator the file picker is still called, with a null parent window.
    ports.pickFile = [window](QString title, QStringList extensions) {
        auto* n = window.navigator();
        return pickImportFile(n ? n->window() : nullptr, std::move(title), std::move(extensions));
    };
    ports.askDeleteImportedFile = [window] { return askDeleteImportedFile(window.navigator()); };
    ports.errorToast = [window](QString text) { window.toasts().error(text); };
    ports.successToast = [window](QString text) { window.toasts().success(text); };
    ports.browserIcon = browserIcon;
    return new ImportCredentialsScreen(std::move(ports));
}

// Does nothing when no vault is current, so a vault that was locked again between the unlock and
// this call opens no page.
void ProgramPages::openVaultScreen(const VaultScreenOptions& options) {
    if (!_options.environment->roots->currentVault.value()) return;
    _options.window.push(makeOpenedVaultScreen(_openedVaultServices(), options));
}

// The form takes the same services as one opened from the vault screen, so closing it goes back
// there. Without totpInitialData it starts with no TOTP data handed in.
Page* ProgramPages::internetAccountCreationScreen(std::optional<TotpInitialData> totpInitialData) {
    return new InternetAccountCreationScreen(
        internetAccountScreenDependencies(openedVaultFormServices(_openedVaultServices())), std::move(totpInitialData));
}

// Runs the story that sets a master password, asking for it on the page pushed by
// chooseMasterPassword. onDefined may be empty; when given, it runs only on success and after the
// toast.
QCoro::Task<void> ProgramPages::onDefinePasswordPressed(std::function<void()> onDefined) {
    std::weak_ptr<ProgramPages> weak = weak_from_this();
    // Keeps the pages alive until the story ends, as the caller may let go of them during the
    // await. The password callback uses the weak pointer instead, so a story that stores it does
    // not hold the pages.
    auto self = shared_from_this();
    auto define = self->stories().defineMasterPassword(
        [weak](bool requireSpecial) {
            return chooseMasterPassword(weak, qtTrId("master_password_choose_title"), requireSpecial);
        },
        [toasts = self->_options.window.toasts(), onDefined = std::move(onDefined)] {
            toasts.success(qtTrId("master_password_defined"));
            if (onDefined) onDefined();
        },
        [toasts = self->_options.window.toasts()](QString text) {
            // The translated text and the story's own are joined with a colon: "Failed" and "no
            // network" would show as "Failed: no network".
            toasts.error(qtTrId("master_password_define_failed") + QStringLiteral(": ") + text);
        },
        self->_options.otherPages.showBiometryOnboarding);
    co_await std::move(define);
}

// Brings the program to the front and asks for the password of one vault. True means that the
// unlock succeeded while the window was still there; a missing window or an unlock without success
// gives false, and an unknown index throws to whoever awaits the task. Here window is the control
// of the application window, while pages gives access to the navigator.
QCoro::Task<bool> ProgramPages::unlockVaultForBrowser(std::int64_t vaultIndex, std::shared_ptr<WindowControl> window) {
    auto self = shared_from_this();
    const WindowServices pages = self->_options.window;
    if (Navigator* navigator = pages.navigator()) closePasswordDialogIfShown(navigator->dialogs());
    const auto vault = self->_options.environment->vaultListOrchestrator->vaultDTOWithId(vaultIndex);
    if (!vault) throw std::invalid_argument("No vault with id " + std::to_string(vaultIndex));
    if (!pages.navigator()) co_return false;
    pages.popToRoot();
    // Locking has to be finished before the unlock starts, or it would close the vault just
    // opened.
    auto lock = self->_stories.lockAll();
    co_await std::move(lock);
    if (window) {
        auto focus = focusAppWindow(std::move(window));
        co_await std::move(focus);
    }
    // Lets the event loop turn once before the password is asked. The window can go during this or
    // the awaits above, hence the second look at the navigator.
    auto frame = nextTurn();
    co_await std::move(frame);
    if (!pages.navigator()) co_return false;
    const std::weak_ptr<ProgramPages> weak = self;
    // Shared with the callback, which can then write to it even if it is kept beyond this
    // coroutine.
    const auto opened = std::make_shared<bool>(false);
    auto unlock = selectVaultToUnlock(self->_stories.storyOnSelectVaultForUnlock(), self->unlockScreens(), *vault,
                                      [weak, opened, pages] {
                                          // The user may take any time over the password, so both
                                          // the pages and the window are looked up again before
                                          // the screen is opened.
                                          auto held = weak.lock();
                                          if (!held || !pages.navigator()) return;
                                          *opened = true;
                                          held->openVaultScreen(VaultScreenOptions{});
                                      });
    co_await std::move(unlock);
    co_return *opened;
}

// Locks one vault and leaves the others alone. The window is tested before the lookup, so without
// a window even an unknown index ends quietly instead of throwing.
QCoro::Task<void> ProgramPages::lockVaultForBrowser(std::int64_t vaultIndex) {
    // Copied into the coroutine frame: the pages are not kept alive here, so nothing after a
    // suspension may go through this.
    auto environment = _options.environment;
    const WindowServices window = _options.window;
    if (Navigator* navigator = window.navigator()) closePasswordDialogIfShown(navigator->dialogs());
    if (!window.navigator()) co_return;
    const auto vault = environment->vaultListOrchestrator->vaultDTOWithId(vaultIndex);
    if (!vault) throw std::invalid_argument("No vault with id " + std::to_string(vaultIndex));
    // As the vault screen's lock: the pages over the vault go first.
    window.popToRoot();
    // The two kinds lock differently: a pro lock is awaited, so the task ends after it, while a
    // personal one is only started. A vault with no orchestrator is left as it is.
    if (std::holds_alternative<ProVaultPublicDescription>(*vault)) {
        if (auto pro = proVaultOrchestrator(*environment, vaultIndex)) {
            auto lock = pro->lock();
            co_await std::move(lock);
        }
    } else if (auto perso = environment->personalVault(vaultIndex)) {
        perso->lock();  // started; it waits for the synchronisation by itself
    }
}

// The answers a TOTP link needs from the user, asked on whatever page is current. A confirmation
// that cannot be shown counts as a refusal, so the link changes nothing unasked.
TotpLinkCallbacks ProgramPages::totpLinkCallbacks() {
    std::weak_ptr<ProgramPages> weak = weak_from_this();
    const WindowServices window = _options.window;
    TotpLinkCallbacks cb;
    // Personal and pro vaults are both offered, as personalVaultsOnly keeps its default of false.
    cb.requestChooseVault = [weak] {
        return chooseVault(weak, chooseVaultToUnlockMessage(ChooseVaultToUnlockReason::totp));
    };
    // The strings are captured by copy because the text is built later. Passing both to one arg
    // call fills the places in a single pass: a name such as "A%2" stays as typed, where chained
    // calls would put the login into it.
    cb.requestConfirmationToEditAccount = [window](QString name, QString login) {
        return confirm(window,
                       [name, login] { return qtTrId("totp_link_edit_account_confirmation").arg(name, login); });
    };
    cb.requestConfirmationToCreateAccount = [window] {
        return confirm(window, [] { return qtTrId("totp_link_create_account_confirmation"); });
    };
    cb.onRequestConfirmationToEditAnExistingAccount = [window](QString candidates) {
        return confirm(window,
                       [candidates] { return qtTrId("totp_link_edit_existing_account_confirmation").arg(candidates); });
    };
    cb.onRequestToPickAnAccount = [window](std::vector<std::shared_ptr<const InternetAccountState>> accounts) {
        return pickAccount(window, std::move(accounts));
    };
    // The account form is pushed only while the pages exist; otherwise the data of the link is
    // dropped.
    cb.onStartInternetAccountCreation = [weak](TotpInitialData data) {
        if (auto self = weak.lock()) self->_options.window.push(self->internetAccountCreationScreen(std::move(data)));
    };
    cb.onAccountEdited = [window](QString) { window.toasts().success(qtTrId("totp_link_account_edited")); };
    cb.onAccountUpdateError = [window] { window.toasts().error(qtTrId("totp_link_update_error")); };
    return cb;
}

// Only personal vaults are offered, so the isPro part of the choice can be dropped. No index means
// that nothing was chosen. The weak pointer is taken before the first suspension, and chooseVault
// locks it for itself.
QCoro::Task<std::optional<std::int64_t>> ProgramPages::choosePersonalVault(QString message) {
    auto choose = chooseVault(weak_from_this(), std::move(message), true);
    const ChosenVault chosen = co_await std::move(choose);
    co_return chosen.index;
}

ConnectorStories::LinkCallbacks ProgramPages::connectorLinkCallbacks() {
    std::weak_ptr<ProgramPages> weak = weak_from_this();
    const WindowServices window = _options.window;
    ConnectorStories::LinkCallbacks cb;
    cb.urlLauncher = _options.elementServices.urlLauncher;
    // Translates between the two ChosenVault types: index 3 with isPro true becomes {3, true}, and
    // a choice without an index becomes nullopt, never a vault with a made-up index.
    cb.onRequestChooseVault = [weak]() -> QCoro::Task<std::optional<ConnectorStories::ChosenVault>> {
        auto choose = chooseVault(weak, chooseVaultToUnlockMessage(ChooseVaultToUnlockReason::connector));
        const ChosenVault chosen = co_await std::move(choose);
        if (!chosen.index) co_return std::nullopt;
        co_return ConnectorStories::ChosenVault{*chosen.index, chosen.isPro};
    };
    cb.onNotAPartnerError = [window] { window.toasts().info(qtTrId("connector_link_not_a_partner")); };
    cb.onRequestAccountNameForAutoImport =
        [window](std::optional<QString> host) -> QCoro::Task<std::optional<QString>> {
        auto* n = window.navigator();
        if (!n) co_return std::nullopt;
        // An unknown host is passed as an empty string, as the dialog takes a plain text.
        auto ask = showRequestConnectorAccountTitlePage(n->dialogs(), host.value_or(QString()));
        co_return co_await std::move(ask);
    };
    cb.onImportDataError = [window](QString detail) {
        window.toasts().error(qtTrId("connector_link_import_error") + detail);
    };
    cb.onAccountCreationError = [window](QString detail) {
        window.toasts().error(qtTrId("connector_link_creation_error") + detail);
    };
    cb.onAccountCreationSuccess = [window](QString name) {
        window.toasts().info(qtTrId("connector_link_imported").arg(name));
    };
    // Needs a current page to put the form over. The services are built here for the way back to
    // the vault screen, which the form shares with the internet account forms.
    cb.onGoToCreateConnectorAccount = [weak, window](QString url, QString buttonId,
                                                     std::vector<ButtonFieldDeclaration> fields) {
        auto self = weak.lock();
        auto* n = window.navigator();
        if (!self || !n || !n->currentPage()) return;
        const OpenedVaultServices services = self->_openedVaultServices();
        window.push(makeCreateConnectorAccountScreen(services.environment, window, services.elementServices.urlLauncher,
                                                     std::move(url), std::move(buttonId), std::move(fields),
                                                     openedVaultFormServices(services).backToVaultScreen));
    };
    cb.onConnectError = [window](QString detail) {
        window.toasts().error(qtTrId("connector_account_connect_error").arg(detail));
    };
    cb.onLinkStoryError = [window](StoryFailure failure) {
        if (failure) window.toasts().error(errorText(failure.get()));
        window.toasts().error(genericErrorText());
    };
    return cb;
}

// Makes the root list of vaults. The raw pointers handed over point into the environment; they
// stay valid because callbacks in the same dependencies hold self, whose options own it.
Page* ProgramPages::vaultListScreen() {
    auto self = shared_from_this();
    auto* env = _options.environment.get();
    // The page is made last, yet isShown has to know it, so the callback shares this holder and
    // the page is put in afterwards. QPointer turns null when the page is deleted.
    auto screen = std::make_shared<QPointer<Page>>();
    const WindowServices window = _options.window;
    VaultListViewModel::Dependencies deps;
    deps.vaultList = env->vaultListOrchestrator.get();
    deps.initialProVaultIndexNotifier = &env->roots->initialProVaultIndexNotifier;
    deps.selectVaultToUnlock = [self](VaultPublicDescription vault, std::function<void()> onSuccess) {
        return selectVaultToUnlock(self->_stories.storyOnSelectVaultForUnlock(), self->unlockScreens(),
                                   std::move(vault), std::move(onSuccess));
    };
    deps.storyDeleteLockedVault = _stories.storyDeleteLockedVault();
    // The port takes title then message, the dialog message then title. Both have the same type,
    // so the compiler would not notice a swap.
    deps.confirmDeletion = [window](TextFn title, TextFn message) -> QCoro::Task<bool> {
        auto* n = window.navigator();
        if (!n) co_return false;
        auto answer = showDeletionConfirmationDialog(n->dialogs(), std::move(message), std::move(title));
        co_return co_await std::move(answer);
    };
    deps.errorToast = [window](QString text) { window.toasts().error(text); };
    // False until the holder is filled, which includes the page's own constructor, and false again
    // once the page is deleted or the window is gone.
    deps.isShown = [screen, window] {
        auto* n = window.navigator();
        return *screen && n && n->isCurrent(*screen);
    };
    deps.openVaultScreen = [self](VaultScreenOptions options) { self->openVaultScreen(options); };
    deps.openCreateVault = [self, window] { window.push(self->createVaultScreen()); };
    deps.openSettings = _options.otherPages.openSettings;
    deps.showBrowserExtensionSetups = _options.otherPages.showBrowserExtensionSetups;
    // Queued on the application, so the work runs in a later turn of the event loop and is not
    // cancelled when the page goes.
    deps.afterFrame = [](std::function<void()> work) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    };
    // Made where the navigator shows its pages, so that it joins them without being moved.
    Navigator* navigator = window.navigator();
    auto* page = new VaultListScreen(std::move(deps), env->appVersion, navigator ? navigator->pageArea() : nullptr);
    *screen = page;
    return page;
}

// Offers the kinds of vault to create. The next page is made when its button is used, so each
// visit gets a new one.
Page* ProgramPages::createVaultScreen() {
    auto self = shared_from_this();
    const WindowServices window = _options.window;
    CreateVaultViewModel::Dependencies deps;
    deps.openCreatePersoVault = [self, window] { window.push(self->createPersoVaultScreen()); };
    const auto& setup = _options.setupPages;
    deps.storyCreateProVaultWithPreconfig = setup.storyCreateProVaultWithPreconfig;
    // Set only when the build has the page; left empty otherwise, so that the view model can tell.
    // The factory is copied into the callback and does not depend on the options afterwards.
    if (auto make = setup.createProVault) deps.openCreateProVault = [window, make] { window.push(make()); };
    if (auto make = setup.proVaultEmailSetup)
        deps.openProVaultEmailSetup = [window, make](ProVaultConfig config, QString url) {
            window.push(make(std::move(config), std::move(url)));
        };
    deps.popToRoot = [window] { window.popToRoot(); };
    deps.errorToast = [window](QString text) { window.toasts().error(text); };
    return new CreateVaultScreen(std::move(deps));
}

// Creating a new vault is always offered; pairing and recovery only when setupPages has a factory
// for them.
Page* ProgramPages::createPersoVaultScreen() {
    auto self = shared_from_this();
    const WindowServices window = _options.window;
    CreatePersoVaultViewModel::Dependencies deps;
    deps.openVirgin = [self, window] { window.push(self->createVirginVaultScreen()); };
    if (auto make = _options.setupPages.pairing) deps.openPairing = [window, make] { window.push(make()); };
    if (auto make = _options.setupPages.recover) deps.openRecover = [window, make] { window.push(make()); };
    deps.back = [window] { window.pop(); };
    return new CreatePersoVaultScreen(std::move(deps));
}

// Makes the form for a brand-new personal vault. Returning to the root and opening the vault are
// separate ports, and the view model decides when each is called.
Page* ProgramPages::createVirginVaultScreen() {
    auto self = shared_from_this();
    const WindowServices window = _options.window;
    CreateVirginVaultViewModel::Dependencies deps;
    // Holds the environment itself, so the name can be checked against the current list for as
    // long as the form lives.
    deps.isVaultNameTaken = [env = _options.environment](const QString& name) {
        return env->vaultListOrchestrator->isVaultNameTaken(name);
    };
    deps.storyCreatePersoVault = _stories.storyCreatePersoVault();
    deps.errorToast = [window](QString text) { window.toasts().error(text); };
    deps.successToast = [window](QString text) { window.toasts().success(text); };
    deps.popToRoot = [window] { window.popToRoot(); };
    deps.openVaultScreen = [self](VaultScreenOptions options) { self->openVaultScreen(options); };
    deps.openTermsOfUse = [window] {
        // openTOS takes a reference, so it can be called only when there is a navigator.
        if (auto* n = window.navigator()) openTOS(*n);
    };
    deps.back = [window] { window.pop(); };
    return new CreateVirginVaultScreen(std::move(deps));
}

// Returns the concrete type, not Page, because callers hand it to pushForResult, which awaits the
// password chosen on it.
CreateMasterPasswordScreen* ProgramPages::createMasterPasswordScreen(QString title, bool requireSpecialCharacters) {
    CreateMasterPasswordViewModel::Dependencies deps;
    deps.title = std::move(title);
    deps.requireSpecialCharacters = requireSpecialCharacters;
    deps.draw = _options.draw;
    // Completes the dependencies with the texts of the current language, so it has to run before
    // they are moved into the screen.
    CreateMasterPasswordScreen::applyLanguage(deps);
    return new CreateMasterPasswordScreen(std::move(deps), _options.timers);
}

// Makes the page but does not show it. The page reports through onChoice, with the index and
// whether the vault is pro, or through onCancel; if it is destroyed without either, the caller has
// to notice by itself, as chooseVault does.
ChooseVaultToUnlock* ProgramPages::chooseVaultToUnlock(QString message, bool personalVaultsOnly,
                                                       std::function<void(std::int64_t, bool)> onChoice,
                                                       std::function<void()> onCancel) {
    auto self = shared_from_this();
    auto env = _options.environment;
    const WindowServices window = _options.window;
    ChooseVaultToUnlockViewModel::Dependencies deps;
    deps.vaultList = env->vaultListOrchestrator.get();
    deps.personalVaultsOnly = personalVaultsOnly;
    // Read at the time of the call, so it gives the vault open then and not the one open when the
    // page was made.
    deps.currentVault = [env] { return env->roots->currentVault.value(); };
    deps.lockAll = [self] { return self->_stories.lockAll(); };
    // The same unlock path as in the vault list, so a vault chosen for a link goes through the
    // same password prompts and follow-up pages.
    deps.selectVaultToUnlock = [self](VaultPublicDescription vault, std::function<void()> onSuccess) {
        return selectVaultToUnlock(self->_stories.storyOnSelectVaultForUnlock(), self->unlockScreens(),
                                   std::move(vault), std::move(onSuccess));
    };
    deps.popToRoot = [window] { window.popToRoot(); };
    deps.afterFrame = [](std::function<void()> work) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    };
    deps.openVaultScreen = [self](VaultScreenOptions options) { self->openVaultScreen(options); };
    deps.onChoice = std::move(onChoice);
    deps.onCancel = std::move(onCancel);
    return new ChooseVaultToUnlock(std::move(message), std::move(deps));
}

}  // namespace kelvaro
