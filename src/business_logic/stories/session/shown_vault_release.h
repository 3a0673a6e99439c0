#pragma once
// What the screens built from the vault a lock takes away (its trees, its rows, its elements
// with their strengths), held while the lock hides it and then let go on a worker: dropped on
// the UI thread, the tens of thousands of small objects of a large vault take longer than a
// frame to free. Nothing held is reachable from the screens once the vault is hidden, and it
// is freed right after.

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"

#include <memory>

namespace kelvaro {

class DeviceEnvironment;

class ShownVaultRelease {
public:
    // Takes hold of what the device's screens show now (nothing without an environment).
    explicit ShownVaultRelease(const DeviceEnvironment* environment);
    // Hands what it holds to a worker.
    ~ShownVaultRelease();
    ShownVaultRelease(const ShownVaultRelease&) = delete;
    ShownVaultRelease& operator=(const ShownVaultRelease&) = delete;

private:
    struct Shown {
        std::shared_ptr<const FolderTree> rootTree;
        std::shared_ptr<const FolderTree> credentialTree;
        FolderRows folderRows;
        PaymentList payments;
        InternetAccountList internetAccounts;
        SecureCodeList secureCodes;
        ConnectorAccountList connectorAccounts;
        FolderStateList folders;
        CreditCardList creditCards;
        IbanList ibans;
    };
    std::unique_ptr<Shown> _shown;
};

}  // namespace kelvaro
