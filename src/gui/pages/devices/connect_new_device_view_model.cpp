#include "gui/pages/devices/connect_new_device_view_model.h"

#include "foundation/exceptions/kelvaro_exception.h"
#include "foundation/overloaded.h"
#include "gui/l10n/exception_translations.h"

#include <QPointer>

#include <stdexcept>

namespace kelvaro {

ConnectNewDeviceViewModel::ConnectNewDeviceViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {
    if (!_d.notifier || !_d.currentVaultIndex || !_d.storyQuit || !_d.confirmCancel || !_d.close)
        throw std::invalid_argument("the pairing page needs its notifier and stories");
    _subscription = _d.notifier->subscribe([this] {
        // The failure's kind by name; a failure that is not one of ours has none and gets the
        // generic sentence rather than an empty toast. A vault too large to be sent is no fault
        // to name: the user is told why, in their language.
        if (const auto* failed = std::get_if<PairingCodeError>(&_d.notifier->value()))
            if (_d.errorToast) {
                const auto exception = asKelvaroException(failed->exception);
                if (!exception)
                    _d.errorToast(genericErrorText());
                else if (exception->kind() == ExceptionKind::PairingDataTooLargeException)
                    _d.errorToast(errorText(exception.get()));
                else
                    _d.errorToast(exception->toString());
            }
        _render();
    });
    _render();
}

void ConnectNewDeviceViewModel::_render() {
    ConnectNewDeviceState next;
    std::visit(Overloaded{
                   [&](const PairingCodeReady&) { next.body = ConnectNewDeviceBody::generate; },
                   [&](const PairingCodeError&) { next.body = ConnectNewDeviceBody::generate; },
                   [&](const PairingCodeLoading&) { next.body = ConnectNewDeviceBody::loading; },
                   [&](const PairingCodeSuccess& success) {
                       next.body = ConnectNewDeviceBody::code;
                       next.code = success.code;
                       next.link = PersoPairingStories::buildPairingLink(success.code);
                   },
               },
               _d.notifier->value());
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

QCoro::Task<void> ConnectNewDeviceViewModel::onGenerate() {
    const auto index = _d.currentVaultIndex();
    if (!index || _state.body != ConnectNewDeviceBody::generate) co_return;
    // The notifier outlives the page while its request runs.
    auto notifier = _d.notifier;
    auto generate = notifier->generateCode(*index);
    co_await std::move(generate);
}

QCoro::Task<void> ConnectNewDeviceViewModel::onLeave() {
    // A second press while the story runs (its dialog or the server's answer) starts nothing.
    if (_leaving) co_return;
    _leaving = true;
    QPointer<ConnectNewDeviceViewModel> self(this);
    auto notifier = _d.notifier;
    const auto close = _d.close;
    const auto errorToast = [toast = _d.errorToast](QString text) {
        if (toast) toast(text);
    };
    const auto withMessage = [](const QString& text, const StoryFailure& failure) {
        return text + QStringLiteral(" : ") + errorText(failure.get());
    };
    QuitPairingFromInviterCallbacks cb;
    cb.leave = close;
    cb.confirmCancellation = _d.confirmCancel;
    cb.cancelled = [close, info = _d.infoToast] {
        if (info) info(qtTrId("devices_pairing_cancelled"));
        close();
    };
    cb.cancelFailed = [errorToast, withMessage](StoryFailure failure) {
        errorToast(withMessage(qtTrId("devices_pairing_cancel_failed"), failure));
    };
    cb.statusFailed = [errorToast, withMessage, close](StoryFailure failure) {
        errorToast(withMessage(qtTrId("devices_pairing_status_failed"), failure));
        close();
    };
    cb.onUnexpectedError = [errorToast, close] {
        errorToast(genericErrorText());
        close();
    };
    auto run = _d.storyQuit(*notifier, std::move(cb));
    co_await std::move(run);
    // The page stays (the user chose to, or the cancellation failed): leaving may be tried again.
    if (self) self->_leaving = false;
}

}  // namespace kelvaro
