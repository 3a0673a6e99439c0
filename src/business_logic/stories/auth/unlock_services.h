#pragma once
// What the unlock processes need from families built elsewhere (pro biometry, the pro
// configuration refresh, the removal of a pro vault, the screen-capture protection), as
// replaceable functions. unlockServices() gives working defaults over a device environment.

#include "business_logic/stories/pro_vault/biometry_auth_result.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

namespace kelvaro {

class DeviceEnvironment;
class ProVaultOrchestrator;

struct UnlockServices {
    // Turns the screen-capture protection on before an unlock when the user asked for it.
    std::function<QCoro::Task<void>()> maybeActivateScreenProtection;
    std::function<QCoro::Task<BiometryAuthResult>(std::shared_ptr<ProVaultOrchestrator> vault, QString prompt,
                                                  QString cancelText)>
        proAuthenticateWithBiometry;
    // Stores the master password the vault holds, just proven, behind biometry.
    std::function<QCoro::Task<void>(std::shared_ptr<ProVaultOrchestrator> vault)> setupProAuthenticationWithBiometrics;
    // Refreshes the vault's server configuration (the server may have moved).
    std::function<QCoro::Task<void>(std::shared_ptr<ProVaultOrchestrator> vault)> updateProVaultConfig;
    // Locks the pro vault, deletes its local data and drops it from the vault list; accepts a
    // vault that is already gone.
    std::function<QCoro::Task<void>(std::int64_t vaultIndex)> deleteProVaultFromVaultListAndLocalData;
};

// Pro biometry through the vault's own biometry family; the vault removal through the pro services'
// slot, else the vault's files, offline copy, saved queue and list entry; the vault's own
// configuration refresh; no screen-capture protection (not available on this platform).
UnlockServices unlockServices(std::shared_ptr<DeviceEnvironment> environment);

}  // namespace kelvaro
