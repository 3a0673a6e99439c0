/*
 * Folds three observables (the filtered list, the search text and the current vault) into one
 * state for the payments tab and emits changed when that state differs. A search is only passed
 * on; the state follows when the observables change. The expanded id belongs to this class: it is
 * carried over from one list state to the next and dropped when the list gives way to another
 * body. Menu actions are dispatched by the element's kind, and missing callbacks are skipped.
 */
#include "gui/pages/payments/payments_view_model.h"

#include "gui/l10n/exception_translations.h"

#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace kelvaro {

PaymentsViewModel::PaymentsViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {
    if (!_d.filtered || !_d.search || !_d.currentVault)
        throw std::invalid_argument("PaymentsViewModel needs the payment list, the search and the current vault");
    _subscriptions.push_back(_d.filtered->subscribe([this] { _recompute(); }));
    _subscriptions.push_back(_d.search->subscribe([this] { _recompute(); }));
    _subscriptions.push_back(_d.currentVault->subscribe([this] { _recompute(); }));
    _recompute();
}

void PaymentsViewModel::_recompute() {
    PaymentsViewState next;
    const auto& vault = _d.currentVault->value();
    next.showSafetyHint = vault.has_value() && !vault->isPro;
    next.rows = _d.filtered->value();
    next.search = _d.search->value();
    next.clearVisible = !next.search.isEmpty();
    // With no rows, the search tells the two cases apart: "visa" gives noMatch, an empty search
    // gives empty.
    if (next.rows.empty())
        next.body = next.search.isEmpty() ? PaymentsBody::empty : PaymentsBody::noMatch;
    else
        next.body = PaymentsBody::list;
    // The open tile stays open while its element is listed; the memory goes with the list.
    if (next.body == PaymentsBody::list && _state.body == PaymentsBody::list) next.expandedId = _state.expandedId;
    // Rows are compared by pointer, so a list with a new object for the same payment counts as a
    // change.
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

void PaymentsViewModel::onTileTapped(const QString& id) {
    // A second tap on the open tile closes it; a tap on another replaces the id, so at most one is
    // open.
    if (_state.expandedId == id)
        _state.expandedId.reset();
    else
        _state.expandedId = id;
    emit changed();
}

void PaymentsViewModel::onSearch(const QString& text) {
    if (_d.setSearch) _d.setSearch(text);
}

void PaymentsViewModel::onClear() {
    if (_d.setSearch) _d.setSearch(QString());
}

void PaymentsViewModel::onAddCreditCard() {
    // The menu closes first, so that it is not left open behind the creation screen.
    _addMenuOpen.setValue(false);
    if (_d.pushCreditCardCreation) _d.pushCreditCardCreation();
}

void PaymentsViewModel::onAddIban() {
    _addMenuOpen.setValue(false);
    if (_d.pushIbanCreation) _d.pushIbanCreation();
}

QCoro::Task<void> PaymentsViewModel::runAction(PaymentAction action, PaymentPtr element) {
    if (!element) co_return;
    // Read once, before the deletion below moves the element away; whatever is not a card is
    // handled as an IBAN.
    const bool isCard = element->kind() == PaymentKind::creditCard;
    switch (action) {
        case PaymentAction::edit:
            if (isCard && _d.pushCreditCardEdition) _d.pushCreditCardEdition(element->id);
            if (!isCard && _d.pushIbanEdition) _d.pushIbanEdition(element->id);
            co_return;
        case PaymentAction::delete_: {
            if (!_d.storyDeletePaymentSecret) co_return;
            DeletePaymentSecretCallbacks cb;
            // Without a confirmation callback the answer is no, so a missing dialog does not count
            // as consent.
            cb.confirm = [confirm = _d.confirmDeletion]() -> QCoro::Task<bool> {
                if (!confirm) co_return false;
                auto ask = confirm();
                co_return co_await std::move(ask);
            };
            const QString done = isCard ? qtTrId("payment_card_deleted") : qtTrId("payment_iban_deleted");
            cb.onSuccess = [toast = _d.successToast, done] {
                if (toast) toast(done);
            };
            cb.onError = [toast = _d.errorToast] {
                if (toast) toast(genericErrorText());
            };
            auto story = _d.storyDeletePaymentSecret(std::move(element), std::move(cb));
            co_await std::move(story);
            co_return;
        }
    }
}

}  // namespace kelvaro
