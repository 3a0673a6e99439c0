/*
 * Tells which devices of the current personal vault have another master password, as a value
 * recomputed with the vault and its state, and answers on request whether a given vault has a
 * password.
 */
#include "business_logic/business_to_ui_model/flags/master_password_flags.h"
#include <stdexcept>
#include <utility>

namespace kelvaro {

MasterPasswordFlags::MasterPasswordFlags(StateRoots& roots, std::shared_ptr<VaultServices> services)
    : devicesWithDifferentMasterPasswordState(
          [&roots, services] {
              const auto& vault = roots.currentVault.value();
              // No personal vault, or no such service, reads as no differing devices.
              if (!vault || vault->isPro || !services->getDevicesHavingOtherMasterPassword) return QStringList{};
              return services->getDevicesHavingOtherMasterPassword(vault->index);
          },
          {roots.currentVault.cascadeIdx(), roots.vaultStateUpdateCounter.cascadeIdx()}, QStringList{},
          roots.currentVault.registry()),
      _services(std::move(services)) {}

bool MasterPasswordFlags::hasPassword(const CurrentVault& vault) const {
    if (vault.isPro) return true;
    // Unlike the list above, a missing service throws here, since false would pass for a real
    // answer.
    if (!_services->hasPassword) throw std::logic_error("the personal vaults are not installed");
    return _services->hasPassword(vault.index);
}

}  // namespace kelvaro
