/*
 * Keeps a map of which vaults have biometrics enabled and derives from it the answer for the
 * current vault. Asking about a vault and switching its biometrics both go through the installed
 * services, and the map is written only once they have finished without an exception. Switching
 * also shows the loader and ends with the success or the error callback, if given.
 */
#include "business_logic/business_state/flags/biometry_flags.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "foundation/report_to.h"

#include <QString>

#include <stdexcept>
#include <utility>

namespace kelvaro {

BiometryFlags::BiometryFlags(StateRoots& roots, std::shared_ptr<BiometryServices> services,
                             std::shared_ptr<DeviceIndicators> indicators, std::shared_ptr<ErrorReporter> reporter)
    : biometryEnabledByVault(std::map<std::int64_t, bool>{}, roots.currentVault.registry()),
      biometryEnabledForCurrentVaultState(
          [&roots, this] {
              // Recomputed through the two cascade indexes given below: one covers a switch of
              // vault, the other a new map entry. The lambda holds this and a reference to roots,
              // so both must outlive the notifier.
              const auto& vault = roots.currentVault.value();
              if (!vault) return false;
              const auto& byVault = biometryEnabledByVault.value();
              const auto found = byVault.find(vault->index);
              return found != byVault.end() && found->second;
          },
          {roots.currentVault.cascadeIdx(), biometryEnabledByVault.cascadeIdx()}, false, roots.currentVault.registry()),
      _roots(roots),
      _services(std::move(services)),
      _indicators(std::move(indicators)),
      _reporter(std::move(reporter)) {
    if (!_indicators) throw std::invalid_argument("the biometry flags show their device's loader");
    if (!_reporter) throw std::invalid_argument("the biometry flags report to their device's reporter");
}

QCoro::Task<void> BiometryFlags::fetchBiometryAvailability() {
    _biometryAvailable = co_await _services->isBiometryAvailable();
}

QCoro::Task<bool> BiometryFlags::isBiometryEnabledForVault(CurrentVault vault) {
    const bool enabled = co_await _services->isBiometrySetup(vault);
    _record(vault.index, enabled);
    co_return enabled;
}

QCoro::Task<void> BiometryFlags::enableBiometryForCurrentVault(OnError onError, OnSuccess onSuccess) {
    return _setBiometryForCurrentVault(true, std::move(onError), std::move(onSuccess));
}

QCoro::Task<void> BiometryFlags::disableBiometryForCurrentVault(OnError onError, OnSuccess onSuccess) {
    return _setBiometryForCurrentVault(false, std::move(onError), std::move(onSuccess));
}

QCoro::Task<void> BiometryFlags::_setBiometryForCurrentVault(bool enabled, OnError onError, OnSuccess onSuccess) {
    _indicators->showLoader();
    std::exception_ptr failure;
    try {
        // A copy, so that the result is recorded under the vault that was set up even if another
        // becomes current during the wait.
        const auto vault = _roots.currentVault.value();
        if (!vault) throw std::logic_error("no vault is open");
        co_await _services->setupAuthentication(*vault, enabled);
        _record(vault->index, enabled);
    } catch (...) {
        // Kept for later, so that the loader is hidden on both paths before a callback runs.
        failure = std::current_exception();
    }
    _indicators->hideLoader();
    if (failure) {
        reportTo(*_reporter, enabled ? QStringLiteral("enableBiometryForVault") : QStringLiteral("disableBiometryForVault"),
                 failure);
        if (onError) onError(failure);
        co_return;
    }
    if (onSuccess) onSuccess();
}

void BiometryFlags::_record(std::int64_t vaultIndex, bool enabled) {
    // Changes a copy and sets it whole, so that the write goes through the notifier: {1: true}
    // with vault 2 disabled becomes {1: true, 2: false}.
    auto byVault = biometryEnabledByVault.value();
    byVault[vaultIndex] = enabled;
    biometryEnabledByVault.setValue(std::move(byVault));
}

}  // namespace kelvaro
