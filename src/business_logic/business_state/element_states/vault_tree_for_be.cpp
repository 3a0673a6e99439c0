/*
 * Builds a tree of folders and accounts from flat lists linked by parent ids, and writes such a
 * tree as JSON. TreeBuilder indexes the elements by parent, then fills each root folder downwards,
 * and the vaults' toMap methods later sort and write the children level by level. Building,
 * writing and destroying a tree use explicit stacks, because the nesting depth comes from data and
 * could exhaust the call stack. The tree keeps input order, and sorting happens on copies of the
 * lists while writing.
 */
#include "business_logic/business_state/element_states/vault_tree_for_be.h"

#include "business_logic/external_models/elements/element_id.h"
#include "foundation/json_io.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace kelvaro {

namespace {

// The parent id of elements that lie directly in the vault.
const QString kRoot = QStringLiteral("0_0");

// Copies the list of pointers, not the items, so writing a const tree does not reorder it.
ItemsForBe sortedItems(const ItemsForBe& items) {
    ItemsForBe sorted = items;
    _sortItemForBe(sorted);
    return sorted;
}

// The children of a folder or a vault, sorted, folders written in full. Another recipient of
// a shared vault decides how deep its folders go, so the walk keeps its own stack; a chain
// deeper than a document may hold is refused like any document that deep.
boost::json::array childrenToJson(const ItemsForBe& children) {
    struct Level {
        const FolderForBE* folder;  // null for the outermost list
        ItemsForBe sorted;
        // Position in sorted of the next child to write. It survives while a sub-folder is being
        // written above this level on the stack.
        std::size_t next = 0;
        boost::json::array written{};
    };
    // Each folder takes two levels of the document (its object and its list of children); the
    // vault around them and an account inside the last take a few more.
    std::vector<Level> stack;
    stack.push_back(Level{nullptr, sortedItems(children)});
    for (;;) {
        Level& level = stack.back();
        if (level.next < level.sorted.size()) {
            const auto& item = level.sorted[level.next++];
            // Folders are taken apart here instead of calling their toMap, which would come back
            // into this function and recurse once per level.
            const auto* folder = item->isAccount() ? nullptr : dynamic_cast<const FolderForBE*>(item.get());
            if (folder == nullptr) {
                level.written.push_back(item->toMap());
                continue;
            }
            // The stack holds the outermost list plus one level per open folder. With the limit of
            // 60 named in the message, 60 open folders make 61 levels and the next folder throws.
            if (stack.size() > kMaxFolderDepth) throw JsonFormatError("children", "at most 60 nested folders");
            stack.push_back(Level{folder, sortedItems(folder->children)});  // `level` is not used after this
            continue;
        }
        // The move is spelled out because level.written is not a local variable and would
        // otherwise be copied.
        if (level.folder == nullptr) return std::move(level.written);
        boost::json::object o = level.folder->headerMap();
        // The list must leave the level before pop_back destroys it. The finished object then goes
        // to the parent, whose next child waits until now, so the sorted order holds.
        o["children"] = std::move(level.written);
        stack.pop_back();
        stack.back().written.push_back(std::move(o));
    }
}

// QChar::isDigit also accepts the digits of other scripts, which naturalLess could not compare by
// character value or strip of zeros.
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Builds the tree: an element is a child of the folder item whose id is its parentID, unless
// that id is the root or already names a folder higher on the path (whose children were
// placed there), as when two folders share an id.
class TreeBuilder {
public:
    // Keeps references to all four arguments, so they must outlive the builder. The two indexes
    // replace a search through all elements for every folder.
    TreeBuilder(const std::vector<std::shared_ptr<const InternetAccountState>>& accounts,
                const std::vector<std::shared_ptr<const FolderState>>& folders, const AccessLevelLookup& accessLevelOf,
                const AccountForBE::StrengthFunction& strength)
        : _accounts(accounts), _folders(folders), _accessLevelOf(accessLevelOf), _strength(strength) {
        for (qsizetype i = 0; i < static_cast<qsizetype>(folders.size()); ++i)
            _foldersByParent[folders[i]->parentID].push_back(i);
        for (qsizetype i = 0; i < static_cast<qsizetype>(accounts.size()); ++i)
            _accountsByParent[accounts[i]->parentID].push_back(i);
    }

    // Only what can be reached from the root appears: an element with an unknown parent, or
    // folders that are each other's parents, are left out.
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

    // Depth first with a stack of its own: the folders of a shared vault may be nested as
    // deep as another recipient likes.
    void fill(FolderForBE& top) {
        struct Level {
            // Not owning. The item belongs to its parent's children or to roots(), and stays at
            // its address when those lists or the stack grow.
            FolderForBE* folder;
            std::vector<std::shared_ptr<FolderForBE>> subFolders;
            std::size_t next = 0;
        };
        std::vector<Level> stack;
        const auto enter = [&](FolderForBE& folder) {
            // A folder refused here keeps its place in the tree but gets no children. If folder A
            // contains B and B contains a folder with A's id, that inner one stays empty and the
            // walk ends.
            if (folder.id == kRoot || _path.contains(folder.id)) return;
            _path.insert(folder.id);
            Level level{&folder, {}};
            // value() returns an empty list for a folder without sub-folders and adds no key to
            // the index.
            for (qsizetype i : _foldersByParent.value(folder.id)) {
                auto item = FolderForBE::fromState(*_folders[i]);
                level.subFolders.push_back(item);
                folder.children.push_back(std::move(item));
            }
            for (qsizetype i : _accountsByParent.value(folder.id)) folder.children.push_back(account(*_accounts[i]));
            stack.push_back(std::move(level));
        };
        enter(top);
        while (!stack.empty()) {
            Level& level = stack.back();
            if (level.next < level.subFolders.size()) {
                const auto subFolder = level.subFolders[level.next++];
                enter(*subFolder);  // may grow the stack: `level` is not used after this
                continue;
            }
            // An id blocks only the folders below it. Once removed, a folder with the same id on
            // another branch is filled as well, and the path is empty again for the next root
            // folder.
            _path.remove(level.folder->id);
            stack.pop_back();
        }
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

FolderForBE::~FolderForBE() {
    // Released one level at a time: a long chain of folders would otherwise be destroyed by a
    // recursion as deep as the chain.
    ItemsForBe pending = std::move(children);
    while (!pending.empty()) {
        std::shared_ptr<ItemForBe> item = std::move(pending.back());
        pending.pop_back();
        // Someone else still holds this item, so its children must stay. Only the reference held
        // here is dropped.
        if (item.use_count() != 1) continue;
        if (auto* folder = dynamic_cast<FolderForBE*>(item.get())) {
            for (auto& child : folder->children) pending.push_back(std::move(child));
            // With its children moved to pending, the item is destroyed at the end of this pass
            // with an empty list, and its own destructor has nothing to walk.
            folder->children.clear();
        }
    }
}

// Leaves out the children so that toMap and childrenToJson can add them in their own way around
// the same header.
boost::json::object FolderForBE::headerMap() const {
    boost::json::object o;
    o["type"] = "folder";
    o["id"] = json::stringValue(id);
    o["name"] = json::stringValue(name);
    o["isShared"] = isShared;
    return o;
}

boost::json::object FolderForBE::toMap() const {
    boost::json::object o = headerMap();
    o["children"] = childrenToJson(children);
    return o;
}

// The item receives facts about the password, its presence, length and strength, but not the
// password. The access level decides both flags and whether the strength is computed.
std::shared_ptr<AccountForBE> AccountForBE::fromState(const InternetAccountState& account, AccessLevel level,
                                                      const StrengthFunction& strength) {
    auto item = std::make_shared<AccountForBE>();
    item->id = account.id;
    item->name = account.name;
    item->login = account.login;
    item->redirectUrls = account.urls;
    item->hasPassword = account.hasPassword();
    // Counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts as
    // two.
    item->pwdLength = account.password.size();
    // The strength function is not called for a level that cannot change the content; the shield
    // is then unknown.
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
    // Only the overall strength is written, as a word; the rest of the detailed result stays out
    // of the document.
    o["passwordShield"] = json::stringValue(passwordShieldWord(passwordShield.aggStrength));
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
                                          const AccessLevelLookup& accessLevelOf, ErrorReporter& reporter) {
    // The lambda holds the reporter by reference. That is enough because the whole tree is built
    // before this call returns.
    return computeFoldersAndAccountsForBE(accounts, folders, accessLevelOf, [&reporter](const InternetAccountState& s) {
        return getAccountStatePasswordStrength(s, reporter);
    });
}

QString passwordShieldWord(AggStrength strength) {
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
    // Also reached by a value outside the enumerators.
    return QStringLiteral("unknown");
}

void _sortItemForBe(ItemsForBe& items) {
    std::vector<std::pair<QString, std::shared_ptr<ItemForBe>>> keyed;
    keyed.reserve(items.size());
    // Each name is lowered once here rather than in every comparison. The items are moved out, so
    // the list holds null pointers until the last loop puts them back.
    for (auto& item : items) keyed.emplace_back(item->itemName().toLower(), std::move(item));
    // Stable, so items of one kind whose lowered names are equal keep the order they came in.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        // Accounts come before folders, whatever their names.
        if (a.second->isAccount() != b.second->isAccount()) return a.second->isAccount();
        return naturalLess(a.first, b.first);
    });
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = std::move(keyed[i].second);
}

// Orders text with runs of digits taken as numbers, so "file2" comes before "file10". Other
// characters compare by code unit, which makes case count; _sortItemForBe lowers the names first.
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
            // Without leading zeros the longer run is the larger number: 2 has one digit and 10
            // has two. Runs of equal length are settled by their first differing digit.
            if (significantA != significantB) return significantA < significantB;
            for (qsizetype k = 0; k < significantA; ++k) {
                const QChar da = a[i + zerosA + k];
                const QChar db = b[j + zerosB + k];
                if (da != db) return da < db;
            }
            // Equal values with different zeros are told apart at once, before the text that
            // follows: "a1c" precedes "a01b". Without this "a1" and "a01" would count as equal.
            if (zerosA != zerosB) return zerosA < zerosB;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // One text has run out, so the one with less left comes first: "ab" before "abc". For
    // identical texts both sides are 0 and the result is false, as sorting requires.
    return a.size() - i < b.size() - j;
}

}  // namespace kelvaro
