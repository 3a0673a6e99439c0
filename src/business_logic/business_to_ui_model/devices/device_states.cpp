/*
 * Keeps the device lists of the current vault and builds the hooks that screens read them through.
 * The personal list is computed from the unlocked vault state and follows the cascade; the
 * statuses and the pro devices come from asynchronous fetches. Each fetch takes a number from a
 * counter before it waits and writes its answer only if that number is still the latest. The pro
 * side is spread over a list, a loading flag and an error flag, which proDevicesResult folds into
 * one result.
 */
#include "business_logic/business_to_ui_model/devices/device_states.h"

#include "business_logic/business_state/vault_state/perso_vault_state.h"
#include "foundation/report_to.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace kelvaro {

namespace {

// An empty list rather than a null pointer, because useNeedsMoreDevices reads the size through the
// pointer without a check.
ProDeviceList newEmptyProDeviceList() {
    return std::make_shared<const std::vector<ProAuthorizedDevice>>();
}

// Yields an empty list when no vault is open, when it is a pro vault, or when its state is not
// available because it is locked.
PersoDeviceList computePersoDeviceList(const StateRoots& roots, const VaultServices& services) {
    PersoDeviceList devices;
    const auto& vault = roots.currentVault.value();
    if (!vault || vault->isPro || !services.unlockedPersoVaultState) return devices;
    const auto state = services.unlockedPersoVaultState(vault->index);
    if (!state) return devices;
    devices.reserve(state->devices.size());
    for (const auto& device : state->devices) devices.push_back(PersoDeviceState::fromDTO(device));
    return devices;
}

}  // namespace

// Both the list's computation and this object keep a reference to roots, which must outlive them.
// The lambda copies services before _services takes it by move; that holds because members are
// initialised in declaration order, so persoDeviceListState must stay declared ahead of _services.
DeviceStates::DeviceStates(StateRoots& roots, std::shared_ptr<VaultServices> services,
                           std::shared_ptr<ErrorReporter> reporter)
    : persoDeviceListState([&roots, services] { return computePersoDeviceList(roots, *services); },
                           {roots.currentVault.cascadeIdx(), roots.vaultStateUpdateCounter.cascadeIdx()},
                           PersoDeviceList{}, roots.currentVault.registry()),
      persoDeviceStatusesState(std::vector<DeviceStatus>{}, roots.currentVault.registry()),
      _roots(roots),
      _services(std::move(services)),
      _reporter(std::move(reporter)),
      _proDevices(newEmptyProDeviceList()) {
    if (!_reporter) throw std::invalid_argument("DeviceStates: no reporter");
}

QCoro::Task<void> DeviceStates::fetchPersoDeviceStatuses() {
    const auto vault = _roots.currentVault.value();
    if (!vault) co_return;
    // Counted before the pro check, so that switching to a pro vault and fetching again also
    // discards a personal answer still on its way.
    const auto fetch = ++_statusesFetch;
    if (vault->isPro) {
        persoDeviceStatusesState.setValue({});
        co_return;
    }
    // Held in the coroutine's own frame, so it can be tested after the wait without touching a
    // member of an object that may be gone.
    const std::weak_ptr<const int> life = _life;
    std::exception_ptr failure;
    try {
        auto statuses = co_await _services->getDeviceSyncStatuses(vault->index);
        if (life.expired()) co_return;
        // If fetch 1 is overtaken by fetch 2, the counter reads 2 when the first answer arrives,
        // and 1 is dropped.
        if (fetch == _statusesFetch) persoDeviceStatusesState.setValue(std::move(statuses));
    } catch (...) {
        failure = std::current_exception();
    }
    // The life check comes first because the reporter is itself reached through a member.
    if (failure && !life.expired()) reportTo(*_reporter, QStringLiteral("fetchPersoDeviceStatuses"), failure);
}

void DeviceStates::resetProDevices() {
    // Moving the counter on makes a fetch still under way stale, so its answer cannot fill the
    // list again after the reset.
    ++_proDevicesFetch;
    _proDevices.setValue(newEmptyProDeviceList());
    _isLoadingProDevices.setValue(true);
    _proDevicesError.setValue(false);
}

QCoro::Task<void> DeviceStates::fetchProDevices() {
    _proDevicesError.setValue(false);
    const auto vault = _roots.currentVault.value();
    if (!vault) co_return;
    const auto fetch = ++_proDevicesFetch;
    const std::weak_ptr<const int> life = _life;
    std::exception_ptr failure;
    try {
        if (vault->isPro) {
            _isLoadingProDevices.setValue(true);
            auto devices = co_await _services->getAuthorizedDevices(vault->index);
            if (life.expired()) co_return;
            if (fetch == _proDevicesFetch) {
                // The list is written while the loading flag is still set. In the other order,
                // proDevicesResult would give the old list between the two writes.
                _proDevices.setValue(std::make_shared<const std::vector<ProAuthorizedDevice>>(std::move(devices)));
                _isLoadingProDevices.setValue(false);
            }
        } else {
            _proDevices.setValue(newEmptyProDeviceList());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || life.expired()) co_return;
    // An overtaken fetch that fails is still reported below, but leaves the flags to the newer
    // one. The error is set before loading ends, so the old list does not show in between.
    if (fetch == _proDevicesFetch) {
        _proDevicesError.setValue(true);
        _isLoadingProDevices.setValue(false);
    }
    reportTo(*_reporter, QStringLiteral("fetchProDevices"), failure);
}

// Loading outranks the error, and the error outranks the list, so a list kept from an earlier
// fetch stays hidden while either flag is set.
ProDevicesResult DeviceStates::proDevicesResult() const {
    if (_isLoadingProDevices.value()) return ProDevicesLoading{};
    if (_proDevicesError.value()) return ProDevicesError{};
    return ProDevicesList{_proDevices.value()};
}

// The hook's computation holds a plain pointer to this object, which must therefore outlive the
// hook; the same goes for the other hooks below.
std::unique_ptr<HookValue<std::optional<DeviceStatus>>> DeviceStates::usePersoDeviceStatus(std::int64_t deviceIndex) {
    auto hook = std::make_unique<HookValue<std::optional<DeviceStatus>>>([this, deviceIndex] {
        const auto& statuses = persoDeviceStatusesState.value();
        const auto found = std::find_if(statuses.begin(), statuses.end(),
                                        [deviceIndex](const DeviceStatus& s) { return s.deviceIndex == deviceIndex; });
        return found == statuses.end() ? std::nullopt : std::optional<DeviceStatus>(*found);
    });
    hook->recomputeOn(persoDeviceStatusesState);
    return hook;
}

// Recomputed when the current vault changes. A pro vault, or a service that was not supplied,
// gives false.
std::unique_ptr<HookValue<bool>> DeviceStates::usePersoIsCurrentDevice(std::int64_t deviceIndex) {
    auto hook = std::make_unique<HookValue<bool>>([this, deviceIndex] {
        const auto& vault = _roots.currentVault.value();
        if (!vault || vault->isPro || !_services->isCurrentDevice) return false;
        return _services->isCurrentDevice(vault->index, deviceIndex);
    });
    hook->recomputeOn(_roots.currentVault);
    return hook;
}

std::unique_ptr<HookValue<ProDevicesResult>> DeviceStates::useProDevices() {
    auto hook = std::make_unique<HookValue<ProDevicesResult>>([this] { return proDevicesResult(); });
    hook->recomputeOn(_proDevices).recomputeOn(_isLoadingProDevices).recomputeOn(_proDevicesError);
    return hook;
}

std::unique_ptr<HookValue<bool>> DeviceStates::useProIsCurrentDevice(const QString& deviceId) {
    auto hook = std::make_unique<HookValue<bool>>([this, deviceId] {
        const auto& vault = _roots.currentVault.value();
        if (!vault || !vault->isPro || !_services->proPublicDescription) return false;
        const auto description = _services->proPublicDescription(vault->index);
        // A vault without a description gives false, whatever the device id.
        return description && description->deviceId == deviceId;
    });
    hook->recomputeOn(_roots.currentVault);
    return hook;
}

std::unique_ptr<HookValue<bool>> DeviceStates::useNeedsMoreDevices() {
    auto hook = std::make_unique<HookValue<bool>>([this] {
        const auto& persoDevices = persoDeviceListState.value();
        // Personal devices decide alone when there are some: one gives true, two give false, and
        // the pro result is not consulted.
        if (!persoDevices.empty()) return persoDevices.size() < 2;
        const auto pro = proDevicesResult();
        if (const auto* list = std::get_if<ProDevicesList>(&pro)) return list->devices->size() < 2;
        return false;
    });
    // The computation reads the three pro observables through proDevicesResult, so each must be
    // listened to beside the personal list.
    hook->recomputeOn(persoDeviceListState)
        .recomputeOn(_proDevices)
        .recomputeOn(_isLoadingProDevices)
        .recomputeOn(_proDevicesError);
    return hook;
}

}  // namespace kelvaro
