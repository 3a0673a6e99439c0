// ProSharedVaultMethods: one credential shared alone, and a shared vault turned back into
// elements of the pro vault. Copies always reach the server before what they copy is deleted.
#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/business_state/element_states/folder_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/methods/element_event_builders.h"
#include "business_logic/stories/pro_vault/events/pro_vault_events_methods.h"
#include "business_logic/stories/pro_vault/events/pro_vault_events_steps.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>

namespace kelvaro {

namespace {

// The element of that id and kind in the state, or null.
std::shared_ptr<const CredentialElementState> findElement(const ProVaultStateUnlocked& state, CredentialKind kind,
                                                          const QString& id) {
    const auto find = [&id](const auto& list) -> std::shared_ptr<const CredentialElementState> {
        for (const auto& element : list)
            if (element->id == id) return element;
        return nullptr;
    };
    switch (kind) {
        case CredentialKind::internetAccount:
            return find(state.internetAccounts);
        case CredentialKind::secureCode:
            return find(state.secureCodes);
        case CredentialKind::connectorAccount:
            return find(state.connectorAccounts);
        case CredentialKind::folder:
            return find(state.folders);
    }
    return nullptr;
}

// The shared vault's folders, each after its parent (a folder whose parent never comes, in a
// cycle or missing, comes last).
std::vector<std::shared_ptr<const FolderState>> parentsFirst(std::vector<std::shared_ptr<const FolderState>> folders,
                                                             const QString& rootId) {
    std::vector<std::shared_ptr<const FolderState>> ordered;
    QSet<QString> placed{rootId};
    bool progress = true;
    while (!folders.empty() && progress) {
        progress = false;
        for (auto it = folders.begin(); it != folders.end();) {
            if (placed.contains((*it)->parentID)) {
                placed.insert((*it)->id);
                ordered.push_back(*it);
                it = folders.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
    }
    ordered.insert(ordered.end(), folders.begin(), folders.end());
    return ordered;
}

}  // namespace

QCoro::Task<void> ProSharedVaultMethods::_shareAlone(CredentialKind kind, QString elementId, QString folderId) {
    // Known offline: nothing is asked of the server, so no empty shared vault is left there.
    ProVaultEventsSteps::requireOnline(_vault);
    if (!_vault.isUnlocked()) throw VaultLockedException();
    auto self = _vault.shared_from_this();
    if (ElementIDX::isShared(elementId)) throw std::logic_error("the credential to share is already shared");
    const auto state = self->unlockedState();
    const auto element = state ? findElement(*state, kind, elementId) : nullptr;
    if (!element) throw std::logic_error("the credential to share is not in the vault");
    const std::int64_t sharedVaultId = co_await self->sharing().createSharedFolder(std::nullopt, true);
    co_await self->synchro()._launchProSharedVaultSynchro(sharedVaultId);
    const QString sharedRoot = stateID(sharedVaultId, QStringLiteral("0_0"));
    co_await self->elements().moveSharedVaultIntoFolder(sharedRoot, folderId, false);
    // The move copies what is still queued for the credential, and takes its copy back when the
    // shared vault did not receive it.
    switch (kind) {
        case CredentialKind::internetAccount:
            co_await self->elements().moveInternetAccount(elementId, sharedRoot, true);
            break;
        case CredentialKind::secureCode:
            co_await self->elements().moveSecureCode(elementId, sharedRoot, true);
            break;
        case CredentialKind::connectorAccount:
            co_await self->elements().moveConnectorAccount(elementId, sharedRoot, true);
            break;
        case CredentialKind::folder:
            throw std::logic_error("a folder is not shared alone");
    }
}

QCoro::Task<void> ProSharedVaultMethods::setupSharedVaultWithUniqueInternetAccount(QString elementId,
                                                                                   QString folderId) {
    co_await _shareAlone(CredentialKind::internetAccount, std::move(elementId), std::move(folderId));
}

QCoro::Task<void> ProSharedVaultMethods::setupSharedVaultWithUniqueSecureCode(QString elementId, QString folderId) {
    co_await _shareAlone(CredentialKind::secureCode, std::move(elementId), std::move(folderId));
}

QCoro::Task<void> ProSharedVaultMethods::setupSharedVaultWithUniqueConnectorAccount(QString elementId,
                                                                                    QString folderId) {
    co_await _shareAlone(CredentialKind::connectorAccount, std::move(elementId), std::move(folderId));
}

QCoro::Task<void> ProSharedVaultMethods::_unshare(std::int64_t sharedVaultId, QString destinationFolderId) {
    // Known offline: refused before anything is copied, as the move it starts with would be.
    ProVaultEventsSteps::requireOnline(_vault);
    // Only an owner: anyone else would keep a readable copy of what others share.
    checkSharedVaultAccess(sharedVaultId, SharedVaultOperation::unshare);
    if (ElementIDX::isShared(destinationFolderId)) throw MoveSharedVaultInsideSharedVaultException();
    auto self = _vault.shared_from_this();
    // What is still queued in the shared vault must be in the content that is copied.
    if (!sharedVault(sharedVaultId)->pendingEvents().empty())
        co_await _vault.synchro()._launchProSharedVaultSynchro(sharedVaultId);
    const auto held = sharedVault(sharedVaultId);
    if (!held) throw VaultLockedException();
    const auto shared = ProSharedVaultState::fromRawContent(sharedVaultId, held->content(), held->name());
    const DateTime date = _vault._environment()->clock->now();

    // Copies into the vault: a folder of the shared folder's name holds what the shared folder
    // held; a credential shared alone comes back alone.
    std::vector<KelvaroEvent> copies;
    std::vector<std::pair<CredentialKind, QString>> copied;
    QHash<QString, QString> newIds;
    auto& content = _vault.mutableRawContent();
    const auto copy = [&](const CredentialElementState& element, const QString& parent) {
        const QString newId = content.nextElementID();
        newIds.insert(element.id, newId);
        copies.push_back(copyCreationEvent(element, newId, parent, date));
        copied.emplace_back(element.kind(), newId);
    };
    QString root = destinationFolderId;
    if (!shared->isOneElementVault) {
        copy(*shared->rootFolder, destinationFolderId);
        root = newIds.value(shared->rootFolder->id);
    }
    const auto parentOf = [&](const CredentialElementState& element) { return newIds.value(element.parentID, root); };
    for (const auto& folder : parentsFirst(shared->folders, shared->rootFolder->id)) copy(*folder, parentOf(*folder));
    for (const auto& account : shared->internetAccounts) copy(*account, parentOf(*account));
    for (const auto& account : shared->connectorAccounts) copy(*account, parentOf(*account));
    for (const auto& code : shared->secureCodes) copy(*code, parentOf(*code));
    for (auto& event : copies) _vault.queueEvent(std::move(event));

    std::exception_ptr failure;
    try {
        co_await _vault.synchro()._launchProVaultSynchro();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Not uploaded: the copies go again, so that the shared vault, which stays, is not
        // doubled by a later upload.
        if (_vault.isUnlocked()) {
            for (auto it = copied.rbegin(); it != copied.rend(); ++it) {
                KelvaroEvent deletion = deletionEvent(it->first, it->second);
                _vault.mutableRawContent().applyEvent(deletion);
                _vault.queueEvent(std::move(deletion));
            }
            _vault.rebuildFullState();
        }
        std::rethrow_exception(failure);
    }
    if (!_vault.isUnlocked()) throw VaultLockedException();
    co_await deleteSharedVault(sharedVaultId, false);
    co_await _vault.synchro().launchFullSynchro();
}

QCoro::Task<void> ProSharedVaultMethods::unshareSharedInternetAccount(QString elementId, QString destinationFolderId) {
    co_await _unshareElement(std::move(elementId), std::move(destinationFolderId));
}

QCoro::Task<void> ProSharedVaultMethods::unshareSharedSecureCode(QString elementId, QString destinationFolderId) {
    co_await _unshareElement(std::move(elementId), std::move(destinationFolderId));
}

QCoro::Task<void> ProSharedVaultMethods::unshareSharedConnectorAccount(QString elementId, QString destinationFolderId) {
    co_await _unshareElement(std::move(elementId), std::move(destinationFolderId));
}

QCoro::Task<void> ProSharedVaultMethods::_unshareElement(QString elementId, QString destinationFolderId) {
    const auto sharedVaultId = ElementIDX::parentProSharedVaultID(elementId);
    if (!sharedVaultId) throw std::logic_error("the credential to unshare is not in a shared vault");
    co_await _unshare(*sharedVaultId, std::move(destinationFolderId));
}

QCoro::Task<void> ProSharedVaultMethods::unshareSharedFolder(std::int64_t sharedVaultId, QString destinationFolderId) {
    co_await _unshare(sharedVaultId, std::move(destinationFolderId));
}

}  // namespace kelvaro
