#pragma once
// Every change of a personal vault's elements and folders: each builds events and queues them
// where the element lies (the vault itself, or the personal shared vault an id holding "/"
// names). Creations, editions, deletions, moves, folders and their sharing. Owned by its vault,
// whose content, queue and synchronisation it works through.

#include "business_logic/external_models/connector/deletion_status.h"
#include "business_logic/stories/elements/element_operations.h"
#include "business_logic/stories/elements/folder_operations.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class FolderState;
class KelvaroEvent;
class PersoVaultOrchestrator;
class SecureCodeState;

class PersoEventMethods final : public ElementOperations, public FolderOperations {
public:
    explicit PersoEventMethods(PersoVaultOrchestrator& vault) : _vault(vault) {}
    PersoEventMethods(const PersoEventMethods&) = delete;
    PersoEventMethods& operator=(const PersoEventMethods&) = delete;

    // Every operation below fails with VaultLockedException on a locked vault, and when a lock
    // comes while it waits, except the editions of accounts, codes, connector accounts and IBANs
    // and the placement of a shared vault, which fail with std::logic_error for want of the
    // queue; an id holding "/" names an element of that personal shared vault, whose event goes
    // to the shared vault under the inner ids.

    // This device's index, "_" and the next element number (stored back into the metadata).
    QString _nextElementID();
    // Appends to the queue; no synchronisation, no rebuild (the importer's sink).
    void addEvent(KelvaroEvent event);

    // Creations queue one event where the parent lies, synchronise that container and rebuild
    // (also after a failed synchronisation, whose failure is then passed on). Given
    // onSyncFailure, a synchronisation that fails once the element is queued is handed to it
    // instead: the creation itself stands.
    QCoro::Task<void> createInternetAccount(QString name, QString login, QString password, std::optional<QString> note,
                                            QStringList urls, std::optional<TotpUrlDescriptor> totp, QString parentId,
                                            SyncFailureHandler onSyncFailure = {}) override;
    QCoro::Task<void> createSecureCode(QString name, QString code, std::optional<QString> note, QString parentId,
                                       SyncFailureHandler onSyncFailure = {}) override;
    // Always in the personal root folder.
    QCoro::Task<void> createConnectorAccount(QString name, QString partnerUrl, QString partnerUserId, QString password,
                                             JsonObjectList accountData) override;
    // The card number is stored as its digits alone.
    QCoro::Task<void> createCreditCard(QString title, QString number, QString nameOnCard, DateTime expiryDate,
                                       QString postalCode, std::optional<QString> cvv,
                                       SyncFailureHandler onSyncFailure = {}) override;
    QCoro::Task<void> createIban(QString title, QString number, QString bic, QString holderName,
                                 SyncFailureHandler onSyncFailure = {}) override;

    // Editions queue one event each, whatever the element holds; with withSync they synchronise
    // the element's container and rebuild.
    QCoro::Task<void> editInternetAccountName(QString id, QString name) override;
    QCoro::Task<void> editInternetAccountLogin(QString id, QString login, bool withSync = false) override;
    QCoro::Task<void> editInternetAccountPassword(QString id, QString password, bool withSync = false) override;
    // The "https://" placeholders of empty fields are left out.
    QCoro::Task<void> editInternetAccountUrls(QString id, QStringList urls, bool withSync = false) override;
    QCoro::Task<void> editInternetAccountNote(QString id, std::optional<QString> note) override;
    QCoro::Task<void> editInternetAccountTotp(QString id, std::optional<TotpUrlDescriptor> totp) override;
    QCoro::Task<void> editSecureCodeName(QString id, QString name) override;
    QCoro::Task<void> editSecureCodeCode(QString id, QString code) override;
    QCoro::Task<void> editSecureCodeNote(QString id, std::optional<QString> note) override;
    QCoro::Task<void> editConnectorAccountName(QString id, QString name) override;
    QCoro::Task<void> editConnectorAccountNote(QString id, std::optional<QString> note) override;
    QCoro::Task<void> editConnectorAccountData(QString id, JsonObjectList accountData) override;
    QCoro::Task<void> editCreditCardTitle(QString id, QString title) override;
    // Stored as typed.
    QCoro::Task<void> editCreditCardNumber(QString id, QString number) override;
    QCoro::Task<void> editCreditCardNameOnCard(QString id, QString nameOnCard) override;
    QCoro::Task<void> editCreditCardExpiryDate(QString id, DateTime expiryDate) override;
    QCoro::Task<void> editCreditCardCVV(QString id, std::optional<QString> cvv) override;
    QCoro::Task<void> editCreditCardPostalCode(QString id, QString postalCode) override;
    QCoro::Task<void> editIbanTitle(QString id, QString title) override;
    QCoro::Task<void> editIbanNumber(QString id, QString number) override;
    QCoro::Task<void> editIbanHolderName(QString id, QString holderName) override;
    QCoro::Task<void> editIbanBic(QString id, QString bic) override;
    // Appends the URL to the account's list and synchronises; an empty URL, or a locked vault,
    // does nothing. std::out_of_range when the state has no such account.
    QCoro::Task<void> addInternetAccountUrl(QString id, QString url) override;

    // Deletions: one event per element. withStateRebuild rebuilds also after a failure.
    QCoro::Task<void> deleteInternetAccount(QString id, bool withSync, bool withStateRebuild = true) override;
    QCoro::Task<void> deleteSecureCode(QString id, bool withSync, bool withStateRebuild = true) override;
    // Asks the partner first; only `done` queues the deletion. Any other status keeps the
    // account and is returned.
    QCoro::Task<DeletionStatus> deleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account,
                                                       bool withSync, bool withStateRebuild = true) override;
    // Without asking the partner; always synchronises and rebuilds.
    QCoro::Task<void> forceDeleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account) override;
    QCoro::Task<void> deleteCreditCard(QString id) override;
    QCoro::Task<void> deleteIban(QString id) override;

    // Moves: one move event inside a container; across containers a copy under a new id in
    // the target, then the source's deletion (never a partner request).
    QCoro::Task<void> moveInternetAccount(QString id, QString targetFolderId, bool withSync,
                                          bool withStateRebuild = true) override;
    QCoro::Task<void> moveSecureCode(QString id, QString targetFolderId, bool withSync,
                                     bool withStateRebuild = true) override;
    QCoro::Task<void> moveConnectorAccount(QString id, QString targetFolderId, bool withSync,
                                           bool withStateRebuild = true) override;

    // --- folders ---
    // Both synchronise and rebuild. Renaming a shared vault's root folder renames the shared
    // vault.
    QCoro::Task<void> createFolder(QString name, QString parentId) override;
    QCoro::Task<void> editFolderName(QString id, QString name) override;

    // A connector account kept because its partner did not answer `done`.
    struct KeptConnectorAccount {
        QString id;
        DeletionStatus status;
        bool operator==(const KeptConnectorAccount&) const = default;
    };
    // Deletes what the state shows in the folder, depth first, then the folder; gives the
    // connector accounts that stayed (they keep their folder id).
    QCoro::Task<std::vector<KeptConnectorAccount>> deleteFolderKeepingRefused(QString id, bool withSync,
                                                                              bool withStateRebuild);
    // The same, for a story, which the connector accounts kept do not concern.
    QCoro::Task<void> deleteFolder(QString id, bool withSync, bool withStateRebuild) override;

    // Inside a container one move event; across containers the folder is recreated in the
    // target, its content moved into it, and only the emptied source folder is deleted.
    QCoro::Task<void> moveFolder(QString id, QString targetFolderId, bool withSync, bool withStateRebuild) override;
    // Places the shared vault holding the id in a personal folder (this member's own placement).
    QCoro::Task<void> moveSharedVaultIntoFolder(QString idInSharedVault, QString targetFolderId,
                                                bool withSync = true) override;

    // Turns a personal folder into a personal shared vault (the shared-vault family's work).
    QCoro::Task<void> makeFolderShared(QString folderId, QString folderName, QString memberName, QString parentId);
    // std::invalid_argument without a member name.
    QCoro::Task<void> shareFolder(QString folderId, QString folderName, QString parentId,
                                  std::optional<QString> memberName) override;

    // --- sharing and finding ---
    // The name the user shows to the other members is asked at each sharing.
    bool sharingNeedsMemberName() const override { return true; }
    // std::invalid_argument without a member name.
    QCoro::Task<void> shareCredential(CredentialKind kind, QString id, QString parentId,
                                      std::optional<QString> memberName) override;
    std::vector<std::shared_ptr<const InternetAccountState>> shownInternetAccounts() const override;
    // Owner outside shared vaults; else mine in the shared vault (reader when it is not
    // registered or I am no recipient).
    AccessLevel accessLevel(const QString& id) const override;
    // The passwords an internet account had, oldest first (empty ones left out).
    std::vector<PasswordHistoryEntry> getPasswordEditionHistory(const QString& id) const override;
    QCoro::Task<void> synchroniseWithSharedVaults() override;
    QCoro::Task<void> synchroniseThenRefresh() override;

private:
    friend class PersoVaultOrchestrator;

    // Queues a card or IBAN deletion, then synchronises.
    QCoro::Task<void> _queueDeletionAndSynchronise(KelvaroEvent deletion);
    // Sends an event of the element named by the id (full ids in the event) to its container.
    QCoro::Task<void> _routeElementEvent(KelvaroEvent event, QString elementId, bool withSync);
    // Synchronises the container that holds the id.
    QCoro::Task<void> _synchronizeContainerOf(QString id);
    // lockTest: VaultLockedException while locked; otherwise only the content is required.
    QCoro::Task<void> _edit(KelvaroEvent event, QString elementId, bool personalOnly, bool withSync,
                            bool lockTest = false);
    QCoro::Task<void> _deleteElement(KelvaroEvent deletion, QString id, bool withSync, bool withStateRebuild);
    // Gives the creation event its new id and parent in the parent's container, queues it there,
    // synchronises and rebuilds.
    QCoro::Task<void> _createElement(KelvaroEvent event, QString parentId, bool personalOnly,
                                     SyncFailureHandler onSyncFailure);
    QCoro::Task<void> _moveElement(CredentialKind kind, QString id, QString targetFolderId, bool withSync,
                                   bool withStateRebuild);
    // The deletion of a folder and of what the state shows in it; without askPartners the
    // connector accounts are deleted from the vault alone.
    QCoro::Task<std::vector<KeptConnectorAccount>> _deleteFolder(QString id, bool withSync, bool withStateRebuild,
                                                                 bool askPartners);
    // The copies of a folder's content into a shared vault that becomes that folder: each takes a
    // new inner id from the shared vault and hands it the element's copy in the folder of that
    // inner id, without synchronising; each gives the copy's inner id. A folder is copied alone.
    QCoro::Task<QString> _createAccountInSharedFolder(QString sharedVaultId,
                                                      std::shared_ptr<const InternetAccountState> account,
                                                      QString folderInnerId);
    QCoro::Task<QString> _createConnectorAccountInSharedFolder(QString sharedVaultId,
                                                               std::shared_ptr<const ConnectorAccountState> account,
                                                               QString folderInnerId);
    QCoro::Task<QString> _createSecureCodeInSharedFolder(QString sharedVaultId,
                                                         std::shared_ptr<const SecureCodeState> code,
                                                         QString folderInnerId);
    QCoro::Task<QString> _createFolderInSharedFolder(QString sharedVaultId, std::shared_ptr<const FolderState> folder,
                                                     QString folderInnerId);
    QCoro::Task<QString> _copyIntoSharedFolder(QString sharedVaultId,
                                               std::shared_ptr<const CredentialElementState> element,
                                               QString folderInnerId);
    // Copies the element into the target folder's container, then deletes the source.
    QCoro::Task<void> _moveElementAcross(std::shared_ptr<const CredentialElementState> element, QString targetFolderId,
                                         bool withSync);

    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
