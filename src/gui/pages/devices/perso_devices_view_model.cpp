/*
 * Turns the vault's devices, their statuses and the single-device flag into one comparable state
 * of ready-made texts for the view. A change in an observed source runs refresh, which rebuilds
 * the state whole and emits changed only if it differs. Revocation goes the other way: it looks up
 * the row, then gives the story the question and the toasts as callbacks.
 */
#include "gui/pages/devices/perso_devices_view_model.h"

#include "gui/l10n/localization.h"
#include "gui/pages/devices/device_toasts.h"

#include <QDateTime>

#include <stdexcept>

namespace kelvaro {

QString toString(PersoDeviceAction action) {
    switch (action) {
        case PersoDeviceAction::revoke:
            return QStringLiteral("PersoDeviceAction.revoke");
    }
    return {};
}

namespace {

// Converts to local time before taking the date: 23:30 UTC on the 4th is shown as the 5th at
// UTC+2.
QString shortDate(const DateTime& date) {
    return formatShortDate(date.toLocal().toQDateTime().date());
}

}  // namespace

PersoDevicesViewModel::PersoDevicesViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {
    // Checked before subscribing, since the pointers are dereferenced below. The add action and
    // the toasts are not required.
    if (!_d.devices || !_d.statuses || !_d.needsMoreDevices || !_d.isCurrentDevice || !_d.now || !_d.storyRevoke ||
        !_d.confirmRevoke)
        throw std::invalid_argument("the personal devices need their lists and stories");
    const auto recompute = [this] { refresh(); };
    _subscriptions.push_back(_d.devices->subscribe(recompute));
    _subscriptions.push_back(_d.statuses->subscribe(recompute));
    _subscriptions.push_back(_d.needsMoreDevices->subscribe(recompute));
    refresh();
}

void PersoDevicesViewModel::refresh() {
    PersoDevicesState next;
    next.warning = _d.needsMoreDevices->value();
    const auto& statuses = _d.statuses->value();
    const DateTime now = _d.now();
    for (const auto& device : _d.devices->value()) {
        PersoDeviceRow row;
        row.device = device;
        row.current = _d.isCurrentDevice(device->index);
        const auto status = std::find_if(statuses.begin(), statuses.end(),
                                         [&](const DeviceStatus& s) { return s.deviceIndex == device->index; });
        // A device without a status entry keeps an empty optional, which is how the view tells "no
        // status" from real lines.
        if (status != statuses.end())
            row.status = PersoDeviceRow::Status{qtTrId("device_list_added_on").arg(shortDate(status->createdAt)),
                                                qtTrId("last_active").arg(formatRelativeTime(status->activeAt, now)),
                                                qtTrId("device_list_app_version").arg(status->appVersion)};
        next.rows.push_back(std::move(row));
    }
    // Devices compare by pointer, so a replaced device object counts as a change even with equal
    // content.
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

void PersoDevicesViewModel::onAddDevice() {
    if (_d.openConnectNewDevice) _d.openConnectNewDevice();
}

QCoro::Task<void> PersoDevicesViewModel::revoke(std::int64_t deviceIndex) {
    std::shared_ptr<const PersoDeviceState> device;
    // Copies the shared pointer, as a refresh may replace the rows during the await. An unknown
    // index or this device leaves it null.
    for (const auto& row : _state.rows)
        if (row.device->index == deviceIndex && !row.current) device = row.device;
    if (!device) co_return;
    RevokePersoDeviceCallbacks cb;
    const QString name = device->name;
    cb.confirm = [ask = _d.confirmRevoke, name] { return ask(name); };
    cb.onSuccess = doneToast(_d.successToast);
    cb.onError = revokeFailedToast(_d.errorToast);
    // The story outlives the tab if the user leaves meanwhile: it holds its own copies.
    auto run = _d.storyRevoke(std::move(device), std::move(cb));
    co_await std::move(run);
}

}  // namespace kelvaro
