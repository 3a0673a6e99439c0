#pragma once
// The devices of the current vault: the personal devices with their synchronisation
// statuses, and the devices authorised on a pro account, fetched while the device pages are
// open.

#include "business_logic/business_state/element_states/perso_device_state.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/hook_value.h"
#include "business_logic/business_to_ui_model/vault_services.h"
#include "business_logic/external_models/pro_server/pro_authorized_device.h"
#include "foundation/cascade_value_notifier.h"
#include "foundation/observable.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace kelvaro {

using PersoDeviceList = std::vector<std::shared_ptr<const PersoDeviceState>>;
// Compared by identity: every fetch gives a new list.
using ProDeviceList = std::shared_ptr<const std::vector<ProAuthorizedDevice>>;

struct ProDevicesLoading {
    bool operator==(const ProDevicesLoading&) const = default;
};
struct ProDevicesError {
    bool operator==(const ProDevicesError&) const = default;
};
struct ProDevicesList {
    ProDeviceList devices;
    bool operator==(const ProDevicesList&) const = default;
};
using ProDevicesResult = std::variant<ProDevicesLoading, ProDevicesError, ProDevicesList>;

class ErrorReporter;

class DeviceStates {
public:
    // Failures go to the device's reporter (required: std::invalid_argument without one).
    DeviceStates(StateRoots& roots, std::shared_ptr<VaultServices> services, std::shared_ptr<ErrorReporter> reporter);
    DeviceStates(const DeviceStates&) = delete;
    DeviceStates& operator=(const DeviceStates&) = delete;

    // The devices of the current personal vault while it is unlocked; else empty.
    CascadeValueNotifier<PersoDeviceList> persoDeviceListState;
    // Set only by fetchPersoDeviceStatuses; kept when another vault becomes current.
    CascadeValueNotifier<std::vector<DeviceStatus>> persoDeviceStatusesState;

    // Failures are reported and leave the list as it was.
    QCoro::Task<void> fetchPersoDeviceStatuses();
    // The pro devices start again from loading (a locked pro vault calls it).
    void resetProDevices();
    // Failures are reported and turn into the error case.
    QCoro::Task<void> fetchProDevices();

    // --- screen hooks ---
    // The first status of that device, or none.
    std::unique_ptr<HookValue<std::optional<DeviceStatus>>> usePersoDeviceStatus(std::int64_t deviceIndex);
    // Whether that index is this device's in the current personal vault.
    std::unique_ptr<HookValue<bool>> usePersoIsCurrentDevice(std::int64_t deviceIndex);
    std::unique_ptr<HookValue<ProDevicesResult>> useProDevices();
    // Whether the current pro vault's description carries exactly that device id. Read value()
    // once for a look-up without listening.
    std::unique_ptr<HookValue<bool>> useProIsCurrentDevice(const QString& deviceId);
    // Fewer than 2 personal devices, or else fewer than 2 listed pro devices; false while the
    // pro list is loading or failed.
    std::unique_ptr<HookValue<bool>> useNeedsMoreDevices();

    ProDevicesResult proDevicesResult() const;

private:
    StateRoots& _roots;
    std::shared_ptr<VaultServices> _services;
    std::shared_ptr<ErrorReporter> _reporter;
    Observable<ProDeviceList> _proDevices;
    Observable<bool> _isLoadingProDevices{true};
    Observable<bool> _proDevicesError{false};
    // Only the latest fetch writes its result: an older answer arriving late must not
    // replace a newer one (or show another vault's devices).
    std::uint64_t _statusesFetch = 0;
    std::uint64_t _proDevicesFetch = 0;
    // Expires with this object: a fetch whose answer comes after the device environment went
    // (the program closing while a request is out) touches nothing.
    std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

}  // namespace kelvaro
