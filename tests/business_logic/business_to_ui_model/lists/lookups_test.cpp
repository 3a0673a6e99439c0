/*
 * Checks the lookups by id or address, and the hooks that tie a screen to the values it reads. One
 * fixture publishes a small vault with deliberate duplicates and a blank password, and the lookup
 * tests compare both the element returned and the exact reports made. The hook tests publish
 * changes and then flush the event queue, because a rebuild is posted rather than run on the spot.
 * Rebuild counters are therefore read after a flush, except where the delay itself is being
 * checked.
 */
#include "list_fixture.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Delivers posted events without waiting for new ones, so rebuilds queued so far run here.
void flushQueuedRebuilds() {
    QCoreApplication::sendPostedEvents();
}

// Leaves vault 1 current and its strength batches unrun, so whatever strength a test sees without
// draining them did not come from the queue.
struct LookupFixture : ListFixture {
    LookupFixture() {
        PersoVaultStateUnlocked::Contents c;
        // Two cards share an id so that the choice of the first, and its report, can be tested;
        // the codes below do the same with 21.
        c.creditCards = {card("c1", "Visa"), card("dup", "First"), card("dup", "Second")};
        c.ibans = {iban("i1", "Main")};
        c.secureCodes = {code("20", "Door"), code("21", "Gate"), code("21", "Gate again")};
        c.internetAccounts = {account("10", "Mail", "0_0", "longpassword"), account("11", "Blank", "0_0", "")};
        // Same address on both, for the lookup by address.
        c.connectorAccounts = {connector("30", "Partner", "0_0", "https://partner.example/"),
                               connector("31", "Partner too", "0_0", "https://partner.example/")};
        publishPerso(1, std::move(c));
        roots.setCurrentVault(1, false);
    }

    // Joins the hook's name and the message, so one comparison covers the order, the source and
    // the text of the reports.
    QStringList reportTexts() const {
        QStringList texts;
        for (const auto& r : reporter->reports) texts.append(r.storyName + ": " + r.text);
        return texts;
    }
};

TEST(ElementLookups, FindTheElementOrReportAndGiveNone) {
    LookupFixture f;
    auto& l = *f.lists;
    EXPECT_EQ(l.useCreditCard("c1", nullptr)->cardTitle, "Visa");
    EXPECT_EQ(l.useIban("i1", nullptr)->ibanTitle, "Main");
    EXPECT_EQ(l.useSecureCode("20", nullptr)->name, "Door");
    EXPECT_EQ(l.useInternetAccount("10", nullptr)->name, "Mail");
    EXPECT_TRUE(f.reporter->reports.empty());

    // A card deleted by a synchronisation while its page is open: none, so the page closes.
    EXPECT_EQ(l.useCreditCard("gone", nullptr), nullptr);
    EXPECT_EQ(l.useIban("gone", nullptr), nullptr);
    // A duplicate still gives the first element in list order, with a report beside it.
    EXPECT_EQ(l.useCreditCard("dup", nullptr)->cardTitle, "First");
    EXPECT_EQ(l.useSecureCode("gone", nullptr), nullptr);
    EXPECT_EQ(l.useSecureCode("21", nullptr)->name, "Gate");
    // A miss gives an entry whose account is null, not a null pointer as the other lookups do.
    EXPECT_EQ(l.useInternetAccount("gone", nullptr).account, nullptr);
    EXPECT_EQ(f.reportTexts(),
              QStringList({"useCreditCard: No credit card with id gone", "useIban: No iban with id gone",
                           "useCreditCard: Several credit cards with same ID dup",
                           "useSecureCode: No secure code with id gone", "useSecureCode: Several codes with same ID 21",
                           "useInternetAccount: No internet account with id gone"}));
}

TEST(ElementLookups, FindReadsTheVaultStateOnce) {
    LookupFixture f;
    auto& l = *f.lists;
    EXPECT_EQ(l.findSecureCode("21")->name, "Gate");
    const auto mail = l.findInternetAccount("10");
    // The batches were never run, so the lookup has to supply this strength itself. "longpassword"
    // has 12 characters, which the fixture weighs as strong, and no other account uses it, hence
    // green below.
    ASSERT_TRUE(mail && mail.strength);
    EXPECT_EQ(mail.strength->aggStrength, AggStrength::green);
    // A blank password has no strength, which is different from a weak one.
    EXPECT_FALSE(l.findInternetAccount("11").strength.has_value());
    EXPECT_EQ(l.findInternetAccount("gone").account, nullptr);
    EXPECT_EQ(l.findConnectorAccount("https://partner.example/")->name, "Partner");
    // The address must match exactly: the missing final slash is enough for a miss. Neither this
    // miss nor the two connectors sharing an address appears in the reports below.
    EXPECT_EQ(l.findConnectorAccount("https://partner.example"), nullptr);
    EXPECT_EQ(f.reportTexts(), QStringList({"findSecureCode: Several codes with same ID 21",
                                            "findInternetAccount: No account with id gone"}));

    // A locked vault counts as empty; no vault at all gives none quietly.
    f.lock(1);
    // The vault is still current, so the miss is reported as in an empty list, taking the reports
    // from two to three.
    EXPECT_EQ(l.findSecureCode("20"), nullptr);
    EXPECT_EQ(f.reporter->reports.size(), 3u);
    f.roots.currentVault.setValue(std::nullopt);
    // Without a current vault the same miss is not reported, so the count stays at three.
    EXPECT_EQ(l.findSecureCode("20"), nullptr);
    EXPECT_EQ(l.findInternetAccount("10").account, nullptr);
    EXPECT_EQ(f.reporter->reports.size(), 3u);
}

TEST(ScreenHooks, AScreenIsRebuiltOnceAfterTheValuesItReadChange) {
    LookupFixture f;
    QObject screen;
    int rebuilds = 0;
    HookListener listener(&screen, [&] { ++rebuilds; });
    // A screen built twice subscribes once per value.
    for (int build = 0; build < 2; ++build) {
        (void)f.lists->useSecureCode("20", &listener);
        (void)f.lists->useAccountCount(AggStrength::green, &listener);
        (void)f.lists->useInternetAccount("10", &listener);
    }
    // Three hooks in two rounds leave two subscriptions: hooks reading the same value share one,
    // and the second round adds none.
    EXPECT_EQ(listener.watchedCount(), 2);

    PersoVaultStateUnlocked::Contents c;
    c.secureCodes = {code("20", "Door renamed")};
    c.internetAccounts = {account("10", "Mail", "0_0", "longpassword")};
    // Changes both the codes and the accounts, so two watched values change but a single rebuild
    // may follow.
    f.publishPerso(1, std::move(c));
    EXPECT_EQ(rebuilds, 0);  // queued: the whole cascade is done before the screen reads it
    flushQueuedRebuilds();
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(f.lists->useSecureCode("20", &listener)->name, "Door renamed");

    // Without a listener a hook reads once.
    QObject other;
    int otherRebuilds = 0;
    HookListener quiet(&other, [&] { ++otherRebuilds; });
    (void)f.lists->useSecureCode("20", nullptr);
    // The listener called quiet was never handed to a hook, so it watches nothing. The first one
    // is still subscribed, and its count goes from 1 to 2.
    f.publishPerso(1, {});
    flushQueuedRebuilds();
    EXPECT_EQ(otherRebuilds, 0);
    EXPECT_EQ(rebuilds, 2);
}

TEST(ScreenHooks, NoRebuildAfterTheScreenOrTheListenerIsGone) {
    LookupFixture f;
    int rebuilds = 0;
    {
        // Here the screen goes first, while its listener still lives: neither the rebuild already
        // queued nor the next publish may reach the callback.
        auto screen = std::make_unique<QObject>();
        HookListener listener(screen.get(), [&] { ++rebuilds; });
        (void)f.lists->useSecureCode("20", &listener);
        f.publishPerso(1, {});
        screen.reset();  // a rebuild was queued for it
        flushQueuedRebuilds();
        f.publishPerso(1, {});
        flushQueuedRebuilds();
    }
    QObject screen;
    {
        // The opposite order: the listener goes while the screen stays.
        HookListener listener(&screen, [&] { ++rebuilds; });
        (void)f.lists->useSecureCode("20", &listener);
    }
    f.publishPerso(1, {});
    flushQueuedRebuilds();
    EXPECT_EQ(rebuilds, 0);
    // Both listeners have unsubscribed by now, so the list keeps no callback into a destroyed one.
    EXPECT_EQ(f.lists->secureCodeListState.listenerCount(), 0u);
}

TEST(ScreenHooks, PersoVaultStateFollowsTheOrchestrator) {
    LookupFixture f;
    auto orchestrator = std::make_shared<Observable<PersoVaultState>>(PersoVaultStateLocked::make());
    // Only index 1 has an orchestrator; other indexes get null.
    f.services->persoVaultState = [&](std::int64_t index) { return index == 1 ? orchestrator : nullptr; };
    f.services->persoVaultSyncId = [](std::int64_t) { return std::optional<QString>("sync-1"); };
    QObject screen;
    int rebuilds = 0;
    HookListener listener(&screen, [&] { ++rebuilds; });
    auto state = f.lists->usePersoVaultState(&listener);
    ASSERT_TRUE(state);
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const PersoVaultStateLocked>>(*state));
    EXPECT_EQ(f.lists->getCurrentPersoVaultSyncId(), "sync-1");

    // Set on the observable itself, without notifying the roots, so the rebuild can only come from
    // the hook's subscription to it.
    orchestrator->setValue(f.persoStates[1]);
    flushQueuedRebuilds();
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const PersoVaultStateUnlocked>>(
        *f.lists->usePersoVaultState(&listener)));

    // Switching to a pro vault counts as a change for the screen. The sync id service answers for
    // every index, so the empty id below shows that its answer is not used for a pro vault.
    f.roots.setCurrentVault(3, true);
    flushQueuedRebuilds();
    EXPECT_EQ(rebuilds, 2);
    EXPECT_FALSE(f.lists->usePersoVaultState(&listener).has_value());
    EXPECT_FALSE(f.lists->getCurrentPersoVaultSyncId().has_value());
}

}  // namespace
}  // namespace kelvaro::testing
