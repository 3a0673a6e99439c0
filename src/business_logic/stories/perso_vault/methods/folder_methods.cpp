// Creation, renaming and sharing of the personal vault's folders.

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>

namespace kelvaro {

QCoro::Task<void> PersoVaultOrchestrator::createFolder(QString name, QString parentId) {
    KelvaroEvent event = FolderCreationEvent{{}, name, {}};
    return _createElement(std::move(event), parentId, false);
}

QCoro::Task<void> PersoVaultOrchestrator::editFolderName(QString id, QString name) {
    auto self = shared_from_this();
    const auto token = _requireUnlocked();
    std::exception_ptr failure;
    try {
        if (ElementIDX::isShared(id) && ElementIDX::elementIDInSharedVault(id) == QLatin1String(kRootFolderId)) {
            // A shared vault's root folder is the shared vault: its name is the shared vault's.
            auto step = _applySharedEvent(ElementIDX::parentSharedVaultID(id), SharedVaultNameEditionEvent{name}, true);
            co_await std::move(step);
        } else {
            auto step = _routeElementEvent(FolderEditionEvent{id, name, _now()}, id, true);
            co_await std::move(step);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    _endOperation(token, failure, true);
}

QCoro::Task<void> PersoVaultOrchestrator::makeFolderShared(QString folderId, QString, QString, QString) {
    auto self = shared_from_this();
    _requireUnlocked();
    if (ElementIDX::isShared(folderId))
        throw std::runtime_error("Cannot share a folder that is already in a shared vault");
    if (unlockedState()->hasSharedVaultChild(folderId)) throw CannotShareAFolderAlreadyContainingASharedFolder();
    // The shared vault's creation on the server belongs to the shared-vault family.
    throw std::logic_error("sharing a folder is not available yet");
    co_return;
}

}  // namespace kelvaro
