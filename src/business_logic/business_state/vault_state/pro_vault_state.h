#pragma once
// The state of a professional vault: locked, or the view rebuilt whole from its folded
// content and the contents of its shared vaults after every change. States compare by
// identity (held as std::shared_ptr<const T>), so every publication notifies.

#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/business_state/element_states/folder_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/external_models/elements/credit_card_dto.h"
#include "business_logic/external_models/elements/iban_dto.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace kelvaro {

class RawProVaultContent;
class RawProSharedVaultContent;

// The view of one professional shared vault: its elements under the ids
// "sv<shared vault id>/<element id>".
struct ProSharedVaultState {
    std::shared_ptr<const FolderState> rootFolder;  // stands for the shared vault in the tree
    std::vector<std::shared_ptr<const FolderState>> folders;
    std::vector<std::shared_ptr<const InternetAccountState>> internetAccounts;
    std::vector<std::shared_ptr<const ConnectorAccountState>> connectorAccounts;
    std::vector<std::shared_ptr<const SecureCodeState>> secureCodes;
    // The shared vault holds a single element rather than a folder.
    bool isOneElementVault = false;

    // name: the shared vault's name as the server gives it. A content without the
    // one-element flag is a folder vault.
    static std::shared_ptr<const ProSharedVaultState> fromRawContent(std::int64_t sharedVaultId,
                                                                     const RawProSharedVaultContent& content,
                                                                     const QString& name);
    // The shared vault id as decimal text, from the root folder's id.
    QString sharedVaultId() const;
};

class ProVaultStateLocked {
public:
    static std::shared_ptr<const ProVaultStateLocked> make() { return std::make_shared<const ProVaultStateLocked>(); }
};

class ProVaultStateUnlocked {
public:
    struct Contents {
        std::vector<CreditCardDTO> creditCards;
        std::vector<IbanDTO> ibans;
        std::vector<std::shared_ptr<const FolderState>> folders;
        std::vector<std::shared_ptr<const SecureCodeState>> secureCodes;
        std::vector<std::shared_ptr<const InternetAccountState>> internetAccounts;
        std::vector<std::shared_ptr<const ConnectorAccountState>> connectorAccounts;
    };
    explicit ProVaultStateUnlocked(Contents contents);
    ProVaultStateUnlocked(const ProVaultStateUnlocked&) = delete;
    ProVaultStateUnlocked& operator=(const ProVaultStateUnlocked&) = delete;

    // The vault's own elements, then those of its shared vaults (in the orchestrator's
    // order): a folder vault shows as a shared root folder under the folder where the user
    // placed it, a one-element vault as its element alone in that folder. An own element that
    // reads exactly as in the former state, if given, keeps its state there (the same object),
    // so that what screens derived from it stands.
    static std::shared_ptr<const ProVaultStateUnlocked> rebuild(
        const RawProVaultContent& content, const std::vector<std::shared_ptr<const ProSharedVaultState>>& sharedVaults,
        const ProVaultStateUnlocked* former = nullptr);

    const std::vector<CreditCardDTO> creditCards;
    const std::vector<IbanDTO> ibans;
    const std::vector<std::shared_ptr<const FolderState>> folders;
    const std::vector<std::shared_ptr<const SecureCodeState>> secureCodes;
    const std::vector<std::shared_ptr<const InternetAccountState>> internetAccounts;
    const std::vector<std::shared_ptr<const ConnectorAccountState>> connectorAccounts;

    // The same element states (the same objects) in the same order, and the same payment records.
    bool sameElementsAs(const ProVaultStateUnlocked& other) const;

    // The records whose parentID is exactly id, in stored order.
    std::vector<std::shared_ptr<const FolderState>> listFoldersWithParentID(const QString& id) const;
    std::vector<std::shared_ptr<const SecureCodeState>> listCodesWithParentID(const QString& id) const;
    std::vector<std::shared_ptr<const ConnectorAccountState>> listConnectorAccountsWithParentID(
        const QString& id) const;
    std::vector<std::shared_ptr<const InternetAccountState>> listInternetAccountsWithParentID(const QString& id) const;

    // Whether a shared folder lies below the folder, at any depth (cycles end the walk).
    bool hasSharedVaultChild(const QString& folderId, const QSet<QString>& alreadyCheckedFolders = {}) const;
};

using ProVaultState =
    std::variant<std::shared_ptr<const ProVaultStateLocked>, std::shared_ptr<const ProVaultStateUnlocked>>;

}  // namespace kelvaro
