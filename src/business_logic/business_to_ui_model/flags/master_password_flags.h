#pragma once
// Whether the current vault has a master password, and which of its devices use another one.

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/vault_services.h"
#include "foundation/cascade_value_notifier.h"

#include <QStringList>

#include <memory>

namespace kelvaro {

class MasterPasswordFlags {
public:
    MasterPasswordFlags(StateRoots& roots, std::shared_ptr<VaultServices> services);
    MasterPasswordFlags(const MasterPasswordFlags&) = delete;
    MasterPasswordFlags& operator=(const MasterPasswordFlags&) = delete;

    // The names of the current personal vault's devices whose master password differs from
    // the current one; empty with no vault open or a pro vault.
    CascadeValueNotifier<QStringList> devicesWithDifferentMasterPasswordState;

    // Always true for a pro vault; a personal vault created without one has none.
    bool hasPassword(const CurrentVault& vault) const;

private:
    std::shared_ptr<VaultServices> _services;
};

}  // namespace kelvaro
