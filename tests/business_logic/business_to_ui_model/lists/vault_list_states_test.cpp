/*
 * Exercises the list states that screens read for the current vault, and the strength cache and
 * credential trees that work with them. In most tests a fixture publishes an unlocked vault state,
 * setCurrentVault picks the vault to show, and the lists are then read back. Password strengths
 * arrive later: a change of accounts queues a batch, and nothing in it runs until weighStrengths
 * is called, so a test decides whether a lock or a new state comes before the result. Publishing a
 * vault again stands for a fold, and several tests compare object identity across it to see what
 * was kept and what was replaced.
 */
#include "list_fixture.h"

#include "foundation/background_threads.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>

namespace kelvaro::testing {
namespace {

// The id doubles as the name. Mind the order of the two flags, data backup first and master
// password backup second: the badge tests depend on which one is set.
TrustedContactDTO contact(const QString& id, bool dataBackup, bool passwordBackup) {
    TrustedContactDTO c;
    c.id = id;
    c.name = id;
    c.hasMyDataBackup = dataBackup;
    c.hasMyMasterPasswordBackup = passwordBackup;
    return c;
}

// The text must be valid JSON with an object at its top level, since parse throws on anything
// malformed. Malformed partner data in the tests below is therefore well-formed JSON whose members
// are missing or have the wrong type.
ImmutableJsonObject field(const char* jsonText) {
    return ImmutableJsonObject(json::parse(jsonText).as_object());
}

// Several tests rely on the exact counts here. The three accounts, one secure code and one
// connector account make the 5 credentials expected in the tree, and account 12 has an empty
// password, so only two of the three accounts are ever weighed. Adding an element means updating
// those numbers.
PersoVaultStateUnlocked::Contents persoContents() {
    PersoVaultStateUnlocked::Contents c;
    c.creditCards.push_back(card("c1", "Visa"));
    c.ibans.push_back(iban("i1", "Main account"));
    c.folders = {folder("1", "Perso")};
    c.secureCodes = {code("20", "Door", "1")};
    c.internetAccounts = {account("10", "Mail", "0_0", "longpassword", "me@mail.example"),
                          account("11", "Shop", "1", "abc"), account("12", "Blank", "1", "")};
    c.connectorAccounts = {connector("30", "Partner")};
    c.trustedContacts = {contact("t1", true, true)};
    return c;
}

// The vault is published but never made current, so an unlocked state alone must not fill a list.
// The credential tree still holds a value, one with zero elements, which is why it is dereferenced
// without a check.
TEST(VaultListStates, EmptyWithoutAnOpenVault) {
    ListFixture f;
    f.publishPerso(1, persoContents());
    auto& l = *f.lists;
    EXPECT_TRUE(l.creditCardListState.value().empty());
    EXPECT_TRUE(l.internetAccountListState.value().empty());
    EXPECT_TRUE(l.folderListState.value().empty());
    EXPECT_TRUE(l.trustedContactListState.value().empty());
    EXPECT_FALSE(l.warningBadgeState.value());
    EXPECT_EQ(l.currentVaultNameState.value(), "");
    EXPECT_TRUE(l.loginSuggestionsState.value().isEmpty());
    EXPECT_EQ(f.trees->filteredCredentials.value()->elementCount(), 0);
}

// Cards, accounts and contacts are checked by content or size, while codes, connector accounts and
// folders are compared with the vectors of the published state. As those hold shared pointers, the
// comparison for codes and connector accounts fails if a list shows copies.
TEST(VaultListStates, FollowTheCurrentPersonalVaultUntilItLocks) {
    ListFixture f;
    f.hasPassword[1] = true;
    f.publishPerso(1, persoContents());
    f.roots.setCurrentVault(1, false);
    auto& l = *f.lists;
    ASSERT_EQ(l.creditCardListState.value().size(), 1u);
    EXPECT_EQ(l.creditCardListState.value()[0]->cardTitle, "Visa");
    EXPECT_EQ(l.ibanListState.value().size(), 1u);
    // Codes and connector accounts are the state's own elements.
    EXPECT_EQ(l.secureCodeListState.value(), f.persoStates[1]->secureCodes);
    EXPECT_EQ(l.connectorAccountListState.value(), f.persoStates[1]->connectorAccounts);
    EXPECT_EQ(l.folderListState.value(), f.persoStates[1]->folders);
    EXPECT_EQ(l.trustedContactListState.value().size(), 1u);
    EXPECT_EQ(f.trees->filteredCredentials.value()->elementCount(), 5);

    // The vault stays the current one: locking it must be enough to empty the lists, with no
    // further call to setCurrentVault.
    f.lock(1);
    EXPECT_TRUE(l.creditCardListState.value().empty());
    EXPECT_TRUE(l.secureCodeListState.value().empty());
    EXPECT_TRUE(l.internetAccountListState.value().empty());
    EXPECT_EQ(f.trees->filteredCredentials.value()->elementCount(), 0);
}

// Works by keeping weak pointers to what the lists show, then locking and checking that they
// expired. The contents are passed as a temporary, because a copy kept in the test would own the
// elements and keep them alive after the lock.
TEST(VaultListStates, LockingLeavesNoDecryptedValueInTheListStates) {
    ListFixture f;
    f.hasPassword[1] = true;
    f.publishPerso(1, persoContents());
    f.roots.setCurrentVault(1, false);
    // Weighing here, and searching below, fills the strength cache and the search texts, so that
    // finding both empty after the lock means something.
    f.weighStrengths();
    auto& l = *f.lists;
    EXPECT_EQ(l.useLoginSuggestions("me", nullptr), QStringList({"me@mail.example"}));
    f.trees->setSearch("mail");
    // A weak_ptr to const void can follow elements of different types in one vector without
    // prolonging the life of any of them.
    std::vector<std::weak_ptr<const void>> held;
    // Accounts are shown as a small value holding the account pointer and its strength, so the
    // pointer has to be taken out of it. Elements of the other lists passed here are shared
    // pointers already. Iterating by reference leaves no owning copy behind.
    auto hold = [&](const auto& list) {
        for (const auto& element : list) {
            if constexpr (std::is_same_v<std::decay_t<decltype(element)>, ShownInternetAccount>)
                held.push_back(element.account);
            else
                held.push_back(element);
        }
    };
    hold(l.creditCardListState.value());
    hold(l.ibanListState.value());
    hold(l.internetAccountListState.value());
    hold(l.secureCodeListState.value());
    hold(l.trustedContactListState.value());
    // One card, one IBAN, three accounts, one secure code and one contact: 1 + 1 + 3 + 1 + 1 = 7.
    // Without this check, empty lists would let the loop over the weak pointers pass without
    // testing anything.
    ASSERT_EQ(held.size(), 7u);
    EXPECT_GT(f.strengths->size(), 0u);
    EXPECT_GT(f.trees->searchTextCount(), 0u);

    f.lock(1);
    // What the lock took from the screens is freed on a worker, right after.
    backgroundPool().waitForDone();
    for (const auto& element : held) EXPECT_TRUE(element.expired());
    EXPECT_EQ(f.strengths->size(), 0u);
    EXPECT_EQ(f.trees->searchTextCount(), 0u);
}

// Covers the order publish, queue, lock, finish: a batch started while the vault was open delivers
// its result once the vault is gone, and that result must not enter the cache.
TEST(VaultListStates, StrengthsOfAVaultThatLockedMeanwhileAreDropped) {
    ListFixture f;
    auto contents = [] {
        PersoVaultStateUnlocked::Contents c;
        c.internetAccounts = {account("1", "A", "0_0", "longpassword")};
        return c;
    };
    f.publishPerso(1, contents());
    f.roots.setCurrentVault(1, false);
    // Confirms that the batch is queued but has not run, otherwise the lock below would not fall
    // between its start and its end.
    ASSERT_EQ(f.batches.size(), 1u);
    f.lock(1);
    f.weighStrengths();  // the batch ends after the lock
    EXPECT_EQ(f.strengths->size(), 0u);
    EXPECT_EQ(f.strengths->weighing(), 0u);

    // Unlocked again, the password is weighed again.
    f.publishPerso(1, contents());
    // Vault 1 is still current, so publishing it again is enough to list the account. An empty
    // strength shows that the late result was not kept for it.
    EXPECT_FALSE(f.lists->internetAccountListState.value()[0].strength.has_value());
    f.weighStrengths();
    // One call comes from the late batch, whose estimate ran although its result was dropped, and
    // one from the batch queued after the second unlock.
    EXPECT_EQ(f.strengthCalls, 2);
    EXPECT_EQ(f.lists->internetAccountListState.value()[0].strength,
              (DetailedStrength{AggStrength::green, 0, EntropicStrength::strong}));
}

TEST(VaultListStates, AFailedEstimateIsReportedAndShownAsUnknown) {
    ListFixture f;
    // Replaces the fixture's cache with one whose estimator throws. The scheduler still appends to
    // the fixture's batches, so weighStrengths drives it like the usual one; this estimator does
    // not add to strengthCalls.
    f.strengths = std::make_shared<AccountStrengthCache>(
        f.reporter.reporter,
        [](const AccountPasswordFields&) -> EntropicStrength { throw std::range_error("not a finite number"); },
        [&f](auto work, auto done) { f.batches.emplace_back(std::move(work), std::move(done)); });
    // The trees are dropped before the lists are replaced and are not rebuilt, so nothing later in
    // this test may use f.trees.
    f.trees.reset();
    f.lists = std::make_unique<VaultListStates>(f.roots, f.vaultList, f.vaultServices, f.services, f.reporter.reporter,
                                                f.strengths);
    PersoVaultStateUnlocked::Contents c;
    c.internetAccounts = {account("1", "A", "0_0", "longpassword")};
    f.publishPerso(1, std::move(c));
    f.roots.setCurrentVault(1, false);
    f.weighStrengths();
    // A failed estimate still gives a value, the unknown strength. That differs from an account
    // with an empty password, whose strength has no value at all.
    EXPECT_EQ(f.lists->internetAccountListState.value()[0].strength, DetailedStrength::unknown());
    ASSERT_EQ(f.reporter->reports.size(), 1u);
    EXPECT_EQ(f.reporter->reports[0].storyName, "_getAccountPasswordStrength");
}

TEST(VaultListStates, AProVaultHasNoContactsAndNoBadge) {
    ListFixture f;
    ProVaultStateUnlocked::Contents c;
    c.secureCodes = {code("5", "Alarm")};
    f.publishPro(7, std::move(c));
    f.roots.setCurrentVault(7, true);
    EXPECT_EQ(f.lists->secureCodeListState.value().size(), 1u);
    EXPECT_TRUE(f.lists->trustedContactListState.value().empty());
    EXPECT_FALSE(f.lists->warningBadgeState.value());
    // The same index as a personal vault is another vault.
    f.roots.setCurrentVault(7, false);
    // No personal vault 7 was published, so the list must be empty; finding the alarm code here
    // would mean that the lookup ignored the kind.
    EXPECT_TRUE(f.lists->secureCodeListState.value().empty());
}

// The badge is on when no contact holds a data backup, or when a master password exists and no
// contact holds a backup of it. The two backups may lie with different contacts: in the third case
// a has the data, b has the password, and the badge is off.
TEST(VaultListStates, WarningBadge) {
    struct Case {
        const char* label;
        std::vector<TrustedContactDTO> contacts;
        bool hasPassword;
        bool badge;
    };
    const Case cases[] = {
        {"no contact", {}, true, true},
        {"no data backup", {contact("a", false, true)}, true, true},
        {"both backups", {contact("a", true, false), contact("b", false, true)}, true, false},
        {"password but no password backup", {contact("a", true, false)}, true, true},
        {"no master password needs no password backup", {contact("a", true, false)}, false, false},
    };
    for (const auto& c : cases) {
        // A new fixture for each case keeps contacts and password answers from carrying over to
        // the next one.
        ListFixture f;
        f.hasPassword[1] = c.hasPassword;
        PersoVaultStateUnlocked::Contents contents;
        contents.trustedContacts = c.contacts;
        f.publishPerso(1, std::move(contents));
        f.roots.setCurrentVault(1, false);
        EXPECT_EQ(f.lists->warningBadgeState.value(), c.badge) << c.label;
    }
}

TEST(VaultListStates, BadgeIsOffWhenTheOrchestratorCannotAnswer) {
    ListFixture f;
    // Takes away the callback that tells whether a vault has a master password, so the question
    // has no answer.
    f.vaultServices->hasPassword = nullptr;
    PersoVaultStateUnlocked::Contents contents;
    // This contact holds the data but no password backup, which turns the badge on when a master
    // password is known to exist. The badge staying off is thus due to the absent answer and not
    // to the contacts.
    contents.trustedContacts = {contact("a", true, false)};
    f.publishPerso(1, std::move(contents));
    f.roots.setCurrentVault(1, false);
    EXPECT_FALSE(f.lists->warningBadgeState.value());
}

// No vault is unlocked here: names come from the vault list alone, so they are available for a
// vault that is still locked.
TEST(VaultListStates, VaultNameFromTheVaultList) {
    ListFixture f;
    PersistableVaultList list;
    list.persoVaultList.push_back({.index = 1, .name = "Mine"});
    ProVaultPublicDescription pro;
    pro.index = 2;
    // The stray spaces are deliberate. The bank name, the separator and the email are joined as
    // they are, which gives two spaces on each side of the dash in the expected name.
    pro.email = " me@corp.example";
    pro.config.bankName = "Corp ";
    list.proVaultList.push_back(pro);
    // The raw list and the derived state are updated in two steps; the name is read only after
    // recomputeState has run, here and in the rename below.
    f.vaultList.setRawVaultList(list);
    f.vaultList.recomputeState();

    f.roots.setCurrentVault(1, false);
    EXPECT_EQ(f.lists->currentVaultNameState.value(), "Mine");
    f.roots.setCurrentVault(2, true);
    EXPECT_EQ(f.lists->currentVaultNameState.value(), "Corp  -  me@corp.example");  // nothing trimmed
    // Index 2 exists only as a professional vault, so asking for a personal one finds nothing: the
    // name falls back to an empty string and the description has no value.
    f.roots.setCurrentVault(2, false);
    EXPECT_EQ(f.lists->currentVaultNameState.value(), "");
    EXPECT_FALSE(f.lists->currentVaultDescriptionState.value().has_value());

    // A renamed vault changes the name without rebuilding the element lists.
    f.roots.setCurrentVault(1, false);
    int listChanges = 0;
    // Subscribed after the vault switch, so only changes caused by the rename are counted.
    auto subscription = f.lists->creditCardListState.subscribe([&] { ++listChanges; });
    list.persoVaultList[0].name = "Renamed";
    f.vaultList.setRawVaultList(list);
    f.vaultList.recomputeState();
    EXPECT_EQ(f.lists->currentVaultNameState.value(), "Renamed");
    EXPECT_EQ(listChanges, 0);
}

// Accounts 1 and 2 share a password. Each gets a duplicate count of 1, the number of other
// accounts using it, and drops to orange although the password itself is strong. Account 3 is
// alone with its password and stays green, and account 4 has nothing to weigh.
TEST(VaultListStates, AccountStrengthsCountDuplicatesAndSkipEmptyPasswords) {
    ListFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.internetAccounts = {account("1", "A", "0_0", "longpassword"), account("2", "B", "0_0", "longpassword"),
                          account("3", "C", "0_0", "uniquepassword"), account("4", "D", "0_0", "")};
    f.publishPerso(1, std::move(c));
    f.roots.setCurrentVault(1, false);
    // Listed at once; the strengths come once weighed.
    ASSERT_EQ(f.lists->internetAccountListState.value().size(), 4u);
    EXPECT_FALSE(f.lists->internetAccountListState.value()[0].strength.has_value());
    // Accounts whose strength is still awaited are counted under no level; the same query gives 2
    // once the batch has run.
    EXPECT_EQ(f.lists->useAccountCount(AggStrength::orange, nullptr), 0);
    f.weighStrengths();
    const auto& accounts = f.lists->internetAccountListState.value();
    ASSERT_EQ(accounts.size(), 4u);
    EXPECT_EQ(accounts[0].strength, (DetailedStrength{AggStrength::orange, 1, EntropicStrength::strong}));
    EXPECT_EQ(accounts[2].strength, (DetailedStrength{AggStrength::green, 0, EntropicStrength::strong}));
    EXPECT_FALSE(accounts[3].strength.has_value());
    // Each account shown is the state's own, its strength beside it: none is copied.
    const auto& states = f.persoStates.at(1)->internetAccounts;
    for (std::size_t i = 0; i < accounts.size(); ++i) EXPECT_EQ(accounts[i].account, states[i]) << i;
    EXPECT_EQ(f.lists->useAccountCount(AggStrength::orange, nullptr), 2);
    EXPECT_EQ(f.lists->useAccountCount(AggStrength::green, nullptr), 1);
    // The empty password of account 4 must not be counted as unknown: that level is for an
    // estimate that failed, not for one that was never made.
    EXPECT_EQ(f.lists->useAccountCount(AggStrength::unknown, nullptr), 0);
}

// Follows the running total of estimator calls through successive folds: 2 for the first listing,
// 2 after an identical one, then 3 and 4 as the second account's password changes twice.
TEST(VaultListStates, StrengthsAreWeighedOnlyWhenTheirInputsChange) {
    ListFixture f;
    auto contents = [](const QString& secondPassword) {
        PersoVaultStateUnlocked::Contents c;
        c.internetAccounts = {account("1", "A", "0_0", "first-password"), account("2", "B", "0_0", secondPassword)};
        return c;
    };
    f.publishPerso(1, contents("second-password"));
    f.roots.setCurrentVault(1, false);
    f.weighStrengths();
    EXPECT_EQ(f.strengthCalls, 2);

    // A new state with the same accounts: nothing weighed again.
    f.publishPerso(1, contents("second-password"));
    f.weighStrengths();
    EXPECT_EQ(f.strengthCalls, 2);
    // One password changed: only that account is weighed.
    f.publishPerso(1, contents("other-password"));
    f.weighStrengths();
    EXPECT_EQ(f.strengthCalls, 3);
    // Now both use one password: only the changed one is weighed, and the reuse shows on both.
    f.publishPerso(1, contents("first-password"));
    f.weighStrengths();
    // The estimate is made per account and not per password text: the first account already has a
    // strength for this password, yet the second is weighed again. Reuse counts are worked out
    // apart from the estimates, so the first account turns orange without another call.
    EXPECT_EQ(f.strengthCalls, 4);
    for (const auto& account : f.lists->internetAccountListState.value())
        EXPECT_EQ(account.strength, (DetailedStrength{AggStrength::orange, 1, EntropicStrength::strong}));
}

// Changes one field at a time on the first account and leaves the second alone, to check that each
// field counts when deciding whether the shown object can be kept. A new field in the account
// state needs a case here and a comparison at the end of the loop.
TEST(VaultListStates, AFoldKeepsTheAccountsShownOfUnchangedAccountsOnly) {
    using Fields = InternetAccountState::Fields;
    const Fields base{.id = "1",
                      .name = "A",
                      .parentID = "0_0",
                      .urls = {"https://a.example"},
                      .login = "me",
                      .password = "first-password",
                      .note = "n"};
    const Fields other{.id = "2", .name = "B", .parentID = "0_0", .password = "second-password"};
    struct Case {
        const char* what;
        std::function<void(Fields&)> change;
    };
    // The labels are more than messages: the checks below compare them with "nothing" and
    // "password" to choose the expected outcome, so renaming one of those two changes what is
    // tested.
    const Case cases[] = {
        {"nothing", [](Fields&) {}},
        {"name", [](Fields& a) { a.name = "A2"; }},
        {"folder", [](Fields& a) { a.parentID = "1_f"; }},
        {"urls", [](Fields& a) { a.urls = {"https://b.example"}; }},
        {"login", [](Fields& a) { a.login = "you"; }},
        {"note", [](Fields& a) { a.note = std::nullopt; }},
        {"totp", [](Fields& a) { a.totp = TotpUrlDescriptor{}; }},
        {"shared", [](Fields& a) { a.isOneElementSharedVault = true; }},
        // The other account's reuse count changes with it.
        {"password", [](Fields& a) { a.password = "second-password"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListFixture f;
        f.publishPerso(1, {.internetAccounts = {InternetAccountState::make(base), InternetAccountState::make(other)}});
        f.roots.setCurrentVault(1, false);
        f.weighStrengths();
        // Taken by value, since the list state gets a new value with the next publish and these
        // entries must outlive it.
        const auto before = f.lists->internetAccountListState.value();
        Fields changed = base;
        c.change(changed);
        // A fold makes every state anew.
        f.publishPerso(1,
                       {.internetAccounts = {InternetAccountState::make(changed), InternetAccountState::make(other)}});
        f.weighStrengths();
        const auto after = f.lists->internetAccountListState.value();
        ASSERT_EQ(after.size(), 2u);
        const bool unchanged = std::string_view(c.what) == "nothing";
        // Compares whole entries, the account together with its strength. For the first account
        // only the "nothing" case may leave the entry equal.
        EXPECT_EQ(after[0] == before[0], unchanged);
        // The second account is never edited, but in the password case it now shares its password,
        // so its duplicate count goes from 0 to 1 and its entry differs while the account object
        // stays the same.
        EXPECT_EQ(after[1] == before[1], std::string_view(c.what) != "password");
        // An unchanged account keeps the object shown, whatever its strength; a changed one
        // shows the state's own.
        EXPECT_EQ(after[1].account, before[1].account);
        // In the "nothing" case the list keeps showing the object from before the fold, not the
        // equal one just published. In the other cases it must show the new state's object, or the
        // screen would keep the old field values.
        EXPECT_EQ(after[0].account == f.persoStates.at(1)->internetAccounts[0], !unchanged);
        // Reads the fields through the list, so an old object kept by mistake is reported with the
        // field that went stale.
        const InternetAccountState& a = *after[0];
        EXPECT_EQ(a.name, changed.name);
        EXPECT_EQ(a.parentID, changed.parentID);
        EXPECT_EQ(a.urls, changed.urls);
        EXPECT_EQ(a.login, changed.login);
        EXPECT_EQ(a.note, changed.note);
        EXPECT_EQ(a.totp, changed.totp);
        EXPECT_EQ(a.isOneElementSharedVault, changed.isOneElementSharedVault);
        EXPECT_EQ(after[0].strength->duplicateCount, std::string_view(c.what) == "password" ? 1 : 0);
        EXPECT_EQ(after[1].strength->duplicateCount, std::string_view(c.what) == "password" ? 1 : 0);
    }
}

// Folds that move accounts about: each account keeps the object shown and its level wherever it
// went, and nothing is weighed again, here or when a story looks an account up.
TEST(VaultListStates, AFoldMatchesAccountsWhereverTheyMoved) {
    const QStringList first = {"a", "b", "c", "d", "e"};
    struct Case {
        const char* what;
        // The accounts after the fold: "c!" is c without its password, "b+" another account with
        // b's id (and a password of its own, so that b's reuse count stays).
        QStringList ids;
    };
    const Case cases[] = {
        {"reversed", {"e", "d", "c", "b", "a"}},
        {"one added at the front", {"new", "a", "b", "c", "d", "e"}},
        {"one removed in the middle", {"a", "b", "d", "e"}},
        {"two swapped", {"a", "d", "c", "b", "e"}},
        {"an id repeated", {"a", "b", "b+", "c", "d", "e"}},
        {"a password removed", {"a", "b", "c!", "d", "e"}},
    };
    // Turns a marked id into an account. "c!" becomes id c with an empty password; "b+" becomes id
    // b with the password "password-of-b+", which differs from that of plain b. Each password is
    // used once, so no reuse count shifts during the folds.
    auto make = [](const QString& id) {
        const bool withPassword = !id.endsWith('!');
        const QString plain = id.endsWith('!') || id.endsWith('+') ? id.chopped(1) : id;
        return account(plain, "Name " + plain, "0_0", withPassword ? "password-of-" + id : QString(),
                       plain + "@mail.example");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListFixture f;
        PersoVaultStateUnlocked::Contents contents;
        for (const QString& id : first) contents.internetAccounts.push_back(make(id));
        f.publishPerso(1, contents);
        f.roots.setCurrentVault(1, false);
        f.weighStrengths();
        // Keyed by id, which works because the ids are unique before the fold. The copies also
        // keep the earlier account objects alive, so their addresses cannot be reused and confuse
        // the comparison.
        std::map<QString, ShownInternetAccount> before;
        for (const auto& a : f.lists->internetAccountListState.value()) before[a->id] = a;
        const int weighed = f.strengthCalls;

        contents.internetAccounts.clear();
        for (const QString& id : c.ids) contents.internetAccounts.push_back(make(id));
        // Twice: the second fold starts from what the first one matched.
        for (int fold = 0; fold < 2; ++fold) {
            f.publishPerso(1, contents);
            f.weighStrengths();
        }
        // Only "new" and "b+" bring a password not weighed before, one estimate each. The total
        // must grow by one and not two over both folds, because the second finds the result of the
        // first.
        const bool onePasswordNew =
            std::string_view(c.what) == "one added at the front" || std::string_view(c.what) == "an id repeated";
        EXPECT_EQ(f.strengthCalls, weighed + (onePasswordNew ? 1 : 0));
        const auto after = f.lists->internetAccountListState.value();
        ASSERT_EQ(after.size(), std::size_t(c.ids.size()));
        std::set<QString> seen;
        for (std::size_t i = 0; i < after.size(); ++i) {
            const QString& id = c.ids[int(i)];
            const auto& a = after[i];
            SCOPED_TRACE(id.toStdString());
            EXPECT_EQ(a->name, "Name " + a->id);
            if (id.endsWith('!')) {
                EXPECT_FALSE(a.strength.has_value());
                continue;
            }
            ASSERT_TRUE(a.strength.has_value());
            EXPECT_EQ(a.strength->entropicStrength, EntropicStrength::strong);
            // A repeated id is another account: only its first place keeps the object shown.
            const bool repeated = !seen.insert(a->id).second;
            // The added account "new" has no entry from before the fold, so there is nothing to
            // compare it with.
            if (before.count(a->id)) {
                EXPECT_EQ(a == before[a->id], !repeated);
            }
        }
        const int found = f.strengthCalls;
        for (const QString& id : c.ids) {
            // "c!" has no strength to find, and "b+" is only a marker: the account made from it
            // carries the id b.
            if (id.endsWith('!') || id.endsWith('+')) continue;
            const auto account = f.lists->findInternetAccount(id);
            ASSERT_TRUE(account && account.strength);
            EXPECT_EQ(account.strength->entropicStrength, EntropicStrength::strong);
        }
        // Looking accounts up must be served from strengths already known, without calling the
        // estimator.
        EXPECT_EQ(f.strengthCalls, found);
    }
}

// A list followed from the one before a fold is the list made afresh from the folded accounts:
// the same strengths, reuse counts included, whatever the fold changed. The vault holds more
// accounts than one recomputation makes keys for, and its passwords are shared.
TEST(VaultListStates, AListFollowedAcrossAFoldIsTheListMadeAfresh) {
    using Accounts = std::vector<std::shared_ptr<const InternetAccountState>>;
    constexpr int kCount = 400;
    // Spreads a few passwords over many accounts: multiples of 11 get "abc", the others one of
    // seven numbered ones. Account 10 gets "password-3", for example, and account 22 gets "abc".
    // Changing one password therefore alters the reuse counts of many accounts that were not
    // touched.
    auto passwordOf = [](int i) {
        return i % 11 == 0 ? QStringLiteral("abc") : QStringLiteral("password-%1").arg(i % 7);
    };
    Accounts first;
    for (int i = 0; i < kCount; ++i)
        first.push_back(account(QString::number(i), QStringLiteral("Name %1").arg(i), "0_0", passwordOf(i)));
    // Makes a new state for the changed account only. The others stay the same shared objects in
    // the folded list, unlike the tests above, where a fold makes every account anew.
    auto renamed = [](const std::shared_ptr<const InternetAccountState>& a, const QString& name) {
        return a->copyWith({.name = name});
    };
    auto withPassword = [](const std::shared_ptr<const InternetAccountState>& a, const QString& password) {
        return a->copyWith({.password = password});
    };
    struct Case {
        const char* what;
        std::function<Accounts(const Accounts&)> fold;  // untouched accounts keep their states
    };
    const Case cases[] = {
        {"every other account renamed",
         [&](Accounts a) {
             for (int i = 0; i < kCount; i += 2) a[i] = renamed(a[i], QStringLiteral("Renamed %1").arg(i));
             return a;
         }},
        {"every account renamed",
         [&](Accounts a) {
             for (auto& one : a) one = renamed(one, one->name + QStringLiteral(" again"));
             return a;
         }},
        {"a password now used by others",
         [&](Accounts a) {
             // Account 3 leaves the group of "password-3" and joins that of "password-5", so the
             // counts of the first group fall by one and those of the second rise by one.
             a[3] = withPassword(a[3], QStringLiteral("password-5"));
             return a;
         }},
        {"renamed, one password changed among them",
         [&](Accounts a) {
             for (int i = 0; i < 200; ++i) a[i] = renamed(a[i], QStringLiteral("Renamed %1").arg(i));
             // Account 10 is also among the renamed ones, so it changes name and password in the
             // same fold.
             a[10] = withPassword(a[10], QStringLiteral("password-0"));
             return a;
         }},
        {"new passwords of their own",
         [&](Accounts a) {
             for (int i = 0; i < kCount; i += 3) a[i] = withPassword(a[i], QStringLiteral("own-password-%1").arg(i));
             return a;
         }},
        {"a password emptied",
         [&](Accounts a) {
             // Account 7 had "password-0". It must lose its own strength and also lower the reuse
             // count of the accounts that still use that password.
             a[7] = withPassword(a[7], QString());
             return a;
         }},
        {"accounts removed",
         [&](Accounts a) {
             // Goes from the end so that an erase does not shift the positions still to be
             // visited. It removes 399, 394 and so on down to 4, which is 80 accounts and leaves
             // 320.
             for (int i = kCount - 1; i >= 0; i -= 5) a.erase(a.begin() + i);
             return a;
         }},
        {"accounts added with passwords in use",
         [&](Accounts a) {
             // Each insertion lands at twice its number, after the shift caused by the earlier
             // ones, so new and old accounts alternate at the front: new-0, 0, new-1, 1. The list
             // ends with 550 accounts.
             for (int i = 0; i < 150; ++i)
                 a.insert(a.begin() + i * 2, account(QStringLiteral("new-%1").arg(i), QStringLiteral("New %1").arg(i),
                                                     "0_0", passwordOf(i)));
             return a;
         }},
        {"renamed and reversed",
         [&](Accounts a) {
             for (int i = 0; i < kCount; i += 4) a[i] = renamed(a[i], QStringLiteral("Renamed %1").arg(i));
             std::reverse(a.begin(), a.end());
             return a;
         }},
    };
    const AggStrength levels[] = {AggStrength::green, AggStrength::orange, AggStrength::red, AggStrength::unknown};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Accounts folded = c.fold(first);
        auto contentsOf = [](const Accounts& accounts) {
            PersoVaultStateUnlocked::Contents contents;
            contents.internetAccounts = accounts;
            return contents;
        };
        // Two separate fixtures, so two separate caches: this one goes through the first accounts
        // and then the fold, while the other sees only the folded accounts and provides the
        // expected values.
        ListFixture followed;
        followed.publishPerso(1, contentsOf(first));
        followed.roots.setCurrentVault(1, false);
        followed.weighStrengths();
        // Twice: the second fold starts from what the first one followed.
        for (int fold = 0; fold < 2; ++fold) {
            followed.publishPerso(1, contentsOf(folded));
            followed.weighStrengths();
        }
        ListFixture afresh;
        afresh.publishPerso(1, contentsOf(folded));
        afresh.roots.setCurrentVault(1, false);
        afresh.weighStrengths();
        const auto& got = followed.lists->internetAccountListState.value();
        const auto& expected = afresh.lists->internetAccountListState.value();
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(expected[i]->id.toStdString());
            EXPECT_EQ(got[i]->id, expected[i]->id);
            EXPECT_EQ(got[i]->name, expected[i]->name);
            EXPECT_EQ(got[i]->password, expected[i]->password);
            EXPECT_EQ(got[i].strength, expected[i].strength);
        }
        // The totals per level are compared too, as they could drift from the list even when each
        // entry is right.
        for (const AggStrength level : levels)
            EXPECT_EQ(followed.lists->useAccountCount(level, nullptr), afresh.lists->useAccountCount(level, nullptr));
    }
}

TEST(VaultListStates, ChangesOfAnotherVaultLeaveTheAccountListAsItWas) {
    ListFixture f;
    f.publishPerso(1, persoContents());
    f.roots.setCurrentVault(1, false);
    f.weighStrengths();
    const auto tree = f.trees->filteredCredentials.value();
    int changes = 0;
    auto accounts = f.lists->internetAccountListState.subscribe([&] { ++changes; });
    auto cards = f.trees->filteredPaymentListState.subscribe([&] { ++changes; });
    auto contacts = f.lists->trustedContactListState.subscribe([&] { ++changes; });
    auto folders = f.trees->flatFolderListState.subscribe([&] { ++changes; });
    auto suggestions = f.lists->loginSuggestionsState.subscribe([&] { ++changes; });
    // Vault 2 is published empty and is not the current one, so nothing on the screens differs in
    // content.
    f.publishPerso(2, {});
    // Each list is made anew, so each tells its screens once (the suggestions too, with the same
    // texts); nothing is weighed or built again.
    EXPECT_EQ(changes, 5);
    // Compares the tree itself with the one held from before the change, so a rebuilt tree fails
    // even with equal contents.
    EXPECT_EQ(f.trees->filteredCredentials.value(), tree);
    // Both calls date from the first weighing, for accounts 10 and 11; account 12 has an empty
    // password.
    EXPECT_EQ(f.strengthCalls, 2);
}

TEST(VaultListStates, LoginSuggestions) {
    ListFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.internetAccounts = {account("1", "A", "0_0", "p", "me@mail.example"), account("2", "B", "0_0", "p", "nickname"),
                          account("3", "C", "0_0", "p", ""), account("4", "D", "0_0", "p", "me@mail.example")};
    c.connectorAccounts = {ConnectorAccountState::make(
        {.id = "30",
         .name = "Partner",
         .accountData = {field(R"({"type":"email","key":"e","value":{"address":"me@mail.example"}})"),
                         field(R"({"type":"email","key":"e","value":{"address":"other@partner.example"}})"),
                         field(R"({"type":"firstname","key":"f","value":"Ann"})"),
                         field(R"({"type":"email","key":"e","value":{"address":""}})")}})};
    f.publishPerso(1, std::move(c));
    f.roots.setCurrentVault(1, false);
    EXPECT_EQ(f.lists->loginSuggestionsState.value(), QStringList({"me@mail.example", "other@partner.example"}));
    // The typed text matches whatever its case. A text equal to a whole suggestion no longer
    // offers it, as there is nothing left to complete, and an empty text offers the full list.
    EXPECT_EQ(f.lists->useLoginSuggestions("ME@", nullptr), QStringList({"me@mail.example"}));
    EXPECT_EQ(f.lists->useLoginSuggestions("me@mail.example", nullptr), QStringList());
    EXPECT_EQ(f.lists->useLoginSuggestions("", nullptr), QStringList({"me@mail.example", "other@partner.example"}));
    EXPECT_TRUE(f.reporter->reports.empty());
}

// Puts several bad fields ahead of a good one, so the good address is found only if the extraction
// carries on after a failure. The account leads to a single report, however many of its fields are
// bad.
TEST(VaultListStates, MalformedPartnerDataIsSkippedAndReportedOnce) {
    ListFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.connectorAccounts = {ConnectorAccountState::make(
        {.id = "30",
         .name = "Partner",
         .accountData = {field(R"({"type":"shoeSize","key":"s","value":"42"})"),
                         field(R"({"type":"email","key":7,"value":{"address":"a@b.example"}})"),
                         field(R"({"type":"email","key":"e","value":"c@d.example"})"),
                         field(R"({"type":"email","key":"e","value":{"address":"good@partner.example"}})")}})};
    f.publishPerso(1, c);
    f.roots.setCurrentVault(1, false);
    EXPECT_EQ(f.lists->loginSuggestionsState.value(), QStringList({"good@partner.example"}));
    ASSERT_EQ(f.reporter->reports.size(), 1u);
    EXPECT_EQ(f.reporter->reports[0].storyName, "extractEmails");
    // The report must not carry personal data: the address in the malformed field stays out of its
    // text.
    EXPECT_FALSE(f.reporter->reports[0].text.contains("c@d.example"));

    // The contents were passed by copy the first time, so the same connector account object is
    // published again, and it must not be reported a second time.
    f.publishPerso(1, c);  // the same data again
    EXPECT_EQ(f.reporter->reports.size(), 1u);
}

// Calls the extraction directly, where the handler runs once per bad field: one for the numeric
// address and one for the field without a type. Limiting this to one report per account is thus
// left to the caller.
TEST(ExtractEmails, HandsEachMalformedFieldToTheHandler) {
    const auto partner = ConnectorAccountState::make(
        {.id = "1",
         .accountData = {field(R"({"type":"email","key":"e","value":{"address":5}})"), field(R"({"key":"e"})"),
                         field(R"({"type":"email","key":"e","value":{"address":"x@y.example"}})")}});
    int malformed = 0;
    EXPECT_EQ(extractEmails({partner}, [&](const ConnectorAccountState&, std::exception_ptr) { ++malformed; }),
              QStringList({"x@y.example"}));
    EXPECT_EQ(malformed, 2);
}

}  // namespace
}  // namespace kelvaro::testing
