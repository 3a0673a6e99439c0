// Deletions of the personal vault's elements and folders.

#include "business_logic/platform_and_web_services/connector_api/connector_api.h"
#include "business_logic/stories/perso_vault/methods/element_event_builders.h"
#include "business_logic/stories/perso_vault/methods/folder_walk.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

// Queues the deletion in the container that the id names, through _routeElementEvent. A failure is
// held in failure instead of escaping, so that _endOperation can still rebuild the state before it
// throws it again. self keeps the vault alive while the task is suspended: the coroutine frame
// otherwise holds only this.
QCoro::Task<void> PersoVaultElements::deleteInternetAccount(QString id, bool withSync, bool withStateRebuild) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    try {
        auto step = _routeElementEvent(InternetAccountDeletionEvent{id}, id, withSync);
        co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, withStateRebuild);
}

QCoro::Task<void> PersoVaultElements::deleteSecureCode(QString id, bool withSync, bool withStateRebuild) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    try {
        auto step = _routeElementEvent(SecureCodeDeletionEvent{id}, id, withSync);
        co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, withStateRebuild);
}

// Asks the partner first and queues the vault's own deletion only on DeletionStatus::done; another
// status is given back with nothing queued. A request that throws passes straight to the caller,
// again with nothing queued.
QCoro::Task<DeletionStatus> PersoVaultElements::deleteConnectorAccount(
    std::shared_ptr<const ConnectorAccountState> account, bool withSync, bool withStateRebuild) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    auto request = connector_api::deleteAccountAndData(account->url, account->login, account->password,
                                                       _vault._reporter);
    const DeletionStatus status = co_await std::move(request);
    // The vault may have been locked during the request, so the token is checked before the
    // content is touched.
    _vault._ensureUnlockedSince(token);
    if (status != DeletionStatus::done) {
        // The partner kept the account: so does the vault.
        _vault._endOperation(token, nullptr, withStateRebuild);
        co_return status;
    }
    std::exception_ptr failure;
    try {
        auto step = _routeElementEvent(ConnectorAccountDeletionEvent{account->id}, account->id, withSync);
        co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, withStateRebuild);
    co_return DeletionStatus::done;
}

// Removes the account from the vault without asking the partner, for example after
// deleteConnectorAccount gave another status than done. The caller has no choice about
// synchronisation and rebuild here.
QCoro::Task<void> PersoVaultElements::forceDeleteConnectorAccount(
    std::shared_ptr<const ConnectorAccountState> account) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    try {
        auto step = _routeElementEvent(ConnectorAccountDeletionEvent{account->id}, account->id, true);
        co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, true);
}

QCoro::Task<void> PersoVaultElements::_queueDeletionAndSynchronise(KelvaroEvent deletion) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    // Queued outside the try block: a failed synchronisation is reported, but nothing here takes
    // the deletion out of the queue again.
    _vault.mutableRawContent().eventQueue.push_back(std::move(deletion));
    std::exception_ptr failure;
    try {
        co_await _vault.synchro().launchDeviceSynchro(nullptr);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, true);
}

QCoro::Task<void> PersoVaultElements::deleteCreditCard(QString id) {
    return _queueDeletionAndSynchronise(CreditCardDeletionEvent{id});
}

QCoro::Task<void> PersoVaultElements::deleteIban(QString id) {
    return _queueDeletionAndSynchronise(IbanDeletionEvent{id});
}

// Deletes the content before the folder that holds it: for a folder F with a sub-folder G that
// holds a secure code c, the events are c, G, then F. The inner steps pass false for
// synchronisation, so withSync acts on F's event alone.
QCoro::Task<std::vector<PersoVaultFolders::KeptConnectorAccount>> PersoVaultFolders::deleteFolderKeepingRefused(
    QString id, bool withSync, bool withStateRebuild) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    // Every step reads the content as it was when the deletion began.
    const auto steps = walkFolder(*_vault.unlockedState(), id);
    std::vector<KeptConnectorAccount> kept;
    // A failure among the content's deletions is passed on at once, without the folder's own
    // deletion and without a rebuild; what was queued before it stays queued.
    for (const auto& step : steps) {
        if (step.kind == FolderWalkStep::Kind::enter) continue;
        if (step.kind == FolderWalkStep::Kind::leave) {
            // The folder's own leave step ends the loop: its deletion is made below, where a
            // failure still gets its rebuild and withSync applies.
            if (step.folderId == id) break;
            auto deletion =
                _vault.elements()._routeElementEvent(FolderDeletionEvent{step.folderId}, step.folderId, false);
            co_await std::move(deletion);
        } else if (step.element->kind() == CredentialKind::connectorAccount) {
            auto account = std::static_pointer_cast<const ConnectorAccountState>(step.element);
            auto deletion = _vault.elements().deleteConnectorAccount(account, false, false);
            const DeletionStatus status = co_await std::move(deletion);
            // A refusal does not stop the loop; the account's id and the partner's answer go into
            // the result, so that the caller can act on them.
            if (status != DeletionStatus::done) kept.push_back({account->id, status});
        } else {
            auto deletion = _vault.elements()._routeElementEvent(deletionEvent(step.element->kind(), step.element->id),
                                                                 step.element->id, false);
            co_await std::move(deletion);
        }
        // The step may have suspended: the check stops the loop before it queues into the content
        // of another unlocked period.
        _vault._ensureUnlockedSince(token);
    }
    std::exception_ptr failure;
    try {
        auto step = _vault.elements()._routeElementEvent(FolderDeletionEvent{id}, id, withSync);
        co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, withStateRebuild);
    co_return kept;
}

}  // namespace kelvaro
