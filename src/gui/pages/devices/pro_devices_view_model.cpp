/*
 * Maps the result of fetching a pro account's devices to a loading, error or list state, and runs
 * the actions of a device's menu. Observed changes go through refresh, which emits changed only
 * when the new state differs. An action first copies its device out of the current rows, then asks
 * the user and runs a story through the injected functions; the list itself changes only when the
 * observed result does.
 */
#include "gui/pages/devices/pro_devices_view_model.h"

#include "gui/l10n/exception_translations.h"
#include "gui/l10n/localization.h"
#include "gui/pages/devices/device_toasts.h"

#include <QDateTime>

#include <stdexcept>

namespace kelvaro {

QString toString(ProDeviceAction action) {
    switch (action) {
        case ProDeviceAction::edit:
            return QStringLiteral("ProDeviceAction.edit");
        case ProDeviceAction::revoke:
            return QStringLiteral("ProDeviceAction.revoke");
    }
    return {};
}

ProDevicesViewModel::ProDevicesViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {
    // The optional functions, such as the toasts and showSetupUrl, are left out of this check.
    if (!_d.devices || !_d.needsMoreDevices || !_d.isCurrentDevice || !_d.fetchDevices || !_d.storyRevoke ||
        !_d.storyRename || !_d.askName || !_d.confirmRevoke)
        throw std::invalid_argument("the pro devices need their list and stories");
    const auto recompute = [this] { refresh(); };
    _subscriptions.push_back(_d.devices->subscribe(recompute));
    _subscriptions.push_back(_d.needsMoreDevices->subscribe(recompute));
    refresh();
}

void ProDevicesViewModel::refresh() {
    ProDevicesState next;
    // A copy, so the list referred to below stays valid throughout the loop.
    const auto result = _d.devices->value();
    if (std::holds_alternative<ProDevicesLoading>(result)) {
        next.body = ProDevicesBody::loading;
    } else if (std::holds_alternative<ProDevicesError>(result)) {
        next.body = ProDevicesBody::error;
    } else {
        next.body = ProDevicesBody::list;
        // Set only for a list: while loading or after an error there is no warning and there are
        // no rows, so runAction finds no device.
        next.warning = _d.needsMoreDevices->value();
        const auto& list = std::get<ProDevicesList>(result).devices;
        // A result without a list still shows the list body, with zero rows.
        if (list)
            for (const auto& device : *list) {
                ProDeviceRow row;
                row.device = device;
                row.current = _d.isCurrentDevice(device.deviceId);
                row.type = qtTrId("device_list_device_type").arg(device.deviceType);
                // The value is appended, not filled into a placeholder as in the other lines, so
                // the translation must bring its own separator.
                row.os = qtTrId("device_list_os_version") + device.osNameAndVersion;
                row.appVersion = qtTrId("device_list_app_version").arg(device.appVersion);
                row.addedOn = qtTrId("device_list_added_on")
                                  .arg(formatShortDate(device.createdAt.toLocal().toQDateTime().date()));
                next.rows.push_back(std::move(row));
            }
    }
    // Rows compare by id, name, mark and shown texts. A creation time that moves within the same
    // local day therefore causes no update.
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

void ProDevicesViewModel::onAddDevice() {
    if (_d.showSetupUrl) _d.showSetupUrl();
}

// The task carries no result; the outcome arrives through the subscription to the devices.
QCoro::Task<void> ProDevicesViewModel::retry() {
    auto fetch = _d.fetchDevices();
    co_await std::move(fetch);
}

QCoro::Task<void> ProDevicesViewModel::runAction(ProDeviceAction action, QString deviceId) {
    const auto row = std::find_if(_state.rows.begin(), _state.rows.end(),
                                  [&](const ProDeviceRow& r) { return r.device.deviceId == deviceId; });
    // The device may have left the list while its menu was open; the action then ends quietly.
    if (row == _state.rows.end()) co_return;
    // Copied because a refresh during the await may replace the rows and invalidate the iterator.
    ProAuthorizedDevice device = row->device;
    const bool onlyDevice = _state.rows.size() == 1;
    switch (action) {
        case ProDeviceAction::edit: {
            auto rename = _rename(std::move(device));
            co_await std::move(rename);
            break;
        }
        case ProDeviceAction::revoke: {
            auto revoke = _revoke(std::move(device), onlyDevice);
            co_await std::move(revoke);
            break;
        }
    }
}

QCoro::Task<void> ProDevicesViewModel::_rename(ProAuthorizedDevice device) {
    // The tab may be gone when the dialog answers (the vault locked meanwhile).
    const auto story = _d.storyRename;
    EditProDeviceNameCallbacks cb;
    cb.onSuccess = doneToast(_d.successToast);
    cb.onError = [toast = _d.errorToast] {
        if (toast) toast(qtTrId("device_list_edit_device_error").arg(genericErrorText()));
    };
    // The name is read here, before the device is moved into the story below.
    auto ask = _d.askName(device.deviceName);
    const std::optional<QString> name = co_await std::move(ask);
    if (!name) co_return;
    auto run = story(std::move(device), *name, std::move(cb));
    co_await std::move(run);
}

QCoro::Task<void> ProDevicesViewModel::_revoke(ProAuthorizedDevice device, bool onlyDevice) {
    // Filled before the device is moved away. The callbacks hold copies, and nothing after the
    // await touches this object, which may be gone by then.
    const ProRevokeQuestion question{device.deviceName, _d.isCurrentDevice(device.deviceId), onlyDevice};
    RevokeProDeviceCallbacks cb;
    cb.confirm = [ask = _d.confirmRevoke, question] { return ask(question); };
    cb.onThisDeviceRevoked = _d.backToVaultList;
    cb.onSuccess = doneToast(_d.successToast);
    cb.onError = revokeFailedToast(_d.errorToast);
    auto run = _d.storyRevoke(std::move(device), std::move(cb));
    co_await std::move(run);
}

}  // namespace kelvaro
