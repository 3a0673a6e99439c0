#pragma once
// What the trusted-contact and backup families of the personal vault share.

#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>

namespace kelvaro::contact_support {

// The vault's credentials towards the server.
struct Caller {
    QString syncId;
    QString authCode;
    std::int64_t deviceIndex = 0;
};

// MissingVaultSyncIdException while the vault is not registered on the server.
inline Caller callerOf(const PersoVaultMetadata& metadata) {
    if (!metadata.syncID || metadata.syncID->isEmpty()) throw MissingVaultSyncIdException();
    return {*metadata.syncID, metadata.syncAuthCode, metadata.currentDeviceIndex};
}

// The device synchronisation, then the state and the contact list rebuilt whatever its
// outcome; its failure is passed on afterwards.
inline QCoro::Task<void> synchroniseThenRefresh(std::shared_ptr<PersoVaultOrchestrator> vault) {
    std::exception_ptr failure;
    try {
        co_await vault->synchro().launchDeviceSynchroThenRefreshState();
    } catch (...) {
        failure = std::current_exception();
    }
    if (vault->isUnlocked()) vault->contacts()._refreshTrustedContactList();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace kelvaro::contact_support
