// A rebuild publishes a fold only when it differs from the state shown: every part of the view
// counts, and element states count by identity.
#include "business_logic/stories/perso_vault/folded_contents.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/simulated_device.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// The id runs through the name and password: "1_3" gives "Mail 1_3" and "pw-1_3", so the two
// accounts of the sample differ by their fields as well as by their pointers.
std::shared_ptr<const InternetAccountState> anAccount(const QString& id) {
    return InternetAccountState::make({.id = id, .name = "Mail " + id, .parentID = "0_0", .password = "pw-" + id});
}

// Puts at least one entry in each list that the cases below change, since they index [0] without a
// check. There are two accounts, so that one case can swap them and another can drop one and still
// leave a list to compare.
PersoVaultStateUnlocked::Contents sample() {
    PersoVaultStateUnlocked::Contents c;
    CreditCardDTO card;
    card.id = "c1";
    card.cardTitle = "Visa";
    c.creditCards = {card};
    IbanDTO iban;
    iban.id = "i1";
    iban.ibanTitle = "Main";
    c.ibans = {iban};
    c.devices = {DeviceDTO{1, "laptop", "1.0", DateTime::local(2026, 1, 15, 10, 0, 0)}};
    c.folders = {FolderState::make("1_1", "Perso", "0_0", false)};
    c.secureCodes = {SecureCodeState::make({.id = "1_2", .name = "Door", .parentID = "1_1", .code = "1234"})};
    c.internetAccounts = {anAccount("1_3"), anAccount("1_4")};
    c.connectorAccounts = {ConnectorAccountState::make({.id = "1_5", .name = "Partner", .parentID = "0_0"})};
    TrustedContactDTO contact;
    contact.id = "rel-1";
    contact.name = "Ann";
    c.trustedContacts = {contact};
    // Held by pointer, as the elements are: copies of these contents share this one object until a
    // case puts another in its place.
    const auto shared = std::make_shared<const SharedVaultDTO>(SharedVaultDTO{"Family", {}});
    c.sharedVaults = OrderedMap<std::shared_ptr<const SharedVaultDTO>>({{"1_6", shared}});
    c.sharedVaultParentMap = OrderedMap<QString>(std::vector<std::pair<QString, QString>>{{"1_6", "1_1"}});
    return c;
}

}  // namespace

TEST(FoldedContents, EveryPartOfTheViewCountsAndElementsByIdentity) {
    using Contents = PersoVaultStateUnlocked::Contents;
    // `change` edits a fresh copy of the sample, and `same` is the answer expected when that copy
    // is compared with the untouched one.
    struct Case {
        const char* what;
        std::function<void(Contents&)> change;
        bool same;
    };
    // Rows "made anew" replace a pointer and keep the fields equal, so they fail if elements are
    // compared by value. Rows "renamed" change one field of an entry held by value, so they fail
    // if that list is left out of the comparison.
    const Case cases[] = {
        {"nothing", [](Contents&) {}, true},
        {"an account made anew with the same fields",
         [](Contents& c) { c.internetAccounts[0] = c.internetAccounts[0]->copyWith({}); }, false},
        {"accounts in another order", [](Contents& c) { std::swap(c.internetAccounts[0], c.internetAccounts[1]); },
         false},
        {"an account gone", [](Contents& c) { c.internetAccounts.pop_back(); }, false},
        {"a folder made anew", [](Contents& c) { c.folders[0] = FolderState::make("1_1", "Perso", "0_0", false); },
         false},
        {"a code made anew",
         [](Contents& c) {
             // The same fields as in the sample: only the pointer differs.
             c.secureCodes[0] = SecureCodeState::make({.id = "1_2", .name = "Door", .parentID = "1_1", .code = "1234"});
         },
         false},
        {"a connector account made anew",
         [](Contents& c) {
             c.connectorAccounts[0] = ConnectorAccountState::make({.id = "1_5", .name = "Partner", .parentID = "0_0"});
         },
         false},
        {"a card renamed", [](Contents& c) { c.creditCards[0].cardTitle = "Mastercard"; }, false},
        {"an IBAN renamed", [](Contents& c) { c.ibans[0].ibanTitle = "Savings"; }, false},
        {"a device renamed", [](Contents& c) { c.devices[0].name = "desktop"; }, false},
        {"a contact renamed", [](Contents& c) { c.trustedContacts[0].name = "Bob"; }, false},
        {"a shared vault made anew",
         [](Contents& c) {
             c.sharedVaults = OrderedMap<std::shared_ptr<const SharedVaultDTO>>(
                 {{"1_6", std::make_shared<const SharedVaultDTO>(SharedVaultDTO{"Family", {}})}});
         },
         false},
        {"a shared vault placed elsewhere",
         [](Contents& c) {
             // The shared vault keeps its pointer and only its parent goes from "1_1" to "0_0", so
             // the parent map has to be compared for itself.
             c.sharedVaultParentMap = OrderedMap<QString>(std::vector<std::pair<QString, QString>>{{"1_6", "0_0"}});
         },
         false},
    };
    const Contents base = sample();
    const PersoVaultStateUnlocked shown(base);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies the pointers, not the elements they lead to. That is why the "nothing" row can
        // expect true although `folded` and `shown` are two separate states.
        Contents changed = base;
        c.change(changed);
        const PersoVaultStateUnlocked folded(changed);
        // Asked both ways round, because a comparison that walked only the first state's lists
        // could miss the account gone from the other.
        EXPECT_EQ(sameFoldedContents(folded, shown), c.same);
        EXPECT_EQ(sameFoldedContents(shown, folded), c.same);
    }
}

// The rebuild that follows a synchronisation which brought nothing keeps the state shown, and
// nothing downstream is recomputed; one that brought an edit publishes it.
TEST(FoldedContents, ARebuildWithNothingNewKeepsTheStateShown) {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    auto vault = device.createVault("Perso");
    // Queued directly, so the synchronisation that follows has a creation to send and the refresh
    // has an account to show.
    vault->mutableRawContent().eventQueue.push_back(accountCreation("1_0", "pw"));
    runTask(vault->synchro().launchDeviceSynchroThenRefreshState());
    const auto shown = vault->unlockedState();
    ASSERT_TRUE(shown);
    // Read after the first state is published, so that only what later rebuilds do can move it.
    const int counter = device.env->roots->vaultStateUpdateCounter.value();

    runTask(vault->synchro().launchDeviceSynchroThenRefreshState());
    // Compares pointers: a state rebuilt with equal contents would fail here.
    EXPECT_EQ(vault->unlockedState(), shown);
    EXPECT_EQ(device.env->roots->vaultStateUpdateCounter.value(), counter);

    // The counterpart of the check above: without an edit that does get published, a refresh that
    // never published anything would pass too.
    vault->mutableRawContent().eventQueue.push_back(InternetAccountNameEditionEvent{
        .elId = "1_0", .name = "Renamed", .date = DateTime::local(2026, 1, 15, 11, 0, 0)});
    runTask(vault->synchro().launchDeviceSynchroThenRefreshState());
    ASSERT_NE(vault->unlockedState(), shown);
    // The edit must change account 1_0 and not add a second one; stopping here also keeps the [0]
    // below within the list.
    ASSERT_EQ(vault->unlockedState()->internetAccounts.size(), 1u);
    EXPECT_EQ(vault->unlockedState()->internetAccounts[0]->name, "Renamed");
    // Asks only that the counter moved, not by how much.
    EXPECT_NE(device.env->roots->vaultStateUpdateCounter.value(), counter);
}
