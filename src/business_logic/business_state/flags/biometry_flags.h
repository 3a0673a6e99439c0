#pragma once
// Which vaults unlock with biometrics, whether the current one does, and whether this device
// offers biometrics at all.

#include "business_logic/business_state/state_roots/state_roots.h"
#include "foundation/cascade_value_notifier.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>

namespace kelvaro {

class DeviceIndicators;
class ErrorReporter;

// What the flags need of the vault orchestrators and the platform. The orchestrators live in a
// higher layer: the start-up installs them (tests install fakes).
struct BiometryServices {
    // Stores the master password in (true), or removes it from (false), the biometry-protected
    // store of the vault, through its orchestrator (personal or pro by isPro).
    std::function<QCoro::Task<void>(CurrentVault vault, bool withBiometrics)> setupAuthentication;
    // Whether a biometry-protected password is stored for the vault.
    std::function<QCoro::Task<bool>(CurrentVault vault)> isBiometrySetup;
    // Available and enrolled on this device.
    std::function<QCoro::Task<bool>()> isBiometryAvailable;
};

class BiometryFlags {
public:
    using OnError = std::function<void(std::exception_ptr)>;
    using OnSuccess = std::function<void()>;

    // The loader it shows while a change runs and the reporter of a failed change are the device's.
    BiometryFlags(StateRoots& roots, std::shared_ptr<BiometryServices> services,
                  std::shared_ptr<DeviceIndicators> indicators, std::shared_ptr<ErrorReporter> reporter);
    BiometryFlags(const BiometryFlags&) = delete;
    BiometryFlags& operator=(const BiometryFlags&) = delete;

    // Entries are only added or changed, never cleared.
    CascadeValueNotifier<std::map<std::int64_t, bool>> biometryEnabledByVault;
    // The current vault's entry; false with no vault open or no entry yet.
    CascadeValueNotifier<bool> biometryEnabledForCurrentVaultState;

    // Set by the start-up (fetchBiometryAvailability) before any screen reads it.
    bool biometryAvailable() const { return _biometryAvailable; }
    QCoro::Task<void> fetchBiometryAvailability();

    // Asks the vault's orchestrator and records the answer under its index.
    QCoro::Task<bool> isBiometryEnabledForVault(CurrentVault vault);

    // With the loader shown. A failure (no vault open included) is reported and given to onError.
    QCoro::Task<void> enableBiometryForCurrentVault(OnError onError, OnSuccess onSuccess);
    QCoro::Task<void> disableBiometryForCurrentVault(OnError onError, OnSuccess onSuccess);

    const std::shared_ptr<BiometryServices>& services() const { return _services; }

private:
    QCoro::Task<void> _setBiometryForCurrentVault(bool enabled, OnError onError, OnSuccess onSuccess);
    void _record(std::int64_t vaultIndex, bool enabled);

    StateRoots& _roots;
    std::shared_ptr<BiometryServices> _services;
    std::shared_ptr<DeviceIndicators> _indicators;
    std::shared_ptr<ErrorReporter> _reporter;
    bool _biometryAvailable = false;
};

}  // namespace kelvaro
