/*
 * Sorts the contacts into those who keep the master-password backup and those who could, and runs
 * the activation and deactivation stories on them. The state is computed from the observed contact
 * list at construction and again at each notification, and changed() goes out only when the result
 * differs. The two actions leave the state alone: they hand the story a deferred question for the
 * user and a pair of toast callbacks, and a new state comes only through the list.
 */
#include "gui/pages/contacts/forgotten_password_config_view_model.h"

#include "foundation/exceptions/exceptions.h"
#include "gui/l10n/exception_translations.h"

#include <stdexcept>

namespace kelvaro {

namespace {

// The parameters are taken by value because they live in the coroutine's frame, while a reference
// could dangle once the caller's lambda is gone. Without a picker the answer is none, as if nobody
// had been chosen.
QCoro::Task<std::optional<QString>> pickAmong(
    std::function<QCoro::Task<std::optional<QString>>(ContactList)> pickContact, ContactList candidates) {
    if (!pickContact) co_return std::nullopt;
    auto pick = pickContact(std::move(candidates));
    co_return co_await std::move(pick);
}

// A missing dialog counts as a refusal, so nothing is confirmed by default.
QCoro::Task<bool> confirmWith(std::function<QCoro::Task<bool>(QString)> confirm, QString name) {
    if (!confirm) co_return false;
    auto ask = confirm(std::move(name));
    co_return co_await std::move(ask);
}

ForgottenPasswordProcedureCallbacks callbacks(std::function<void(QString)> successToast,
                                              std::function<void(QString)> errorToast, QString success,
                                              QString failurePrefix) {
    ForgottenPasswordProcedureCallbacks cb;
    cb.onSuccess = [successToast, success] {
        if (successToast) successToast(success);
    };
    cb.onError = [errorToast, failurePrefix](StoryFailure failure) {
        if (errorToast) errorToast(failurePrefix + errorText(failure.get()));
    };
    return cb;
}

}  // namespace

// With Anna pending, Bea keeping the backup and Carl not, holders is Bea, candidates is Carl and
// the body is activated. Carl alone gives notActivated; Anna alone, or an empty list, gives
// cannotActivate.
ForgottenPasswordConfigState forgottenPasswordConfigState(const ContactList& contacts) {
    ForgottenPasswordConfigState state;
    bool anyConfirmed = false;
    for (const auto& contact : contacts) {
        if (!contact || contact->invitationPending) continue;
        anyConfirmed = true;
        (contact->hasMyMasterPasswordBackup ? state.holders : state.candidates).push_back(contact);
    }
    state.body = !anyConfirmed           ? ForgottenPasswordBody::cannotActivate
                 : state.holders.empty() ? ForgottenPasswordBody::notActivated
                                         : ForgottenPasswordBody::activated;
    return state;
}

ForgottenPasswordConfigViewModel::ForgottenPasswordConfigViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {
    if (!_d.contacts) throw std::invalid_argument("the forgotten-password block needs the contacts");
    _subscription = _d.contacts->subscribe([this] { _recompute(); });
    _state = forgottenPasswordConfigState(_d.contacts->value());
}

void ForgottenPasswordConfigViewModel::_recompute() {
    auto next = forgottenPasswordConfigState(_d.contacts->value());
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

QCoro::Task<void> ForgottenPasswordConfigViewModel::activate() {
    if (!_d.activate) co_return;
    // The candidates are copied now, so a list change while the story runs does not alter what the
    // picker offers.
    auto pick = [pickContact = _d.pickContact, candidates = _state.candidates] {
        return pickAmong(pickContact, candidates);
    };
    auto run =
        _d.activate(std::move(pick), callbacks(_d.successToast, _d.errorToast, qtTrId("contacts_forgotten_activated"),
                                               qtTrId("contacts_forgotten_activation_failed")));
    co_await std::move(run);
}

QCoro::Task<void> ForgottenPasswordConfigViewModel::deactivate(ContactPtr holder) {
    // The name is copied into the question, which the story may ask later.
    if (!holder || !_d.deactivate) co_return;
    auto confirm = [confirmDeactivation = _d.confirmDeactivation, name = holder->name] {
        return confirmWith(confirmDeactivation, name);
    };
    auto run = _d.deactivate(holder->id, std::move(confirm),
                             callbacks(_d.successToast, _d.errorToast, qtTrId("contacts_forgotten_deactivated"),
                                       qtTrId("contacts_forgotten_deactivation_failed")));
    co_await std::move(run);
}

}  // namespace kelvaro
