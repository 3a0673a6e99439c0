/*
 * Gathers what the ports report into one state value and runs the password and biometry actions
 * through them. A change in a subscribed port calls refresh, which builds a whole new state and
 * emits changed only when it differs from the last one. Editing and removing wait for the user, so
 * after each wait they check that the view model still exists and that the page is still shown.
 */
#include "gui/pages/settings/vault_password_view_model.h"

#include "gui/l10n/exception_translations.h"

#include <QPointer>

namespace kelvaro {

VaultPasswordViewModel::VaultPasswordViewModel(VaultPasswordPorts ports, QObject* parent)
    : QObject(parent), _ports(std::move(ports)) {
    auto redraw = [this] { refresh(); };
    if (_ports.biometryEnabled) _subscriptions.push_back(_ports.biometryEnabled->subscribe(redraw));
    if (_ports.devicesWithDifferentPassword)
        _subscriptions.push_back(_ports.devicesWithDifferentPassword->subscribe(redraw));
    for (const auto& watch : _ports.watch) _subscriptions.push_back(watch(redraw));
    refresh();
}

QString VaultPasswordViewModel::explanation() const {
    return _state.isPro ? qtTrId("vault_password_pro_explanation") : qtTrId("vault_password_perso_explanation");
}

void VaultPasswordViewModel::refresh() {
    VaultPasswordState next;
    const auto current = _ports.currentVault ? _ports.currentVault() : std::nullopt;
    next.hasVault = current.has_value();
    next.isPro = current && current->isPro;
    // A pro vault counts as having a password without asking the port, so it gets the edit button
    // and not the define one. A personal vault has one only if the hasPassword port is set and
    // says so.
    next.hasPassword = current && (current->isPro || (_ports.hasPassword && _ports.hasPassword(*current)));
    next.showBiometry = next.hasPassword && _ports.biometryAvailable && _ports.biometryAvailable();
    next.biometryEnabled = _ports.biometryEnabled && _ports.biometryEnabled->value();
    if (!next.isPro && next.hasPassword && _ports.devicesWithDifferentPassword)
        next.devicesWithDifferentPassword = _ports.devicesWithDifferentPassword->value();
    // Several ports may fire for one change; equal states stop here, so the page is redrawn once.
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

void VaultPasswordViewModel::definePassword() {
    if (!_ports.definePassword) return;
    // The completion may run after the page is gone; the QPointer is null by then. As hasPassword
    // is not observed, this refresh is what makes a new password show.
    QPointer<VaultPasswordViewModel> self(this);
    _ports.definePassword([self] {
        if (self) self->refresh();
    });
}

QCoro::Task<void> VaultPasswordViewModel::editPassword() {
    if (!_ports.authenticate) co_return;
    QPointer<VaultPasswordViewModel> self(this);
    const bool confirmed = co_await _ports.authenticate();
    if (!confirmed || !self || !self->_shown()) co_return;
    self->definePassword();
}

QCoro::Task<void> VaultPasswordViewModel::removePassword() {
    if (!_ports.confirmRemoval || !_ports.authenticate || !_ports.removePassword) co_return;
    QPointer<VaultPasswordViewModel> self(this);
    // The copy lives in the coroutine, since _ports goes away if the view model is deleted during
    // a wait. The callbacks copy it again and can still show their toasts.
    const VaultPasswordPorts ports = _ports;
    if (!co_await ports.confirmRemoval() || !self || !self->_shown()) co_return;
    if (!co_await ports.authenticate() || !self || !self->_shown()) co_return;
    RemoveMasterPasswordCallbacks cb;
    cb.onSuccess = [self, ports] {
        if (self) self->refresh();
        if (ports.successToast) ports.successToast(qtTrId("vault_password_removed"));
    };
    cb.onError = [ports](StoryFailure failure) {
        if (ports.errorToast) ports.errorToast(qtTrId("vault_password_remove_failed").arg(errorText(failure.get())));
    };
    co_await ports.removePassword(std::move(cb));
}

QCoro::Task<void> VaultPasswordViewModel::toggleBiometry() {
    return setBiometry(!_state.biometryEnabled);
}

QCoro::Task<void> VaultPasswordViewModel::setBiometry(bool enabled) {
    const VaultPasswordPorts ports = _ports;
    // This refers into the local copy, so it stays valid across the wait below. The state is not
    // touched here: it follows the biometryEnabled observable.
    const auto& change = enabled ? ports.enableBiometry : ports.disableBiometry;
    if (!change) co_return;
    auto onSuccess = [ports, enabled] {
        if (ports.successToast)
            ports.successToast(enabled ? qtTrId("vault_password_biometry_on") : qtTrId("vault_password_biometry_off"));
    };
    auto onError = [ports, enabled](std::exception_ptr) {
        if (ports.errorToast)
            ports.errorToast(enabled ? qtTrId("vault_password_biometry_on_failed")
                                     : qtTrId("vault_password_biometry_off_failed"));
    };
    co_await change(onError, onSuccess);
}

}  // namespace kelvaro
