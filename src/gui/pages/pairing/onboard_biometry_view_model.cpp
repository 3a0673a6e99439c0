/*
 * Runs the biometry offer: keeps the user's pick and, on Continue, either closes the sheet or has
 * biometry set up and tells the outcome in a toast.
 */
#include "gui/pages/pairing/onboard_biometry_view_model.h"

#include <QPointer>

namespace kelvaro {

OnBoardBiometryViewModel::OnBoardBiometryViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {}

void OnBoardBiometryViewModel::choose(bool biometry) {
    // An unset choice differs from false, so a first pick of the password only is a change too.
    if (_choice == biometry) return;
    _choice = biometry;
    emit changed();
}

void OnBoardBiometryViewModel::onClosePressed() {
    if (_d.close) _d.close();
}

QCoro::Task<void> OnBoardBiometryViewModel::onContinuePressed() {
    // No pick at all and the password only end the same way: the sheet just closes.
    if (_choice != true || !_d.enableBiometryForCurrentVault) {
        onClosePressed();
        co_return;
    }
    // The sheet may go while the set-up runs: the outcome then shows nothing.
    const auto close = _d.close;
    // The callbacks hold these copies rather than this, so they can run after the model is gone.
    const auto isShown = _d.isShown;
    const auto ifShown = [close, isShown](std::function<void(QString)> toast, QString text) {
        if (isShown && !isShown()) return;
        if (close) close();
        if (toast) toast(text);
    };
    auto enable = _d.enableBiometryForCurrentVault(
        [ifShown, toast = _d.errorToast](std::exception_ptr) { ifShown(toast, qtTrId("onboard_biometry_failed")); },
        [ifShown, toast = _d.successToast] { ifShown(toast, qtTrId("onboard_biometry_activated")); });
    co_await std::move(enable);
}

}  // namespace kelvaro
