#pragma once
// What a story does to the elements of a vault, whatever its kind: create, edit, delete, move,
// find and share them, and synchronise what it changed. Its folders are the FolderOperations',
// its import and export the ImportExportOperations'. The personal and the pro engines both
// implement it; the stories reach the current vault's through elementOperationsOf and never ask
// which kind of vault it is.
//
// Every operation refuses a locked vault with VaultLockedException, but addInternetAccountUrl,
// which does nothing then. An id holding "/" names an element inside a shared vault; its event
// goes to that shared vault.

#include "business_logic/business_state/element_states/credential_element_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/state_roots/current_vault.h"
#include "business_logic/business_state/vault_list/vault_orchestrator_interfaces.h"
#include "business_logic/external_models/connector/deletion_status.h"
#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/external_models/elements/password_history_entry.h"
#include "business_logic/external_models/events/event_kind.h"
#include "business_logic/external_models/totp/totp_url_descriptor.h"
#include "foundation/date_time.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class ConnectorAccountState;
class DeviceEnvironment;

class ElementOperations {
public:
    virtual ~ElementOperations() = default;

    // --- creation: queued where the parent lies, then that container is synchronised and the
    // state rebuilt (also after a failed synchronisation, whose failure is then passed on). Given
    // onSyncFailure, a synchronisation that fails once the element is queued is handed to it
    // instead: the creation itself stands.
    virtual QCoro::Task<void> createInternetAccount(QString name, QString login, QString password,
                                                    std::optional<QString> note, QStringList urls,
                                                    std::optional<TotpUrlDescriptor> totp, QString parentId,
                                                    SyncFailureHandler onSyncFailure = {}) = 0;
    virtual QCoro::Task<void> createSecureCode(QString name, QString code, std::optional<QString> note,
                                               QString parentId, SyncFailureHandler onSyncFailure = {}) = 0;
    // Always in the vault's root folder.
    virtual QCoro::Task<void> createConnectorAccount(QString name, QString partnerUrl, QString partnerUserId,
                                                     QString password, JsonObjectList accountData) = 0;
    virtual QCoro::Task<void> createCreditCard(QString title, QString number, QString nameOnCard, DateTime expiryDate,
                                               QString postalCode, std::optional<QString> cvv,
                                               SyncFailureHandler onSyncFailure = {}) = 0;
    virtual QCoro::Task<void> createIban(QString title, QString number, QString bic, QString holderName,
                                         SyncFailureHandler onSyncFailure = {}) = 0;

    // --- edition: one event queued in the element's container; with withSync the container is
    // synchronised and the state rebuilt.
    virtual QCoro::Task<void> editInternetAccountName(QString id, QString name) = 0;
    virtual QCoro::Task<void> editInternetAccountLogin(QString id, QString login, bool withSync = false) = 0;
    virtual QCoro::Task<void> editInternetAccountPassword(QString id, QString password, bool withSync = false) = 0;
    virtual QCoro::Task<void> editInternetAccountUrls(QString id, QStringList urls, bool withSync = false) = 0;
    virtual QCoro::Task<void> editInternetAccountNote(QString id, std::optional<QString> note) = 0;
    virtual QCoro::Task<void> editInternetAccountTotp(QString id, std::optional<TotpUrlDescriptor> totp) = 0;
    virtual QCoro::Task<void> editSecureCodeName(QString id, QString name) = 0;
    virtual QCoro::Task<void> editSecureCodeCode(QString id, QString code) = 0;
    virtual QCoro::Task<void> editSecureCodeNote(QString id, std::optional<QString> note) = 0;
    virtual QCoro::Task<void> editConnectorAccountName(QString id, QString name) = 0;
    virtual QCoro::Task<void> editConnectorAccountNote(QString id, std::optional<QString> note) = 0;
    virtual QCoro::Task<void> editConnectorAccountData(QString id, JsonObjectList accountData) = 0;
    virtual QCoro::Task<void> editCreditCardTitle(QString id, QString title) = 0;
    virtual QCoro::Task<void> editCreditCardNumber(QString id, QString number) = 0;
    virtual QCoro::Task<void> editCreditCardNameOnCard(QString id, QString nameOnCard) = 0;
    virtual QCoro::Task<void> editCreditCardExpiryDate(QString id, DateTime expiryDate) = 0;
    virtual QCoro::Task<void> editCreditCardCVV(QString id, std::optional<QString> cvv) = 0;
    virtual QCoro::Task<void> editCreditCardPostalCode(QString id, QString postalCode) = 0;
    virtual QCoro::Task<void> editIbanTitle(QString id, QString title) = 0;
    virtual QCoro::Task<void> editIbanNumber(QString id, QString number) = 0;
    virtual QCoro::Task<void> editIbanHolderName(QString id, QString holderName) = 0;
    virtual QCoro::Task<void> editIbanBic(QString id, QString bic) = 0;
    // Appends the URL to the account's list and synchronises; an empty URL, or a locked vault,
    // does nothing.
    virtual QCoro::Task<void> addInternetAccountUrl(QString id, QString url) = 0;

    // --- deletion: one event per element; withStateRebuild rebuilds also after a failure.
    virtual QCoro::Task<void> deleteInternetAccount(QString id, bool withSync, bool withStateRebuild = true) = 0;
    virtual QCoro::Task<void> deleteSecureCode(QString id, bool withSync, bool withStateRebuild = true) = 0;
    // Asks the partner first; only `done` queues the deletion. Any other status keeps the
    // account and is returned.
    virtual QCoro::Task<DeletionStatus> deleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account,
                                                               bool withSync, bool withStateRebuild = true) = 0;
    // Without asking the partner; always synchronises and rebuilds.
    virtual QCoro::Task<void> forceDeleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account) = 0;
    virtual QCoro::Task<void> deleteCreditCard(QString id) = 0;
    virtual QCoro::Task<void> deleteIban(QString id) = 0;

    // --- moves
    virtual QCoro::Task<void> moveInternetAccount(QString id, QString targetFolderId, bool withSync,
                                                  bool withStateRebuild = true) = 0;
    virtual QCoro::Task<void> moveSecureCode(QString id, QString targetFolderId, bool withSync,
                                             bool withStateRebuild = true) = 0;
    virtual QCoro::Task<void> moveConnectorAccount(QString id, QString targetFolderId, bool withSync,
                                                   bool withStateRebuild = true) = 0;

    // --- sharing
    // Whether sharing asks the user the name the other members will see.
    virtual bool sharingNeedsMemberName() const = 0;
    // Shares one credential alone in a new shared vault placed in its folder. memberName is the
    // user's name there when sharingNeedsMemberName.
    virtual QCoro::Task<void> shareCredential(CredentialKind kind, QString id, QString parentId,
                                              std::optional<QString> memberName) = 0;

    // --- finding
    // Owner outside shared vaults; else the user's own level in the element's shared vault.
    virtual AccessLevel accessLevel(const QString& id) const = 0;
    // The passwords an internet account had, oldest first.
    virtual std::vector<PasswordHistoryEntry> getPasswordEditionHistory(const QString& id) const = 0;
    // The internet accounts the unlocked state shows; VaultLockedException while locked.
    virtual std::vector<std::shared_ptr<const InternetAccountState>> shownInternetAccounts() const = 0;

    // --- synchronisation
    // The vault and the shared vaults where accounts and codes may sit; the shared vaults'
    // failures are reported by the synchronisation itself and are not passed on.
    virtual QCoro::Task<void> synchroniseWithSharedVaults() = 0;
    // The vault's own synchronisation, then a rebuild.
    virtual QCoro::Task<void> synchroniseThenRefresh() = 0;
};

// The element operations of that vault of the environment; std::logic_error when the vault
// list holds no orchestrator for it. Looked up again for each piece of work, as the vault list
// may have replaced the orchestrator meanwhile.
std::shared_ptr<ElementOperations> elementOperationsOf(const DeviceEnvironment& environment, CurrentVault vault);

}  // namespace kelvaro
