#pragma once
// The synchronisation of one pro vault with its server (its body, ProSynchroSteps, is in
// pro_synchro.cpp), the loads of its data at an online or an offline unlock, and the
// synchronisation of each of its shared vaults. Owned by its vault; every run takes the
// device's synchronisation lock, or joins the caller's scope.

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace kelvaro {

class ProVaultOrchestrator;
class SyncScope;
struct RawProVaultOfflineCacheContent;

class ProSynchro {
public:
    explicit ProSynchro(ProVaultOrchestrator& vault) : _vault(vault) {}
    ProSynchro(const ProSynchro&) = delete;
    ProSynchro& operator=(const ProSynchro&) = delete;

    QCoro::Task<void> _launchProVaultSynchro(SyncScope* parent = nullptr, bool onlyIfNeededAfterOfflineChanges = false);
    QCoro::Task<void> launchProVaultSynchroThenRefreshState(SyncScope* parent = nullptr);
    QCoro::Task<void> launchFullSynchro(SyncScope* parent = nullptr, bool onlyIfNeededAfterOfflineChanges = false);
    // The failures that did not prevent the unlock.
    QCoro::Task<std::vector<std::exception_ptr>> initVaultData(bool refreshBrowserExtensions);
    QCoro::Task<std::vector<std::exception_ptr>> initVaultDataOffline(RawProVaultOfflineCacheContent cache);

    // Synchronises the held shared vault, writes it into the offline copy and stores its
    // recipient count (inside the synchronisation lock; std::logic_error when not held).
    QCoro::Task<void> _launchProSharedVaultSynchro(std::int64_t sharedVaultId, SyncScope* parent = nullptr);

private:
    static QCoro::Task<void> _sharedVaultSynchroBody(SyncScope& scope, std::shared_ptr<ProVaultOrchestrator> self,
                                                     std::int64_t sharedVaultId);

    ProVaultOrchestrator& _vault;
};

}  // namespace kelvaro
