/*
 * Checks how flat lists of accounts and folders become the tree of items sent out as JSON, and how
 * that tree is written. computeFoldersAndAccountsForBE links each element under its parent,
 * starting from the root id "0_0"; a vault object then holds the roots, and its toMap() sorts and
 * writes them. The two steps order things differently, so tests read the tree through outline()
 * and the written form through the JSON values. Access level and password strength come in as
 * callbacks, which lets a test fix or count them. The last test covers very deep chains of
 * folders.
 */
#include "business_logic/business_state/element_states/vault_tree_for_be.h"
#include "foundation/json_io.h"

#include <gtest/gtest.h>

using namespace kelvaro;

namespace {

using Accounts = std::vector<std::shared_ptr<const InternetAccountState>>;
using Folders = std::vector<std::shared_ptr<const FolderState>>;

// The URL is derived from the id, and the password is non-empty unless a test passes "" to get an
// account without one.
std::shared_ptr<const InternetAccountState> accountState(QString id, QString name, QString parent,
                                                         QString password = "pw") {
    return InternetAccountState::make({.id = id,
                                       .name = name,
                                       .parentID = parent,
                                       .urls = {"https://" + id + ".example"},
                                       .login = "login",
                                       .password = password});
}

std::shared_ptr<const FolderState> folderState(QString id, QString name, QString parent, bool shared = false) {
    return FolderState::make(id, name, parent, shared);
}

// A fixed rating for tests that are not about strength. Its entropic part is what appears as
// "strong" under passwordShield.
DetailedStrength green(const InternetAccountState&) {
    return {AggStrength::green, 0, EntropicStrength::strong};
}

// Grants full access whatever id it is asked about, so secrets and strength are not withheld.
AccessLevel owned(const QString&) {
    return AccessLevel::OwnerAccess;
}

// "A(B(x)) y": folders and their children, in the order held.
QString outline(const ItemsForBe& items) {
    // Recurses once per folder level, so it suits only shallow trees; the deep chains below are
    // walked with a loop instead.
    QStringList parts;
    for (const auto& item : items) {
        if (item->isAccount()) {
            parts.append(item->itemName());
        } else {
            // The cast relies on there being two kinds of item: one that is not an account is a
            // folder.
            const auto& f = static_cast<const FolderForBE&>(*item);
            parts.append(f.name + (f.children.empty() ? QString() : '(' + outline(f.children) + ')'));
        }
    }
    return parts.join(' ');
}

// Linking starts at "0_0", so x is found through A and then B, while z, whose parent "nowhere"
// does not exist, is silently left out. The tree holds folder A before account y, but the written
// form puts accounts first.
TEST(VaultTreeForBE, LinksWhatTheRootReachesAndWritesAccountsFirst) {
    const ItemsForBe roots = computeFoldersAndAccountsForBE(
        {accountState("x", "x", "B"), accountState("y", "y", "0_0"), accountState("z", "z", "nowhere")},
        {folderState("A", "A", "0_0"), folderState("B", "B", "A")}, owned, green);
    EXPECT_EQ(outline(roots), "A(B(x)) y");

    const PersoVaultForBE vault{.id = 3, .name = "Home", .isLocked = false, .children = roots};
    const auto written = vault.toMap();
    // Index 0 is therefore y although outline() lists it last, and A moves to index 1 with B as
    // its first child.
    EXPECT_EQ(json::write(written.at("children").as_array().at(0).as_object().at("id")), "\"y\"");
    EXPECT_EQ(
        json::write(
            written.at("children").as_array().at(1).as_object().at("children").as_array().at(0).as_object().at("type")),
        "\"folder\"");
}

// Three awkward inputs. Both folders named as "D" share an id, so account a must go to one of them
// only. C1 and C2 are each other's parent and are never reached from the root, which also drops
// account c. A folder whose own id is "0_0" is listed as a root but gets no children, since
// otherwise it would contain itself.
TEST(VaultTreeForBE, ElementsLieOnlyUnderTheirOwnParentAndCyclesAreLeftOut) {
    const ItemsForBe roots = computeFoldersAndAccountsForBE(
        {accountState("a", "a", "D"), accountState("c", "c", "C1")},
        {folderState("D", "top", "0_0"), folderState("D", "again", "D"), folderState("C1", "c1", "C2"),
         folderState("C2", "c2", "C1"), folderState("0_0", "fake root", "0_0")},
        owned, green);
    // The second "D" is the first one's child and gets nothing more; the cycle is unreachable.
    EXPECT_EQ(outline(roots), "top(again a) fake root");
}

// Compares the whole text, so the order of the keys matters as well as their values. The password
// and the one-time secret do not appear, only their presence and the password's length.
TEST(VaultTreeForBE, WritesTheRecordsKeysInOrder) {
    auto withTotp = InternetAccountState::make({.id = "a",
                                                .name = "Mail",
                                                .parentID = "0_0",
                                                .urls = {"https://mail.example", "https://m.example"},
                                                .login = "me@example.com",
                                                .password = QStringLiteral("p\u00e9\U0001F600"),
                                                .totp = TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV")});
    // The length counts UTF-16 units, as QString does: one for "p", one for "é" and two for the
    // emoji, which makes 4 and not 3.
    const auto item = AccountForBE::fromState(*withTotp, AccessLevel::OwnerAccess, green);
    EXPECT_EQ(json::write(item->toMap()),
              R"({"type":"account","id":"a","name":"Mail","login":"me@example.com",)"
              R"("redirectUrls":["https://mail.example","https://m.example"],"hasPassword":true,"pwdLength":4,)"
              R"("passwordShield":"strong","hasTotp":true,"canSeeSecrets":true,"canUpdateSecrets":true})");

    // A vault given no children still writes the key, with an empty array, so a reader can rely on
    // it being there. The same holds for the folder below.
    const ProVaultForBE locked{.id = 7, .bankName = "Bank", .userEmail = "u@bank.example", .isLocked = true};
    EXPECT_EQ(json::write(locked.toMap()),
              R"({"id":7,"bankName":"Bank","userEmail":"u@bank.example","isLocked":true,"children":[]})");
    auto sharedFolder = FolderForBE::fromState(*folderState("sv1/0_0", "Team", "0_0", true));
    EXPECT_EQ(json::write(sharedFolder->toMap()),
              R"({"type":"folder","id":"sv1/0_0","name":"Team","isShared":true,"children":[]})");
}

// Seeing and updating secrets are separate rights: a reader has the first without the second. The
// strength is shown only from editor upwards; below that it is written as "unknown".
TEST(VaultTreeForBE, AccessLevelDecidesWhatTheExtensionLearns) {
    struct Case {
        AccessLevel level;
        bool sees;
        bool updates;
        const char* shield;
    };
    int strengthCalls = 0;
    // Counts its calls and rates a non-empty password as weak. That differs from both "unknown"
    // and the rating used by the other tests, so "weak" in the map can only have come from here.
    const auto counted = [&](const InternetAccountState& s) {
        ++strengthCalls;
        return DetailedStrength{AggStrength::red, 0,
                                s.password.isEmpty() ? EntropicStrength::strong : EntropicStrength::weak};
    };
    for (const Case& c :
         {Case{AccessLevel::BlindAccess, false, false, "unknown"},
          Case{AccessLevel::ReaderAccess, true, false, "unknown"}, Case{AccessLevel::EditorAccess, true, true, "weak"},
          Case{AccessLevel::OwnerAccess, true, true, "weak"}}) {
        const auto map = AccountForBE::fromState(*accountState("a", "A", "0_0"), c.level, counted)->toMap();
        EXPECT_EQ(map.at("canSeeSecrets").as_bool(), c.sees);
        EXPECT_EQ(map.at("canUpdateSecrets").as_bool(), c.updates);
        EXPECT_EQ(json::toQString(map.at("passwordShield").as_string()), c.shield);
    }
    // Four levels were tried and two of them, editor and owner, asked for a rating. The count is
    // read before the next account is built, because that one receives the same callback.
    EXPECT_EQ(strengthCalls, 2);  // never weighed for a level that does not change content

    const auto noPassword =
        AccountForBE::fromState(*accountState("a", "A", "0_0", ""), AccessLevel::OwnerAccess, counted);
    EXPECT_FALSE(noPassword->hasPassword);
    EXPECT_EQ(noPassword->pwdLength, 0);
}

// Names are compared in lower case, so "alpha" precedes "Beta", whereas plain character order
// would put capitals first. Digits compare as numbers, which sets "a2" before "A10". Folder "a"
// still follows "Zeta", because kind is decided before name.
TEST(VaultTreeForBE, SortsEachLevelAccountsFirstThenNaturallyByLowerCasedName) {
    const ItemsForBe roots = computeFoldersAndAccountsForBE(
        {accountState("1", "Zeta", "0_0"), accountState("2", "alpha", "0_0"), accountState("3", "Beta", "0_0"),
         accountState("4", "b", "F")},
        {folderState("F", "a", "0_0"), folderState("G", "a2", "F"), folderState("H", "A10", "F")}, owned, green);
    const PersoVaultForBE vault{.id = 1, .name = "V", .isLocked = false, .children = roots};
    const auto map = vault.toMap();
    QStringList names;
    for (const auto& child : map.at("children").as_array())
        names.append(json::toQString(child.as_object().at("name").as_string()));
    EXPECT_EQ(names, QStringList({"alpha", "Beta", "Zeta", "a"}));
    QStringList inner;
    // The three accounts fill indexes 0 to 2, so the folder is at 3. Its own children follow the
    // same rule, with account "b" ahead of both folders.
    for (const auto& child : map.at("children").as_array().at(3).as_object().at("children").as_array())
        inner.append(json::toQString(child.as_object().at("name").as_string()));
    EXPECT_EQ(inner, QStringList({"b", "a2", "A10"}));
    // Writing sorts a copy: the items keep the order of the tree.
    EXPECT_EQ(outline(roots), "a(a2 A10 b) Zeta alpha Beta");
}

// The list is in strictly ascending order. Runs of digits compare by value first, so "a9" precedes
// "a10"; with equal values fewer leading zeros win, giving "1", "01", "001". Those zeros decide
// before any later character is read, which is why "a10b" comes before "a010". The two longest
// runs do not fit in a 64-bit integer, so the value cannot be compared by converting it to one.
TEST(VaultTreeForBE, NaturalOrder) {
    const QStringList ordered{"",
                              "0",
                              "00",
                              "1",
                              "01",
                              "001",
                              "2",
                              "10",
                              "a",
                              "a1",
                              "a01",
                              "a9",
                              "a10",
                              "a10b",
                              "a010",
                              "a99999999999999999999999",
                              "a100000000000000000000000",
                              "ab",
                              "b"};
    // Every pair is tried in both directions, not just neighbours, and each name against itself.
    // Sorting needs such a strict order: nothing less than itself, and never both a < b and b < a.
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        EXPECT_FALSE(naturalLess(ordered[i], ordered[i])) << ordered[i].toStdString();
        for (qsizetype j = i + 1; j < ordered.size(); ++j) {
            EXPECT_TRUE(naturalLess(ordered[i], ordered[j]))
                << ordered[i].toStdString() << " < " << ordered[j].toStdString();
            EXPECT_FALSE(naturalLess(ordered[j], ordered[i]))
                << ordered[j].toStdString() << " !< " << ordered[i].toStdString();
        }
    }
}

}  // namespace

namespace {
// A chain of `levels` folders under the root, an account in the last.
ItemsForBe folderChain(int levels) {
    // Folder i takes its number as id and i - 1 as parent, with folder 0 under the root. With
    // three levels that is 0, 1 inside 0, 2 inside 1, and the account inside 2. At least one level
    // is needed, or the account's parent would be "-1" and it would not be reached.
    Folders folders;
    folders.reserve(std::size_t(levels));
    for (int i = 0; i < levels; ++i)
        folders.push_back(
            folderState(QString::number(i), "f", i == 0 ? QStringLiteral("0_0") : QString::number(i - 1)));
    return computeFoldersAndAccountsForBE({accountState("deep", "deep", QString::number(levels - 1))}, folders, owned,
                                          green);
}
}  // namespace

// Another recipient of a shared vault decides how deep its folders go: building, writing and
// dropping the tree must not recurse once per level.
TEST(VaultTreeForBE, DeepFolderChains) {
    {
        // The enclosing block makes the tree die inside the test, so its destruction at this depth
        // is exercised along with its construction.
        const ItemsForBe roots = folderChain(50'000);
        int levels = 0;
        const ItemsForBe* items = &roots;
        // Follows the only child down with a plain pointer, using no stack per level, and stops at
        // the account.
        while (items->size() == 1 && !items->front()->isAccount()) {
            items = &static_cast<const FolderForBE&>(*items->front()).children;
            ++levels;
        }
        EXPECT_EQ(levels, 50'000);
        ASSERT_EQ(items->size(), 1u);
        EXPECT_EQ(items->front()->itemName(), "deep");
        // Deeper than any document may be: refused rather than written.
        const PersoVaultForBE vault{.id = 1, .name = "V", .isLocked = false, .children = roots};
        EXPECT_THROW(vault.toMap(), JsonFormatError);
    }

    // The deepest chain written is written whole, and the document reads back.
    const PersoVaultForBE vault{.id = 1, .name = "V", .isLocked = false, .children = folderChain(60)};
    // Parsing the text back shows that the reader accepts the depth the writer allows.
    const auto written = json::parse(json::write(vault.toMap()));
    int levels = 0;
    const json::value* children = &written.at("children");
    // Each turn enters one folder object and its children array; the account at the bottom has
    // another type and ends the walk.
    while (children->as_array().at(0).at("type") == "folder") {
        children = &children->as_array().at(0).at("children");
        ++levels;
    }
    EXPECT_EQ(levels, 60);
    EXPECT_EQ(children->as_array().at(0).at("id"), "deep");
    // One folder more than the chain just written is already refused, which pins the limit between
    // 60 and 61 levels.
    EXPECT_THROW((PersoVaultForBE{.id = 1, .name = "V", .isLocked = false, .children = folderChain(61)}.toMap()),
                 JsonFormatError);
}
