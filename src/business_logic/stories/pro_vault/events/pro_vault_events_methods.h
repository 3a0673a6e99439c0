#pragma once
// The events of one pro vault: the creation, edition, deletion and moves of its elements and
// folders, each in the container (the vault or one of its shared vaults) that holds it, and the
// sharing of a credential or a folder. Owned by its vault, whose content, queues and shared
// vaults it works on.

#include "business_logic/external_models/events/event_variant.h"
#include "business_logic/stories/elements/element_operations.h"
#include "business_logic/stories/elements/folder_operations.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class ProVaultOrchestrator;

class ProVaultEventsMethods final : public ElementOperations, public FolderOperations {
public:
    explicit ProVaultEventsMethods(ProVaultOrchestrator& vault) : _vault(vault) {}
    ProVaultEventsMethods(const ProVaultEventsMethods&) = delete;
    ProVaultEventsMethods& operator=(const ProVaultEventsMethods&) = delete;

    // Creations take their id from the counter of the container that receives them (the
    // parent's shared vault, or the vault itself), synchronise it and rebuild the state, also
    // when the synchronisation fails. Every operation refuses a locked vault with
    // VaultLockedException before it queues anything. Given onSyncFailure, a synchronisation
    // that fails once the element is queued is handed to it instead of being passed on.
    QCoro::Task<void> createInternetAccount(QString name, QString login, QString password, std::optional<QString> note,
                                            QStringList urls, std::optional<TotpUrlDescriptor> totp, QString parentId,
                                            SyncFailureHandler onSyncFailure = {}) override;
    QCoro::Task<void> createSecureCode(QString name, QString code, std::optional<QString> note, QString parentId,
                                       SyncFailureHandler onSyncFailure = {}) override;
    // Always in the vault's root folder, without a note.
    QCoro::Task<void> createConnectorAccount(QString name, QString partnerUrl, QString partnerUserId, QString password,
                                             JsonObjectList accountData) override;
    QCoro::Task<void> createCreditCard(QString title, QString number, QString nameOnCard, DateTime expiryDate,
                                       QString postalCode, std::optional<QString> cvv,
                                       SyncFailureHandler onSyncFailure = {}) override;
    QCoro::Task<void> createIban(QString title, QString number, QString bic, QString holderName,
                                 SyncFailureHandler onSyncFailure = {}) override;
    // Editions only queue (in the element's container), unless withSync: then the container is
    // synchronised and the state rebuilt; a failed synchronisation is passed on without rebuild.
    QCoro::Task<void> editInternetAccountName(QString id, QString name) override;
    QCoro::Task<void> editInternetAccountLogin(QString id, QString login, bool withSync = false) override;
    QCoro::Task<void> editInternetAccountPassword(QString id, QString password, bool withSync = false) override;
    // The list is stored as given.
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
    QCoro::Task<void> editCreditCardNumber(QString id, QString number) override;
    QCoro::Task<void> editCreditCardNameOnCard(QString id, QString nameOnCard) override;
    QCoro::Task<void> editCreditCardExpiryDate(QString id, DateTime expiryDate) override;
    QCoro::Task<void> editCreditCardCVV(QString id, std::optional<QString> cvv) override;
    QCoro::Task<void> editCreditCardPostalCode(QString id, QString postalCode) override;
    QCoro::Task<void> editIbanTitle(QString id, QString title) override;
    QCoro::Task<void> editIbanNumber(QString id, QString number) override;
    QCoro::Task<void> editIbanHolderName(QString id, QString holderName) override;
    QCoro::Task<void> editIbanBic(QString id, QString bic) override;
    // Appends the URL and synchronises; nothing for an empty URL or a locked vault;
    // std::out_of_range for an account the state does not hold.
    QCoro::Task<void> addInternetAccountUrl(QString id, QString url) override;
    QCoro::Task<void> deleteInternetAccount(QString id, bool withSync, bool withStateRebuild = true) override;
    QCoro::Task<void> deleteSecureCode(QString id, bool withSync, bool withStateRebuild = true) override;
    // Asks the partner first; the account stays (and nothing is queued) unless it answers done.
    QCoro::Task<DeletionStatus> deleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account,
                                                       bool withSync, bool withStateRebuild = true) override;
    // Without asking the partner; always synchronises and rebuilds.
    QCoro::Task<void> forceDeleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account) override;
    QCoro::Task<void> deleteCreditCard(QString id) override;
    QCoro::Task<void> deleteIban(QString id) override;

    // Moves refuse to run offline (ForbiddenOperationWhenOffline). Across containers an element
    // is copied into the destination, the destination uploaded, and only then the source
    // deleted: a failure between the two leaves a copy, never a loss.
    QCoro::Task<void> moveInternetAccount(QString id, QString targetFolderId, bool withSync,
                                          bool withStateRebuild = true) override;
    QCoro::Task<void> moveSecureCode(QString id, QString targetFolderId, bool withSync,
                                     bool withStateRebuild = true) override;
    QCoro::Task<void> moveConnectorAccount(QString id, QString targetFolderId, bool withSync,
                                           bool withStateRebuild = true) override;

    // A colleague is known by the company's directory: sharing asks no name.
    bool sharingNeedsMemberName() const override { return false; }
    QCoro::Task<void> shareCredential(CredentialKind kind, QString id, QString parentId,
                                      std::optional<QString> memberName) override;

    AccessLevel accessLevel(const QString& elementId) const override;
    std::vector<PasswordHistoryEntry> getPasswordEditionHistory(const QString& accountId) const override;
    std::vector<std::shared_ptr<const InternetAccountState>> shownInternetAccounts() const override;
    QCoro::Task<void> synchroniseWithSharedVaults() override;
    QCoro::Task<void> synchroniseThenRefresh() override;

    // --- folders ---
    QCoro::Task<void> createFolder(QString name, QString parentId) override;
    // The root folder of a shared folder renames its shared vault.
    QCoro::Task<void> editFolderName(QString id, QString name) override;
    // Deletes the folder and what it holds, each element in its own container. A shared vault
    // shown inside it is never deleted for its members: it moves to the folder's parent.
    QCoro::Task<void> deleteFolder(QString id, bool withSync, bool withStateRebuild) override;
    // Refuses to run offline (ForbiddenOperationWhenOffline). A folder showing a shared vault is
    // not moved into a shared vault (MoveSharedVaultInsideSharedVaultException); a shared
    // folder's root moved into a folder of the vault is placed there.
    QCoro::Task<void> moveFolder(QString id, QString targetFolderId, bool withSync, bool withStateRebuild) override;
    // idInSharedVault: any id inside the shared vault ("sv7/0_0", "sv7/3").
    QCoro::Task<void> moveSharedVaultIntoFolder(QString idInSharedVault, QString targetFolderId,
                                                bool withSync = true) override;
    QCoro::Task<void> makeFolderShared(QString folderId, QString folderName, QString parentId);
    // A colleague is known by the company's directory: the member name is not used.
    QCoro::Task<void> shareFolder(QString folderId, QString folderName, QString parentId,
                                  std::optional<QString> memberName) override;

private:
    ProVaultOrchestrator& _vault;
};

}  // namespace kelvaro
