/*
 * Runs the creation or edition story for the values of a valid form and turns its callbacks into
 * toasts and navigation. The presence of an account id, fixed at construction, picks the story.
 * Submitting is switched off before the story starts and switched on again only by its error
 * callback.
 */
#include "gui/pages/account_form/internet_account_screen_view_model.h"

#include "foundation/async.h"

#include <QPointer>

namespace kelvaro {

InternetAccountScreenViewModel::InternetAccountScreenViewModel(Dependencies dependencies,
                                                               std::optional<QString> accountId, QObject* parent)
    : QObject(parent), _dependencies(std::move(dependencies)), _accountId(std::move(accountId)) {}

void InternetAccountScreenViewModel::_setSubmitEnabled(bool enabled) {
    if (enabled == _submitEnabled) return;
    _submitEnabled = enabled;
    emit changed();
}

void InternetAccountScreenViewModel::submit(NewInternetAccount values) {
    if (!_submitEnabled) return;
    // Must precede the story: a QCoro task starts running at once, so an early failure could call
    // onError before detach() returns, and its re-enabling has to come last.
    _setSubmitEnabled(false);
    // The reactions may come after the page has gone (an edition closes it before it syncs):
    // they hold the toasts and the way back by value and the page only weakly.
    QPointer<InternetAccountScreenViewModel> self(this);
    const auto success = _dependencies.successToast;
    const auto error = _dependencies.errorToast;
    const auto back = _dependencies.backToVaultScreen;
    // The toast is shown even when the page is gone; only the re-enabling needs the page.
    auto onError = [self, error] {
        if (error) error(qtTrId("error_generic"));
        if (self) self->_setSubmitEnabled(true);
    };
    if (!_accountId) {
        AddElementCallbacks cb;
        cb.onError = onError;
        cb.onSuccess = [success, back] {
            if (success) success(qtTrId("account_form_created"));
            if (back) back();
        };
        if (_dependencies.storyAddInternetAccount)
            detach(_dependencies.storyAddInternetAccount(std::move(values), std::move(cb)),
                   QStringLiteral("storyAddInternetAccount"));
        return;
    }
    // The folder is not copied over: an edition changes the account's values, not its place.
    InternetAccountValues edited;
    edited.name = values.name;
    edited.login = values.login;
    edited.password = values.password;
    edited.note = values.note;
    edited.totp = values.totp;
    edited.urls = values.urls;
    EditElementCallbacks cb;
    cb.onError = onError;
    // The way back is taken when the edits are queued and the toast waits for success, unlike a
    // creation, which does both on success.
    cb.onEditsQueued = [back] {
        if (back) back();
    };
    // A save that changed nothing ends without a toast.
    cb.onSuccess = [success](bool hasChange) {
        if (hasChange && success) success(qtTrId("account_form_edited"));
    };
    if (_dependencies.storyEditInternetAccount)
        detach(_dependencies.storyEditInternetAccount(*_accountId, std::move(edited), std::move(cb)),
               QStringLiteral("storyEditInternetAccount"));
}

}  // namespace kelvaro
