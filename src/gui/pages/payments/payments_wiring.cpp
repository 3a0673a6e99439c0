/*
 * Connects the payments tab and its screens to the app's services. Two functions fill dependency
 * structs with lambdas that call the stories and the toasts, and makePaymentsView builds on both
 * and adds the navigation. The view model reads observables of the environment through raw
 * pointers, so the environment has to outlive the view; captured shared pointers see to that.
 * Window services are captured by value and asked for their toasts or navigator at the time of the
 * call.
 */
#include "gui/pages/payments/payments_wiring.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/navigator.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/payments/payment_screens.h"
#include "gui/pages/payments/payments_view.h"

namespace kelvaro {

PaymentScreenDependencies paymentScreenDependencies(const PaymentsServices& services) {
    const auto env = services.environment;
    const WindowServices window = services.window;
    // The two lookups by id hold the environment weakly and return null once it is gone, while the
    // story lambdas share ownership of it.
    std::weak_ptr<DeviceEnvironment> weak = env;
    PaymentScreenDependencies d;
    d.storyAddCreditCard = [env](CreditCardValues values, AddElementCallbacks cb) {
        return storyAddCreditCard(env, std::move(values), std::move(cb));
    };
    d.storyEditCreditCard = [env](QString id, CreditCardValues values, EditElementCallbacks cb) {
        return storyEditCreditCard(env, std::move(id), std::move(values), std::move(cb));
    };
    d.storyAddIban = [env](IbanValues values, AddElementCallbacks cb) {
        return storyAddIban(env, std::move(values), std::move(cb));
    };
    d.storyEditIban = [env](QString id, IbanValues values, EditElementCallbacks cb) {
        return storyEditIban(env, std::move(id), std::move(values), std::move(cb));
    };
    d.creditCard = [weak](const QString& id) -> std::shared_ptr<const CreditCardState> {
        auto e = weak.lock();
        return e ? e->vaultListStates->useCreditCard(id, nullptr) : nullptr;
    };
    d.iban = [weak](const QString& id) -> std::shared_ptr<const IbanState> {
        auto e = weak.lock();
        return e ? e->vaultListStates->useIban(id, nullptr) : nullptr;
    };
    d.clock = env->clock;
    d.successToast = [window](QString text) { window.toasts().success(text); };
    d.errorToast = [window](QString text) { window.toasts().error(text); };
    d.backToVaultScreen = services.backToVaultScreen;
    return d;
}

PaymentTileDependencies paymentTileDependencies(const PaymentsServices& services) {
    const WindowServices window = services.window;
    PaymentTileDependencies d;
    // The lambda holds copies, since it runs after this function has returned, when the services
    // reference may no longer be valid.
    d.copy = [env = services.environment, elementServices = services.elementServices](
                 std::optional<QString> text, bool isSensitive, PlainCallbacks cb) {
        return storyCopyToClipboard(env, elementServices, std::move(text), isSensitive, std::move(cb));
    };
    d.infoToast = [window](QString text) { window.toasts().info(text); };
    d.errorToast = [window](QString text) { window.toasts().error(text); };
    return d;
}

PaymentsView* makePaymentsView(const PaymentsServices& services, QWidget* parent) {
    const auto env = services.environment;
    const WindowServices window = services.window;
    // A raw pointer, also captured by setSearch: it is valid only while env lives, which the
    // handler on destroyed at the end ensures by holding env until the view is gone.
    FolderTreeStates* trees = env->folderTreeStates.get();
    // Copied into each push lambda below, so every screen opened later gets its own set of
    // callbacks.
    const PaymentScreenDependencies pages = paymentScreenDependencies(services);
    PaymentsViewModel::Dependencies vm;
    vm.filtered = &trees->filteredPaymentListState;
    vm.search = &trees->paymentSearchQueryState;
    vm.currentVault = &env->roots->currentVault;
    vm.setSearch = [trees](const QString& text) { trees->storySetPaymentSearchQuery(text); };
    vm.storyDeletePaymentSecret = [env](PaymentPtr element, DeletePaymentSecretCallbacks cb) {
        return storyDeletePaymentSecret(env, std::move(element), std::move(cb));
    };
    vm.confirmDeletion = [window]() -> QCoro::Task<bool> {
        // The navigator is looked up on each call; without one there is nowhere to ask, and the
        // answer is no.
        auto* navigator = window.navigator();
        if (!navigator) co_return false;
        auto ask =
            showDeletionConfirmationDialog(navigator->dialogs(), [] { return qtTrId("payment_delete_confirm"); });
        co_return co_await std::move(ask);
    };
    // No screen is built until the action runs, and each call makes a new one.
    vm.pushCreditCardCreation = [pages, window] { window.push(new CreditCardCreationScreen(pages)); };
    vm.pushIbanCreation = [pages, window] { window.push(new IbanCreationScreen(pages)); };
    vm.pushCreditCardEdition = [pages, window](QString id) {
        window.push(new CreditCardEditionScreen(pages, std::move(id)));
    };
    vm.pushIbanEdition = [pages, window](QString id) { window.push(new IbanEditionScreen(pages, std::move(id))); };
    vm.successToast = [window](QString text) { window.toasts().success(text); };
    vm.errorToast = [window](QString text) { window.toasts().error(text); };
    // Made once and captured by the factory below, which passes a copy to the body of each
    // expanded tile.
    const PaymentTileDependencies tile = paymentTileDependencies(services);
    // The timers go through to the footer, which keeps its own default when they are null.
    auto* view = new PaymentsView(
        std::move(vm), [tile](PaymentPtr element) -> QWidget* { return paymentTileContent(element, tile); }, parent,
        services.timers);
    // What the view reads lives as long as the view.
    QObject::connect(view, &QObject::destroyed, [env] {});
    return view;
}

}  // namespace kelvaro
