/*
 * Decides once, at construction, whether the code may be read, and checks that answer again before
 * each copy or note display.
 */
#include "gui/pages/secure_code/secure_code_tile_view_model.h"

namespace kelvaro {

SecureCodeTileViewModel::SecureCodeTileViewModel(std::shared_ptr<const SecureCodeState> code,
                                                 SecureCodeTileDependencies dependencies, QObject* parent)
    : QObject(parent), _code(std::move(code)), _d(std::move(dependencies)) {
    // Without a way to ask, nothing secret is shown.
    _readable = _d.accessLevel && seesSecrets(_d.accessLevel(_code->id));
}

QCoro::Task<void> SecureCodeTileViewModel::onCopy() {
    if (!_readable || !_d.copy) co_return;
    PlainCallbacks callbacks;
    // The callbacks own copies of the toasts rather than this, so they still work if the view
    // model goes while the copy runs.
    callbacks.onSuccess = [toast = _d.infoToast] {
        if (toast) toast(qtTrId("clipboard_button_copied").arg(qtTrId("secure_code_code")));
    };
    callbacks.onError = [toast = _d.errorToast] {
        if (toast) toast(qtTrId("clipboard_button_failed"));
    };
    auto story = _d.copy(_code->code, true, std::move(callbacks));
    co_await std::move(story);
}

void SecureCodeTileViewModel::onShowNote() {
    // hasNote also guarantees that the optional dereferenced here holds a value.
    if (_readable && hasNote() && _d.showNote) _d.showNote(*_code->note);
}

}  // namespace kelvaro
