/*
 * Checks how raw professional vault content and the shared vaults beside it are merged into one
 * unlocked state. Small builders make the raw records, rebuild merges them, and summary flattens
 * the result to text, so that one string comparison covers ids, parents, order and flags. Later
 * tests query the rebuilt state by parent id and compare states by identity.
 */
#include "business_logic/business_state/vault_state/pro_vault_state.h"

#include "business_logic/external_models/pro_vault/raw_pro_shared_vault_content.h"
#include "business_logic/external_models/pro_vault/raw_pro_vault_content.h"
#include "state_summary.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// The default parent "0_0" is the root: the tests list top-level folders by asking for that id.
FolderDTO folder(QString id, QString name, QString parent = "0_0") {
    return FolderDTO{.id = id, .name = name, .parentID = parent, .isSharedVault = false};
}

InternetAccountDTO account(QString id, QString name, QString parent = "0_0") {
    InternetAccountDTO a;
    a.id = id;
    a.name = name;
    a.parentID = parent;
    a.urls = {"https://", "https://" + id + ".example"};
    a.password = "pw";
    return a;
}

SecureCodeDTO code(QString id, QString name, QString parent = "0_0") {
    SecureCodeDTO c;
    c.id = id;
    c.name = name;
    c.parentID = parent;
    c.code = "1234";
    return c;
}

ConnectorAccountDTO connector(QString id, QString name, QString parent = "0_0") {
    ConnectorAccountDTO c;
    c.id = id;
    c.name = name;
    c.parentID = parent;
    return c;
}

// The parent map decides where shared vaults are placed. The default nullopt stands for content
// that has no map at all, which is a different case from a map lacking some vault's entry.
RawProVaultContent ownContent(std::optional<SharedVaultParentMap> parentMap = std::nullopt) {
    RawProVaultContent content;
    content.creditCardList = {CreditCardDTO{.id = "c1",
                                            .cardTitle = "Card",
                                            .cardNumber = "4970 1000",
                                            .nameOnCard = "A",
                                            .expiryDate = DateTime::parse("2030-01-01T00:00:00.000"),
                                            .postalCode = "75001",
                                            .cvv = std::nullopt}};
    content.ibanList = {IbanDTO{.id = "i1", .ibanTitle = "Bank", .ibanNumber = "FR76", .bic = "B", .holderName = "A"}};
    content.folderList = {folder("12", "Work"), folder("13", "Sub", "12")};
    content.internetAccountList = {account("1", "Mail", "12")};
    content.secureCodeList = {code("2", "Door")};
    content.sharedVaultParentMap = std::move(parentMap);
    return content;
}

// With oneElement true the vault's single element takes the vault's place in the tree. With false
// or nullopt the vault gets a root folder bearing the given name.
std::shared_ptr<const ProSharedVaultState> sharedVault(std::int64_t id, const QString& name,
                                                       std::optional<bool> oneElement, std::vector<FolderDTO> folders,
                                                       std::vector<InternetAccountDTO> accounts,
                                                       std::vector<SecureCodeDTO> codes = {},
                                                       std::vector<ConnectorAccountDTO> connectors = {}) {
    const RawProSharedVaultContent content(5, std::move(folders), std::move(accounts), std::move(connectors),
                                           std::move(codes), {}, oneElement);
    return ProSharedVaultState::fromRawContent(id, content, name);
}

QString summary(const ProVaultStateUnlocked& s) {
    QStringList lines;
    addElementLines(lines, s);
    return lines.join('\n');
}

TEST(ProVaultState, OwnElementsOnlyInContentOrder) {
    const auto s = ProVaultStateUnlocked::rebuild(ownContent(), {});
    EXPECT_EQ(summary(*s).toStdString(),
              "cards: c1 \"Card\"\nibans: i1 \"Bank\"\nfolders: 12<0_0 \"Work\" | 13<12 \"Sub\"\n"
              "codes: 2<0_0 \"Door\"\naccounts: 1<12 \"Mail\" [https://1.example]");
    EXPECT_EQ(s->creditCards[0].cardNumber, "4970 1000");  // stored records are not reformatted
}

TEST(ProVaultState, SharedVaultsArePrefixedAndPlaced) {
    const auto folderVault =
        sharedVault(7, "Team", std::nullopt, {folder("4", "Docs")}, {account("3", "Wiki"), account("5", "Drive", "4")},
                    {code("6", "Safe", "4")}, {connector("8", "Partner")});
    // The name "ignored" must not appear in the result: no folder is made for this vault, and its
    // account keeps its own name, "Only".
    const auto oneElement = sharedVault(9, "ignored", true, {}, {account("1", "Only")});
    const auto elsewhere = sharedVault(10, "Other", false, {folder("1", "Inner")}, {});

    // Map keys are the plain vault ids as text, without the "sv" prefix. Vault 10 has no entry
    // here, so it lands at the root although a map is present.
    const auto placed = ProVaultStateUnlocked::rebuild(ownContent(SharedVaultParentMap{{"7", "13"}, {"9", "12"}}),
                                                       {folderVault, oneElement, elsewhere});
    // Ids and parents inside a shared vault both get its prefix: folder "4" of vault 7 becomes
    // sv7/4 under sv7/0_0, and that root folder hangs under 13 as mapped. The one-element account
    // sv9/1 goes straight under 12. Order matters too: own folders first, then the root folders of
    // shared vaults, then their inner folders.
    EXPECT_EQ(summary(*placed).toStdString(),
              "cards: c1 \"Card\"\nibans: i1 \"Bank\"\n"
              "folders: 12<0_0 \"Work\" | 13<12 \"Sub\" | sv7/0_0<13 \"Team\" shared | sv10/0_0<0_0 \"Other\" shared | "
              "sv7/4<sv7/0_0 \"Docs\" | sv10/1<sv10/0_0 \"Inner\"\n"
              "codes: 2<0_0 \"Door\" | sv7/6<sv7/4 \"Safe\"\n"
              "accounts: 1<12 \"Mail\" [https://1.example] | sv7/3<sv7/0_0 \"Wiki\" [https://3.example] | "
              "sv7/5<sv7/4 \"Drive\" [https://5.example] | sv9/1<12 \"Only\" one [https://1.example]\n"
              "connectors: sv7/8<sv7/0_0 \"Partner\"");

    // Without a map, or without an entry, shared vaults stand at the root.
    for (auto map : {std::optional<SharedVaultParentMap>(), std::optional(SharedVaultParentMap{{"8", "13"}})}) {
        // The second map only has key "8", which matches neither vault 7 nor vault 9, so it must
        // give the same placement as no map.
        const auto atRoot = ProVaultStateUnlocked::rebuild(ownContent(map), {folderVault, oneElement});
        // Folder sv7/4 is not in this list, since its parent is sv7/0_0, so the shared root comes
        // last, after the own folder 12.
        EXPECT_EQ(atRoot->listFoldersWithParentID("0_0").back()->id, "sv7/0_0");
        EXPECT_EQ(atRoot->internetAccounts.back()->parentID, "0_0");
        EXPECT_TRUE(atRoot->internetAccounts.back()->isOneElementSharedVault);
    }
}

TEST(ProVaultState, SharedFolderQueriesAndIdentity) {
    const auto folderVault = sharedVault(7, "Team", false, {folder("4", "Docs")}, {});
    const auto oneElement = sharedVault(9, "x", true, {}, {account("1", "Only")});
    const auto s = ProVaultStateUnlocked::rebuild(ownContent(SharedVaultParentMap{{"7", "13"}, {"9", "12"}}),
                                                  {folderVault, oneElement});
    EXPECT_TRUE(s->hasSharedVaultChild("12"));  // through its sub-folder 13
    EXPECT_TRUE(s->hasSharedVaultChild("13"));
    const auto onlyOneElement =
        ProVaultStateUnlocked::rebuild(ownContent(SharedVaultParentMap{{"9", "12"}}), {oneElement});
    // Account sv9/1 does sit under 12, but a one-element vault adds no shared folder, and only
    // those count here.
    EXPECT_FALSE(onlyOneElement->hasSharedVaultChild("12"));
    EXPECT_TRUE(s->listFoldersWithParentID("nobody").empty());
    // The own account 1 and the shared sv9/1, placed there by the map.
    EXPECT_EQ(s->listInternetAccountsWithParentID("12").size(), 2u);

    // Equal content still gives unequal states: each rebuild, like each locked state, is an object
    // distinct from the one before.
    EXPECT_NE(ProVaultStateUnlocked::rebuild(ownContent(), {}), ProVaultStateUnlocked::rebuild(ownContent(), {}));
    const ProVaultState locked = ProVaultStateLocked::make();
    EXPECT_NE(locked, ProVaultState(ProVaultStateLocked::make()));
}

}  // namespace
