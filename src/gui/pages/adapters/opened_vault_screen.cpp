/*
 * Assembles the screen of an opened vault by filling sets of callbacks and handing them to
 * makeVaultScreen(). The services given by the caller are first turned into form services, then
 * into the credential page's ports, and at last into the wiring of the screen's tabs. Little is
 * built at once: most callbacks create their page or widget when called. The list states are
 * shared by the selection bar, the selection port and the credentials tab, and many callbacks hold
 * the environment weakly and do nothing, or return null, once it is gone.
 */
#include "gui/pages/adapters/opened_vault_screen.h"

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/shared_vaults/shared_vault_stories.h"
#include "gui/frame/navigator.h"
#include "gui/pages/account_form/account_form_adapters.h"
#include "gui/pages/account_form/internet_account_screens.h"
#include "gui/pages/account_tile/account_tile_wiring.h"
#include "gui/pages/account_tile/internet_account_tile_content.h"
#include "gui/pages/connector_account/connector_account_screens.h"
#include "gui/pages/connector_account/connector_account_wiring.h"
#include "gui/pages/credentials/credentials_adapter.h"
#include "gui/pages/credentials/credentials_view.h"
#include "gui/pages/credentials/folder_picker.h"
#include "gui/pages/devices/devices_wiring.h"
#include "gui/pages/payments/payments_wiring.h"
#include "gui/pages/secure_code/secure_code_screens.h"
#include "gui/pages/secure_code/secure_code_wiring.h"
#include "gui/pages/selection/credential_selection_adapter.h"
#include "gui/pages/selection/credential_selection_app_bar.h"
#include "gui/pages/sharing/perso_shared_vault_infos_screen.h"
#include "gui/pages/sharing/pro_shared_vault_infos_screen.h"
#include "gui/pages/sharing/sharing_dialogs.h"
#include "gui/pages/vault/vault_screen_wiring.h"
#include "gui/pages/vault_list/vault_list_view_model.h"

#include <QPointer>

namespace kelvaro {

namespace {

// Shows the folder picker and passes on its answer; nullopt also comes back when the environment
// or the window's navigator is gone.
QCoro::Task<std::optional<FolderRowPtr>> pickFolder(std::weak_ptr<DeviceEnvironment> weak, WindowServices window) {
    // The strong pointer stays in the coroutine's frame until the dialog ends, which matters
    // because the picker is given a plain dereference of folderTreeStates.
    auto env = weak.lock();
    auto* navigator = window.navigator();
    if (!env || !navigator) co_return std::nullopt;
    auto pick = showFolderPicker(navigator->dialogs(), *env->folderTreeStates, {});
    co_return co_await std::move(pick);
}

VaultSelectionPort selectionPort(std::shared_ptr<CredentialListStates> states) {
    VaultSelectionPort port;
    // A raw pointer into states. The lambdas below capture states too, though they do not name it
    // in their bodies: that share is what keeps the pointer valid, so it must not be dropped as
    // unused.
    auto* selected = &states->selectedCredentials;
    // Selection mode is on as soon as the optional holds a value; what the selection contains is
    // not looked at.
    port.isActive = [states, selected] { return selected->valueNotifier.value().has_value(); };
    port.watch = [states, selected](std::function<void()> onChange) {
        return selected->valueNotifier.subscribe([onChange = std::move(onChange)] { onChange(); });
    };
    port.reset = [states, selected] { selected->reset(); };
    return port;
}

}  // namespace

// Gathers what the account forms need. The result also lends its folderPicker and
// backToVaultScreen to the secure code, connector and payment pages, so a change to either reaches
// them as well.
AccountFormServices openedVaultFormServices(const OpenedVaultServices& services) {
    std::weak_ptr<DeviceEnvironment> weak = services.environment;
    AccountFormServices form;
    form.environment = services.environment;
    form.window = services.window;
    form.timers = services.timers;
    form.clipboard = services.elementServices;
    form.draw = services.draw;
    form.openTotpSetup = services.openTotpSetup;
    form.folderPicker = [weak, window = services.window](QWidget* parent) -> FolderPickerField* {
        auto env = weak.lock();
        // The field starts from the folder list as it stands when the form is built, or from an
        // empty list if the environment is gone. The picker itself goes back to the environment
        // when it is opened.
        FolderRows folders = env ? env->folderTreeStates->flatFolderListState.value() : FolderRows{};
        return new FolderPickerFormField(
            std::move(folders), [weak, window] { return pickFolder(weak, window); }, parent);
    };
    form.backToVaultScreen = [window = services.window] { backToVaultScreen(window); };
    return form;
}

// Pops pages until a VaultScreen is on top. With a vault screen, an edition page and an accesses
// page stacked in that order, it pops two. If there is no vault screen in the stack it stops at
// the first page, and a pop() that returns false ends the loop, which would otherwise never
// finish.
void backToVaultScreen(const WindowServices& window) {
    auto* navigator = window.navigator();
    if (!navigator) return;
    // Every page above the vault screen that opened them (a link may have opened one).
    while (!dynamic_cast<VaultScreen*>(navigator->currentPage()) && navigator->pageCount() > 1 && navigator->pop()) {
    }
}

// Builds the screen in three stages whose order counts: shared states and form services, then the
// ports in pages, then the wiring that copies them. services is taken by value because one of its
// callbacks is moved out on the way.
VaultScreen* makeOpenedVaultScreen(OpenedVaultServices services, const VaultScreenOptions& options) {
    const auto env = services.environment;
    std::weak_ptr<DeviceEnvironment> weak = env;
    // One list state for the page and its credentials tab: folds and selection are the same.
    const auto listStates = makeCredentialListStates(env);
    // Held by shared_ptr because the tile callbacks that use it run long after this function has
    // returned.
    const auto shared = std::make_shared<SharedVaultStories>(SharedVaultStories::fromEnvironment(env));
    const AccountFormServices form = openedVaultFormServices(services);
    const WindowServices window = services.window;
    // Captures the window by value, as the pages are pushed after this function's locals are gone.
    const auto pushVaultPage = [window](Page* page) { window.push(page); };

    CredentialPagePorts pages;
    pages.pushInternetAccountCreation = [form, pushVaultPage] {
        // The dependencies are made anew for each push, unlike those of the secure code and
        // connector pages, which are made once below and copied.
        pushVaultPage(new InternetAccountCreationScreen(internetAccountScreenDependencies(form)));
    };
    pages.pushImportCredentials = services.openImport;
    pages.selectionMode = true;
    // The accesses page of the current vault's kind.
    pages.accessesOffered = [weak] {
        auto env = weak.lock();
        // Needs both a living environment and a current vault; asked at each call, so the answer
        // follows the vault in use.
        return env && env->roots->currentVault.value().has_value();
    };
    pages.openAccesses = [weak, window, pushVaultPage, timers = services.timers](QString elementId,
                                                                                 std::optional<QString> elementName) {
        auto env = weak.lock();
        // A lost environment and the lack of a current vault both end as nullopt, so the single
        // test below covers them. The kind is read at the time of the call, not when the screen
        // was built.
        const auto vault = env ? env->roots->currentVault.value() : std::nullopt;
        if (!vault) return;
        if (vault->isPro)
            pushVaultPage(
                makeProSharedVaultInfosScreen(env, window, std::move(elementId), std::move(elementName), timers));
        else
            pushVaultPage(makePersoSharedVaultInfosScreen(env, window, std::move(elementId), std::move(elementName)));
    };
    const SecureCodeScreenDependencies codes = secureCodeScreenDependencies(env, window, form.backToVaultScreen);
    pages.pushSecureCodeCreation = [codes, pushVaultPage, picker = form.folderPicker] {
        pushVaultPage(new SecureCodeCreationScreen(codes, picker));
    };
    const ConnectorPageDependencies connectors =
        connectorPageDependencies(env, window, services.elementServices.urlLauncher, form.backToVaultScreen);
    // Must agree with the switch in pushEdition: a kind added to the enum is reported as editable
    // here at once, but opens nothing until it has a case there.
    pages.hasEditionScreen = [](CredentialKind kind) { return kind != CredentialKind::folder; };
    pages.pushEdition = [form, codes, connectors, pushVaultPage](CredentialPtr element) {
        if (!element) return;
        switch (element->kind()) {
            case CredentialKind::internetAccount:
                // Here and for secure codes only the id is handed on, while the connector page
                // below receives the account's state itself.
                pushVaultPage(new InternetAccountEditionScreen(internetAccountScreenDependencies(form), element->id));
                return;
            case CredentialKind::secureCode:
                pushVaultPage(new SecureCodeEditionScreen(codes, element->id));
                return;
            case CredentialKind::connectorAccount:
                // The kind alone does not give the type the page needs; if the cast fails, nothing
                // is pushed.
                if (auto account = std::dynamic_pointer_cast<const ConnectorAccountState>(element))
                    pushVaultPage(new EditConnectorAccountScreen(std::move(account), connectors));
                return;
            case CredentialKind::folder:
                return;
        }
    };
    pages.connectorAccountContent = [weak, window, launcher = services.elementServices.urlLauncher](
                                        const CredentialElementState& element, QWidget* parent) -> QWidget* {
        auto env = weak.lock();
        if (!env) return nullptr;
        // Looks the account up by id in the list as it is now, since the element passed in carries
        // only the general credential state. An account no longer in the list gives null and so no
        // tile content.
        for (const auto& account : env->vaultListStates->connectorAccountListState.value())
            if (account->id == element.id) return makeConnectorAccountTile(env, window, launcher, account, parent);
        return nullptr;
    };
    pages.secureCodeContent = [weak, shared, window, elementServices = services.elementServices](
                                  const CredentialElementState& element, QWidget* parent) -> QWidget* {
        auto env = weak.lock();
        if (!env) return nullptr;
        auto code = env->vaultListStates->useSecureCode(element.id, nullptr);
        // No code under this id means no content, as in the other two content callbacks.
        if (!code) return nullptr;
        return new SecureCodeTileContent(
            std::move(code),
            secureCodeTileDependencies(env, window, elementServices,
                                       [shared](const QString& id) { return shared->useAccessLevel(id); }),
            parent);
    };
    pages.internetAccountContent = [weak, shared, window, elementServices = services.elementServices,
                                    timers = services.timers](const CredentialElementState& element,
                                                              QWidget* parent) -> QWidget* {
        auto env = weak.lock();
        if (!env) return nullptr;
        // The account with its strength, as the tile's advice needs it.
        auto account = env->vaultListStates->useInternetAccount(element.id, nullptr);
        if (!account) return nullptr;
        // The access level is not read here: the tile gets a function that asks the shared stories
        // for it by id.
        auto deps = accountTileDependencies(env, window, elementServices,
                                            [shared](const QString& id) { return shared->useAccessLevel(id); });
        // The one-time-code card runs on the device's clock; the tile's own delays on the page's timers.
        AccountTileWidgets widgets = accountTileWidgets(env);
        widgets.timers = timers;
        return new InternetAccountTileContent(std::move(account), std::move(deps), std::move(widgets), parent);
    };

    VaultScreenWiring wiring;
    wiring.environment = env;
    wiring.window = window;
    wiring.selection = selectionPort(listStates);
    wiring.initFoldedFolders = [listStates] { return listStates->foldedFolders.initForCurrentVault(); };
    // Moved, so services.definePassword must not be used below this line; the other services are
    // still copied from.
    wiring.definePassword = std::move(services.definePassword);
    wiring.showBiometrySuggestion = services.showBiometryOnboarding;
    wiring.suggestAppRatingIfNeeded = services.suggestAppRatingIfNeeded;
    wiring.widgets.showBrowserExtensionSetups = services.showBrowserExtensionSetups;
    wiring.widgets.openSettings = services.openVaultSettings;
    wiring.widgets.selectionAppBar = [env, window, listStates](QWidget* parent) -> QWidget* {
        return makeCredentialSelectionAppBar(env, window, listStates, parent);
    };
    // Copies pages as it stands here, so each port must be set above this line; one set later
    // would not reach the tab.
    wiring.widgets.credentials = [env, window, listStates, pages,
                                  timers = services.timers](QWidget* parent) -> QWidget* {
        // Options are built afresh for each call: they are moved into the view, while the captured
        // originals stay whole for another call.
        CredentialsViewOptions view;
        view.timers = timers;
        view.pages = pages;
        view.listStates = listStates;
        view.toasts = windowToasts(window);
        return makeCredentialsView(env, std::move(view), parent);
    };
    // A tab whose factory was not supplied leaves its callback in wiring.widgets unset; contacts
    // and devices follow the same rule.
    if (services.paymentsTab) {
        PaymentsServices payments;
        payments.environment = env;
        payments.window = window;
        payments.elementServices = services.elementServices;
        payments.timers = services.timers;
        // Reuses the form's function, so the payment pages return to the vault screen by the same
        // route as the account forms.
        payments.backToVaultScreen = form.backToVaultScreen;
        wiring.widgets.payment = [payments, tab = services.paymentsTab](QWidget* parent) -> QWidget* {
            return tab(payments, parent);
        };
    }
    if (services.contactsTab)
        wiring.widgets.contacts = [env, tab = services.contactsTab](QWidget* parent) { return tab(env, parent); };
    if (services.devicesTab) {
        // One set of services and one factory serve both device tabs; the flag passed to the
        // factory is false for the personal tab and true for the pro one.
        const DevicesServices devices{env, services.timers, window};
        wiring.widgets.persoDevices = [devices, tab = services.devicesTab](QWidget* parent) -> QWidget* {
            return tab(devices, false, parent);
        };
        wiring.widgets.proDevices = [devices, tab = services.devicesTab](QWidget* parent) -> QWidget* {
            return tab(devices, true, parent);
        };
    }
    auto* page = makeVaultScreen(std::move(wiring), options);
    return page;
}

}  // namespace kelvaro
