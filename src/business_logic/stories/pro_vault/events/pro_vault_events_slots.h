#pragma once
// What the element, folder and move operations of a pro vault need from elsewhere: the
// device's connectivity and the shared-folder operations of the shared vaults' own family.
// An empty slot uses the default its comment names.

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace kelvaro {

class ProSharedVaultOrchestratorInterface;
class ProVaultOrchestrator;

struct ProVaultEventsSlots {
    // Whether the device is online. Empty: the process-wide connectivity.
    std::function<bool()> isOnline;
    // Creates an empty shared folder of that name on the server and returns its orchestrator,
    // which the vault holds from then on. Empty: sharing a folder is not available.
    std::function<QCoro::Task<std::shared_ptr<ProSharedVaultOrchestratorInterface>>(
        std::shared_ptr<ProVaultOrchestrator> vault, QString name)>
        createSharedFolder;
    // Renames a shared vault on the server and in the vault. Empty: not available.
    std::function<QCoro::Task<void>(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId,
                                    QString name)>
        renameSharedVault;
};

}  // namespace kelvaro
