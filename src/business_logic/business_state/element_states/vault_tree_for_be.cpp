#include "business_logic/business_state/element_states/vault_tree_for_be.h"

#include "foundation/json_io.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace kelvaro {

namespace {

const QString kRoot = QStringLiteral("0_0");

QString shieldWord(AggStrength strength) {
    switch (strength) {
        case AggStrength::red:
            return QStringLiteral("weak");
        case AggStrength::orange:
            return QStringLiteral("medium");
        case AggStrength::green:
            return QStringLiteral("strong");
        case AggStrength::unknown:
            break;
    }
    return QStringLiteral("unknown");
}

boost::json::array childrenToJson(const ItemsForBe& children) {
    ItemsForBe sorted = children;
    sortItemsForBe(sorted);
    boost::json::array out;
    out.reserve(sorted.size());
    for (const auto& child : sorted) out.push_back(child->toMap());
    return out;
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Builds the tree: an element is a child of the folder item whose id is its parentID, unless
// that id is the root or already names a folder higher on the path (whose children were
// placed there), as when two folders share an id.
class TreeBuilder {
public:
    TreeBuilder(const std::vector<std::shared_ptr<const InternetAccountState>>& accounts,
                const std::vector<std::shared_ptr<const FolderState>>& folders, const AccessLevelLookup& accessLevelOf,
                const AccountForBE::StrengthFunction& strength)
        : _accounts(accounts), _folders(folders), _accessLevelOf(accessLevelOf), _strength(strength) {
        for (qsizetype i = 0; i < static_cast<qsizetype>(folders.size()); ++i)
            _foldersByParent[folders[i]->parentID].push_back(i);
        for (qsizetype i = 0; i < static_cast<qsizetype>(accounts.size()); ++i)
            _accountsByParent[accounts[i]->parentID].push_back(i);
    }

    ItemsForBe roots() {
        ItemsForBe items;
        for (qsizetype i : _foldersByParent.value(kRoot)) {
            auto item = FolderForBE::fromState(*_folders[i]);
            fill(*item);
            items.push_back(std::move(item));
        }
        for (qsizetype i : _accountsByParent.value(kRoot)) items.push_back(account(*_accounts[i]));
        return items;
    }

private:
    std::shared_ptr<AccountForBE> account(const InternetAccountState& state) const {
        return AccountForBE::fromState(state, _accessLevelOf(state.id), _strength);
    }

    void fill(FolderForBE& folder) {
        if (folder.id == kRoot || _path.contains(folder.id)) return;
        _path.insert(folder.id);
        const auto childFolders = _foldersByParent.value(folder.id);
        std::vector<std::shared_ptr<FolderForBE>> subFolders;
        for (qsizetype i : childFolders) {
            auto item = FolderForBE::fromState(*_folders[i]);
            subFolders.push_back(item);
            folder.children.push_back(std::move(item));
        }
        for (qsizetype i : _accountsByParent.value(folder.id)) folder.children.push_back(account(*_accounts[i]));
        for (const auto& subFolder : subFolders) fill(*subFolder);
        _path.remove(folder.id);
    }

    const std::vector<std::shared_ptr<const InternetAccountState>>& _accounts;
    const std::vector<std::shared_ptr<const FolderState>>& _folders;
    const AccessLevelLookup& _accessLevelOf;
    const AccountForBE::StrengthFunction& _strength;
    QHash<QString, std::vector<qsizetype>> _foldersByParent;
    QHash<QString, std::vector<qsizetype>> _accountsByParent;
    QSet<QString> _path;
};

}  // namespace

ItemForBe::~ItemForBe() = default;

std::shared_ptr<FolderForBE> FolderForBE::fromState(const FolderState& folder) {
    auto item = std::make_shared<FolderForBE>();
    item->id = folder.id;
    item->name = folder.name;
    item->isShared = folder.isSharedVault;
    return item;
}

boost::json::object FolderForBE::toMap() const {
    boost::json::object o;
    o["type"] = "folder";
    o["id"] = json::stringValue(id);
    o["name"] = json::stringValue(name);
    o["isShared"] = isShared;
    o["children"] = childrenToJson(children);
    return o;
}

std::shared_ptr<AccountForBE> AccountForBE::fromState(const InternetAccountState& account, AccessLevel level,
                                                      const StrengthFunction& strength) {
    auto item = std::make_shared<AccountForBE>();
    item->id = account.id;
    item->name = account.name;
    item->login = account.login;
    item->redirectUrls = account.urls;
    item->hasPassword = account.hasPassword();
    item->pwdLength = account.password.size();
    item->passwordShield = changesContent(level) ? strength(account) : DetailedStrength::unknown();
    item->hasTotp = account.totp.has_value();
    item->canSeeSecrets = seesSecrets(level);
    item->canUpdateSecrets = changesContent(level);
    return item;
}

boost::json::object AccountForBE::toMap() const {
    boost::json::array urls;
    for (const QString& url : redirectUrls) urls.push_back(json::stringValue(url));
    boost::json::object o;
    o["type"] = "account";
    o["id"] = json::stringValue(id);
    o["name"] = json::stringValue(name);
    o["login"] = json::stringValue(login);
    o["redirectUrls"] = std::move(urls);
    o["hasPassword"] = hasPassword;
    o["pwdLength"] = pwdLength;
    o["passwordShield"] = json::stringValue(shieldWord(passwordShield.aggStrength));
    o["hasTotp"] = hasTotp;
    o["canSeeSecrets"] = canSeeSecrets;
    o["canUpdateSecrets"] = canUpdateSecrets;
    return o;
}

boost::json::object PersoVaultForBE::toMap() const {
    boost::json::object o;
    o["id"] = id;
    o["name"] = json::stringValue(name);
    o["isLocked"] = isLocked;
    o["children"] = childrenToJson(children);
    return o;
}

boost::json::object ProVaultForBE::toMap() const {
    boost::json::object o;
    o["id"] = id;
    o["bankName"] = json::stringValue(bankName);
    o["userEmail"] = json::stringValue(userEmail);
    o["isLocked"] = isLocked;
    o["children"] = childrenToJson(children);
    return o;
}

ItemsForBe computeFoldersAndAccountsForBE(const std::vector<std::shared_ptr<const InternetAccountState>>& accounts,
                                          const std::vector<std::shared_ptr<const FolderState>>& folders,
                                          const AccessLevelLookup& accessLevelOf,
                                          const AccountForBE::StrengthFunction& strength) {
    return TreeBuilder(accounts, folders, accessLevelOf, strength).roots();
}

ItemsForBe computeFoldersAndAccountsForBE(const std::vector<std::shared_ptr<const InternetAccountState>>& accounts,
                                          const std::vector<std::shared_ptr<const FolderState>>& folders,
                                          const AccessLevelLookup& accessLevelOf) {
    return computeFoldersAndAccountsForBE(accounts, folders, accessLevelOf, [](const InternetAccountState& s) {
        return getAccountStatePasswordStrength(s);
    });
}

void sortItemsForBe(ItemsForBe& items) {
    std::vector<std::pair<QString, std::shared_ptr<ItemForBe>>> keyed;
    keyed.reserve(items.size());
    for (auto& item : items) keyed.emplace_back(item->itemName().toLower(), std::move(item));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.second->isAccount() != b.second->isAccount()) return a.second->isAccount();
        return naturalLess(a.first, b.first);
    });
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = std::move(keyed[i].second);
}

bool naturalLess(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            // Compare the runs by value without converting them: no run is too long.
            qsizetype zerosA = 0;
            qsizetype zerosB = 0;
            while (i + zerosA < a.size() && a[i + zerosA] == QLatin1Char('0')) ++zerosA;
            while (j + zerosB < b.size() && b[j + zerosB] == QLatin1Char('0')) ++zerosB;
            qsizetype endA = i + zerosA;
            qsizetype endB = j + zerosB;
            while (endA < a.size() && isAsciiDigit(a[endA])) ++endA;
            while (endB < b.size() && isAsciiDigit(b[endB])) ++endB;
            const qsizetype significantA = endA - i - zerosA;
            const qsizetype significantB = endB - j - zerosB;
            if (significantA != significantB) return significantA < significantB;
            for (qsizetype k = 0; k < significantA; ++k) {
                const QChar da = a[i + zerosA + k];
                const QChar db = b[j + zerosB + k];
                if (da != db) return da < db;
            }
            if (zerosA != zerosB) return zerosA < zerosB;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

}  // namespace kelvaro
