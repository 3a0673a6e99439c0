/*
 * Takes a form from "Save" to the end of the story that stores it. A form's submit() validates its
 * texts and, when no message results, calls onValid; the page's submit method then clears its
 * submit flag, turns the texts into values and starts the add story when it has no id, the edit
 * story when it has one. The stories are detached, so their outcome comes back through the
 * callbacks built here. An error sets the flag again for another try; a success leaves it cleared
 * and goes back to the vault screen.
 */
#include "gui/pages/payments/payment_screen_view_models.h"

#include "foundation/async.h"
#include "gui/l10n/exception_translations.h"

#include <QPointer>

#include <stdexcept>

namespace kelvaro {

CreditCardFormViewModel::CreditCardFormViewModel(CreditCardFormTexts initial,
                                                 std::function<void(CreditCardFormTexts)> onValid, QObject* parent)
    : QObject(parent), _texts(std::move(initial)), _onValid(std::move(onValid)) {}

void CreditCardFormViewModel::setEnabled(bool enabled) {
    // An unchanged value emits nothing, so a listener that answers changed() by setting the same
    // state again cannot start a loop.
    if (enabled == _enabled) return;
    _enabled = enabled;
    emit changed();
}

void CreditCardFormViewModel::submit() {
    if (!_enabled) return;
    // The messages are replaced as a whole, so those of an earlier attempt vanish. changed() goes
    // out before _onValid, so the form shows the new messages before the page starts anything.
    _errors = validateCreditCardForm(_texts);
    emit changed();
    if (!_errors.any() && _onValid) _onValid(_texts);
}

IbanFormViewModel::IbanFormViewModel(IbanFormTexts initial, std::function<void(IbanFormTexts)> onValid, QObject* parent)
    : QObject(parent), _texts(std::move(initial)), _onValid(std::move(onValid)) {}

void IbanFormViewModel::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    emit changed();
}

void IbanFormViewModel::submit() {
    if (!_enabled) return;
    // Same order as the card form: store the messages, announce them, and only then hand over a
    // copy of the texts.
    _errors = validateIbanForm(_texts);
    emit changed();
    if (!_errors.any() && _onValid) _onValid(_texts);
}

PaymentScreenViewModel::PaymentScreenViewModel(PaymentScreenDependencies dependencies, PaymentKind kind,
                                               std::optional<QString> id, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)), _kind(kind), _id(std::move(id)) {
    // A card read without the device's clock would take the computer's date: a wiring fault.
    if (_kind == PaymentKind::creditCard && !_d.clock)
        throw std::invalid_argument("a credit card page needs the device's clock");
}

void PaymentScreenViewModel::_setSubmitEnabled(bool enabled) {
    if (enabled == _submitEnabled) return;
    _submitEnabled = enabled;
    emit changed();
}

// The reactions may come after the page has gone: they hold the toasts and the way back by
// value and the page only weakly.
AddElementCallbacks PaymentScreenViewModel::_addCallbacks(QString createdText) {
    QPointer<PaymentScreenViewModel> self(this);
    AddElementCallbacks cb;
    cb.onError = [self, error = _d.errorToast] {
        if (error) error(genericErrorText());
        // Only this path enables "Save" again: the user is still on the page and can retry.
        if (self) self->_setSubmitEnabled(true);
    };
    cb.onSuccess = [success = _d.successToast, back = _d.backToVaultScreen, createdText] {
        if (success) success(createdText);
        if (back) back();
    };
    return cb;
}

EditElementCallbacks PaymentScreenViewModel::_editCallbacks(QString savedText) {
    QPointer<PaymentScreenViewModel> self(this);
    EditElementCallbacks cb;
    cb.onError = [self, error = _d.errorToast] {
        if (error) error(genericErrorText());
        if (self) self->_setSubmitEnabled(true);
    };
    cb.onSuccess = [success = _d.successToast, back = _d.backToVaultScreen, savedText](bool hasChange) {
        // An edition that changed nothing shows no toast but still leaves the page.
        if (hasChange && success) success(savedText);
        if (back) back();
    };
    return cb;
}

void PaymentScreenViewModel::submitCreditCard(CreditCardFormTexts texts) {
    if (!_submitEnabled || _kind != PaymentKind::creditCard) return;
    // Cleared before the story starts: a second submit now stops at the check above, and a story
    // that reports an error before it returns can still set the flag again. Cleared afterwards, it
    // would undo that.
    _setSubmitEnabled(false);
    // The kind check above guarantees a clock here, since the constructor throws for a card page
    // without one.
    CreditCardValues values = creditCardValues(texts, _d.clock->now());
    const QString saved = qtTrId("payment_card_saved");
    if (!_id) {
        if (_d.storyAddCreditCard)
            detach(_d.storyAddCreditCard(std::move(values), _addCallbacks(saved)),
                   QStringLiteral("storyAddCreditCard"));
        return;
    }
    if (_d.storyEditCreditCard)
        detach(_d.storyEditCreditCard(*_id, std::move(values), _editCallbacks(saved)),
               QStringLiteral("storyEditCreditCard"));
}

void PaymentScreenViewModel::submitIban(IbanFormTexts texts) {
    if (!_submitEnabled || _kind != PaymentKind::iban) return;
    _setSubmitEnabled(false);
    IbanValues values = ibanValues(texts);
    // An edition passes the id on to its story; a creation has none to pass.
    if (!_id) {
        if (_d.storyAddIban)
            detach(_d.storyAddIban(std::move(values), _addCallbacks(qtTrId("payment_iban_created"))),
                   QStringLiteral("storyAddIban"));
        return;
    }
    if (_d.storyEditIban)
        detach(_d.storyEditIban(*_id, std::move(values), _editCallbacks(qtTrId("payment_iban_saved"))),
               QStringLiteral("storyEditIban"));
}

}  // namespace kelvaro
