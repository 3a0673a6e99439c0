#pragma once
// The tree of a vault that a browser extension receives when it asks for the vault list:
// folders and internet accounts only, reduced to what an extension may know (no password,
// its length and a strength word instead). Built anew for each request and written at once.

#include "business_logic/business_state/element_states/folder_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/services/password/password_strength.h"

#include <boost/json/fwd.hpp>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kelvaro {

class ItemForBe {
public:
    virtual ~ItemForBe();
    virtual bool isAccount() const = 0;
    virtual const QString& itemName() const = 0;
    virtual boost::json::object toMap() const = 0;
};

using ItemsForBe = std::vector<std::shared_ptr<ItemForBe>>;

class FolderForBE final : public ItemForBe {
public:
    FolderForBE() = default;
    FolderForBE(const FolderForBE&) = default;
    FolderForBE& operator=(const FolderForBE&) = default;
    ~FolderForBE() override;

    QString id;
    QString name{};
    bool isShared = false;  // the root folder of a shared vault
    ItemsForBe children;

    // No children yet.
    static std::shared_ptr<FolderForBE> fromState(const FolderState& folder);

    bool isAccount() const override { return false; }
    const QString& itemName() const override { return name; }
    // {"type": "folder", "id", "name", "isShared", "children"}, children sorted. Throws
    // JsonFormatError when folders are nested deeper than a document may hold.
    boost::json::object toMap() const override;
    // The same without "children".
    boost::json::object headerMap() const;
};

class AccountForBE final : public ItemForBe {
public:
    QString id;
    QString name{};
    QString login;
    QStringList redirectUrls;
    bool hasPassword = false;
    std::int64_t pwdLength = 0;  // in UTF-16 code units
    DetailedStrength passwordShield;
    bool hasTotp = false;
    bool canSeeSecrets = false;
    bool canUpdateSecrets = false;

    using StrengthFunction = std::function<DetailedStrength(const InternetAccountState&)>;
    // The strength is weighed only for a level that changes content; the others get the
    // unknown strength. The password itself is not kept.
    static std::shared_ptr<AccountForBE> fromState(const InternetAccountState& account, AccessLevel level,
                                                   const StrengthFunction& strength);

    bool isAccount() const override { return true; }
    const QString& itemName() const override { return name; }
    // {"type": "account", "id", "name", "login", "redirectUrls", "hasPassword", "pwdLength",
    // "passwordShield" (weak, medium, strong or unknown), "hasTotp", "canSeeSecrets",
    // "canUpdateSecrets"}.
    boost::json::object toMap() const override;
};

struct PersoVaultForBE {
    std::int64_t id = 0;  // the vault index
    QString name{};
    bool isLocked = true;
    ItemsForBe children{};  // none when locked

    // {"id", "name", "isLocked", "children"}, children sorted.
    boost::json::object toMap() const;
};

struct ProVaultForBE {
    std::int64_t id = 0;  // the vault index
    QString bankName{};
    QString userEmail{};
    bool isLocked = true;
    ItemsForBe children{};  // none when locked

    // {"id", "bankName", "userEmail", "isLocked", "children"}, children sorted.
    boost::json::object toMap() const;
};

// The access level that the element's own vault gives (owned outside any shared vault).
using AccessLevelLookup = std::function<AccessLevel(const QString& elementId)>;

// The root items of one unlocked vault: folders at the root, each filled with its
// sub-folders and accounts, then the accounts at the root. Elements that no chain of folders
// links to the root are left out; each element lies only under its own parent.
ItemsForBe computeFoldersAndAccountsForBE(const std::vector<std::shared_ptr<const InternetAccountState>>& accounts,
                                          const std::vector<std::shared_ptr<const FolderState>>& folders,
                                          const AccessLevelLookup& accessLevelOf,
                                          const AccountForBE::StrengthFunction& strength);
// The same with the password strength of the password tools, whose failures go to the reporter.
ItemsForBe computeFoldersAndAccountsForBE(const std::vector<std::shared_ptr<const InternetAccountState>>& accounts,
                                          const std::vector<std::shared_ptr<const FolderState>>& folders,
                                          const AccessLevelLookup& accessLevelOf, ErrorReporter& reporter);

// The word extensions receive for a strength level: "weak", "medium", "strong" or "unknown".
QString passwordShieldWord(AggStrength strength);

// The order of one level as written: accounts before folders, each kind by the natural order
// of the lower-cased names.
void _sortItemForBe(ItemsForBe& items);
// Runs of decimal digits compare by value, at equal value the run with fewer leading zeros
// first; other characters by UTF-16 code unit: "a1" < "a01" < "a9" < "a10".
bool naturalLess(const QString& a, const QString& b);

}  // namespace kelvaro
