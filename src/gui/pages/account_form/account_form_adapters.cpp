/*
 * Connects the account form and its page to the rest of the program by filling one structure of
 * callbacks. The callbacks hold copies of the services, so they can run long after the function
 * has returned, and they read lists, language and dialogs at the time of the call. Reads go to the
 * environment's states, saving goes to the story functions, and questions to the user go through a
 * dialog host looked up when needed. The small coroutines above cover the case where there is no
 * host.
 */
#include "gui/pages/account_form/account_form_adapters.h"

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/business_to_ui_model/websites/website_list_state.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/navigator.h"
#include "gui/l10n/localization.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/generator/password_generator.h"

namespace kelvaro {

namespace {

// A host function given in the services decides, even when it returns null; the window's navigator
// is asked only without one. Callers must expect null.
DialogHost* dialogHost(const AccountFormServices& services) {
    if (services.dialogs) return services.dialogs();
    auto* navigator = services.window.navigator();
    return navigator ? &navigator->dialogs() : nullptr;
}

// Takes the dependencies by value, so they live in the coroutine's own frame while the sheet is
// open. Without a host the result is empty, as no password can be chosen.
QCoro::Task<std::optional<QString>> openGenerator(DialogHost* host, PasswordGeneratorViewModel::Dependencies deps) {
    if (!host) co_return std::nullopt;
    auto sheet = showPasswordGeneratorBottomSheet(*host, std::move(deps));
    co_return co_await std::move(sheet);
}

// Without a dialog to ask in, the answer is false: a missing host does not count as consent.
QCoro::Task<bool> confirmTotpDeletion(DialogHost* host) {
    if (!host) co_return false;
    auto answer = showDeletionConfirmationDialog(
        *host, [] { return qtTrId("account_form_totp_deletion_text"); },
        TextFn([] { return qtTrId("account_form_totp_deletion_title"); }));
    co_return co_await std::move(answer);
}

void closeAccountPages(const WindowServices& window) {
    auto* navigator = window.navigator();
    if (!navigator) return;
    // The form pages sit right above the vault screen that opened them.
    navigator->removePagesOfType<InternetAccountScreen>();
}

}  // namespace

InternetAccountScreenDependencies internetAccountScreenDependencies(const AccountFormServices& services) {
    const auto env = services.environment;
    InternetAccountScreenDependencies deps;

    auto& form = deps.form;
    form.websites = [env] {
        // A list that is not set reads as an empty one, so the form gets a vector in both cases.
        const WebsiteList list = env->websiteListState->websiteListState.value();
        return list ? *list : std::vector<WebsiteConfig>{};
    };
    form.followWebsites = [env](std::function<void()> onChange) {
        return env->websiteListState->websiteListState.subscribe(std::move(onChange));
    };
    form.loginSuggestions = [env](const QString& typed) {
        return env->vaultListStates->useLoginSuggestions(typed, nullptr);
    };
    form.openGenerator = [services] {
        PasswordGeneratorViewModel::Dependencies generator;
        // Read when the generator opens, so a language change since the form was built is taken
        // into account.
        generator.locale = localeName(currentLanguage());
        generator.draw = services.draw;
        generator.copySensitive = [env = services.environment, clipboard = services.clipboard](QString text,
                                                                                               PlainCallbacks cb) {
            return storyCopyToClipboard(env, clipboard, std::move(text), true, std::move(cb));
        };
        // The toasts are copied at each opening; the copy drops its messages once the overlay has
        // gone.
        generator.infoToast = [toasts = services.window.toasts()](QString text) { toasts.info(text); };
        generator.errorToast = [toasts = services.window.toasts()](QString text) { toasts.error(text); };
        return openGenerator(dialogHost(services), std::move(generator));
    };
    form.confirmTotpDeletion = [services] { return confirmTotpDeletion(dialogHost(services)); };
    form.openTotpSetup = services.openTotpSetup;
    form.folderName = [env](const QString& folderId) {
        // Rows without an element are skipped. An id found in no row gives the root folder's name
        // when it is the root id, else an empty string; a row carrying the root id would win over
        // that name.
        for (const auto& row : env->folderTreeStates->flatFolderListState.value())
            if (row.element && row.element->id == folderId) return row.element->name;
        return folderId == kRootFolderIdText ? rootFolderName() : QString();
    };

    auto& page = deps.page;
    page.storyAddInternetAccount = [env](NewInternetAccount values, AddElementCallbacks cb) {
        return storyAddInternetAccount(env, std::move(values), std::move(cb));
    };
    page.storyEditInternetAccount = [env](QString id, InternetAccountValues values, EditElementCallbacks cb) {
        return storyEditInternetAccount(env, std::move(id), std::move(values), std::move(cb));
    };
    // Asks the window for its toasts at each message instead of keeping those from when the page
    // was built.
    page.successToast = [window = services.window](QString text) { window.toasts().success(text); };
    page.errorToast = [window = services.window](QString text) { window.toasts().error(text); };
    // Chosen once, here: the caller's way back if there is one, else removal of the form pages
    // from the navigator.
    page.backToVaultScreen = services.backToVaultScreen ? services.backToVaultScreen
                                                        : [window = services.window] { closeAccountPages(window); };

    deps.folderPicker = services.folderPicker;
    // A single row does not count as having folders: one row gives false, two give true.
    deps.hasFolders = [env] { return env->folderTreeStates->flatFolderListState.value().size() > 1; };
    deps.account = [env](const QString& id) { return env->vaultListStates->useInternetAccount(id, nullptr).account; };
    return deps;
}

}  // namespace kelvaro
