// The pro recipient addition page: the search waits for a pause and asks only for 3 characters
// or more, only proposed addresses that have no access yet can be picked, and the additions
// report each address, keeping the page open when one was refused.
#include "gui/pages/sharing/pro_shared_vault_recipient_addition_view_model.h"

#include "gui/qstring_printer.h"
#include "support/fake_clock.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kelvaro::testing {
namespace {

// Drives the recipient addition view model against a fake server kept in one struct. Typed text
// waits on the fake timers, then reaches setQuery, which swaps the shown list and fires the stored
// change callback; the view model reads the list back through candidates. Accepting the question
// sends the picked addresses to addRecipients, which answers address by address from the refused
// set. The lambdas hold the struct's address, so it must be declared before the view model and
// stay where it is. The tests then read the recorded queries, questions, invitations and toasts.
struct Addition {
    FakeTimerFactory timers;
    // The server's matches by query; what a query of 2 characters or fewer keeps is the last list.
    std::map<QString, QStringList> matches;
    QStringList shown;
    QStringList queries;
    // One address in here is enough to withhold onAllAdded for the whole round.
    std::set<QString> refused;
    bool answer = true;
    QStringList asked, invited, toasts;
    int closes = 0;
    int fetches = 0;
    // Empty until the view model registers through watchCandidates, which is why setQuery tests it
    // before calling.
    std::function<void()> changed;

    // The two addresses in the input already have access, so ann shows grey as soon as a search
    // proposes her.
    ProSharedVaultRecipientAdditionViewModel::Dependencies dependencies(bool credentialAlone = false) {
        ProSharedVaultRecipientAdditionViewModel::Dependencies d;
        d.input = {QStringLiteral("Team"),
                   7,
                   {QStringLiteral("me@corp.test"), QStringLiteral("ann@corp.test")},
                   credentialAlone};
        // Only counts its runs: the shown list stays the same, so a change seen after an addition
        // comes from the view model itself.
        Refetch refetch = [this]() -> QCoro::Task<void> {
            ++fetches;
            co_return;
        };
        d.candidates = [this, refetch]() -> RecipientCandidateListResult {
            return RecipientCandidateList{shown, refetch};
        };
        d.setQuery = [this](QString query) {
            queries << query;
            // An unknown query gives an empty list, since the map's operator[] adds one; "ab" has
            // 2 characters and leaves the list alone.
            if (query.size() > 2) shown = matches[query];
            // Called after the list is replaced, so a listener that reads the candidates at once
            // sees the new ones. Short queries notify too.
            if (changed) changed();
        };
        d.watchCandidates = [this](std::function<void()> onChange) {
            changed = onChange;
            return Subscription();
        };
        d.timers = &timers;
        // Reports in the order given. With bob accepted and bea refused, bob gets a success, bea a
        // failure, and onAllAdded stays silent.
        d.addRecipients = [this](std::vector<QString> addresses,
                                 SharedVaultStories::ProAddRecipientsCallbacks cb) -> QCoro::Task<void> {
            bool all = true;
            for (const auto& address : addresses) {
                invited << address;
                if (refused.count(address)) {
                    all = false;
                    cb.onAddressFailure(address, nullptr);
                } else {
                    cb.onAddressSuccess(address);
                }
            }
            if (all) cb.onAllAdded();
            co_return;
        };
        d.ask = [this](SharingQuestion q) -> QCoro::Task<bool> {
            // Joined into one string, so that a single comparison checks title, message and button
            // together.
            asked << (*q.title)() + " | " + q.message() + " | " + q.confirm();
            const bool given = answer;
            co_return given;
        };
        d.toasts.error = [this](QString t) { toasts << "error: " + t; };
        d.toasts.success = [this](QString t) { toasts << t; };
        d.closeAdded = [this] { ++closes; };
        return d;
    }

    // The text is the whole content of the field, not an addition to it; the pause is the time
    // that passes after this key.
    void type(ProSharedVaultRecipientAdditionViewModel& vm, const QString& text, int pauseMs) {
        vm.onTextChanged(text);
        timers.advance(std::chrono::milliseconds(pauseMs));
    }
};

QStringList candidates(const ProSharedVaultRecipientAdditionState& s) {
    QStringList out;
    for (const auto& c : s.candidates) out << c.email + (c.isRecipient ? " (grey)" : "");
    return out;
}

TEST(ProSharedVaultRecipientAddition, TheSearchWaitsForAPauseAndNeedsThreeCharacters) {
    Addition f;
    // Long enough to search but matching nobody, which tells "No result." apart from the prompt to
    // type more.
    f.matches["abc"] = {};
    f.matches["abcd"] = {"abcd@corp.test", "ann@corp.test"};
    ProSharedVaultRecipientAdditionViewModel vm(f.dependencies());
    EXPECT_EQ(vm.state().emptyText, "Please type more than 3 characters");

    // Only 50 ms pass before "ab" replaces "a", so "a" is never asked for.
    f.type(vm, "a", 50);
    f.type(vm, "ab", 250);
    EXPECT_EQ(f.queries, QStringList{"ab"});
    EXPECT_EQ(vm.state().emptyText, "Please type more than 3 characters");
    f.type(vm, "abc", 250);
    EXPECT_EQ(vm.state().emptyText, "No result.");

    // Keys less than 200 ms apart: one query, for the last text.
    f.queries.clear();
    f.type(vm, "abcd@", 100);
    f.type(vm, "abcd", 199);
    // The second key restarted the wait: 299 ms have gone by since "abcd@", but only 199 since
    // "abcd".
    EXPECT_TRUE(f.queries.isEmpty());
    f.timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(f.queries, QStringList{"abcd"});
    EXPECT_EQ(candidates(vm.state()), (QStringList{"abcd@corp.test", "ann@corp.test (grey)"}));

    // Erasing down to 2 characters keeps the last results.
    f.type(vm, "ab", 250);
    EXPECT_EQ(candidates(vm.state()), (QStringList{"abcd@corp.test", "ann@corp.test (grey)"}));

    // Clearing acts at once: the query is empty with no time advanced.
    vm.onClearSearch();
    EXPECT_EQ(vm.state().fieldText, "");
    EXPECT_EQ(vm.state().query, "");
}

TEST(ProSharedVaultRecipientAddition, OnlyProposedAddressesWithoutAccessArePicked) {
    Addition f;
    f.matches["bob"] = {"bob@corp.test", "bobby@corp.test", "ann@corp.test"};
    ProSharedVaultRecipientAdditionViewModel vm(f.dependencies());
    // A pause of exactly 200 ms is enough for the query to go out.
    f.type(vm, "bob", 200);
    vm.onTapCandidate("ann@corp.test");            // already a recipient
    vm.onTapCandidate("typed.by.hand@corp.test");  // never proposed
    EXPECT_TRUE(vm.state().picked.isEmpty());
    EXPECT_TRUE(vm.state().addLabel.isEmpty());

    f.type(vm, "bobb", 10);  // the field is emptied by a pick, the query stays
    // Lands 10 ms after "bobb", while that search is still waiting.
    vm.onTapCandidate("bob@corp.test");
    EXPECT_EQ(vm.state().fieldText, "");
    EXPECT_EQ(vm.state().query, "bob");
    EXPECT_EQ(vm.state().picked, QStringList{"bob@corp.test"});
    EXPECT_EQ(candidates(vm.state()), (QStringList{"bobby@corp.test", "ann@corp.test (grey)"}));
    EXPECT_EQ(vm.state().addLabel, "Add 1 user");
    vm.onTapCandidate("bobby@corp.test");
    EXPECT_EQ(vm.state().addLabel, "Add 2 users");
    vm.onTapPicked("bob@corp.test");
    EXPECT_EQ(vm.state().picked, QStringList{"bobby@corp.test"});
    // An address taken back returns to its place in the server's order, ahead of ann, while bobby
    // stays out of the list as long as he is picked.
    EXPECT_EQ(candidates(vm.state()), (QStringList{"bob@corp.test", "ann@corp.test (grey)"}));
}

TEST(ProSharedVaultRecipientAddition, EachAddressIsReportedAndARefusalKeepsThePageOpen) {
    // The flag changes only the wording of the question: "access to Team" or "access to shared
    // folder Team".
    for (const bool credentialAlone : {false, true}) {
        Addition f;
        f.matches["bob"] = {"bob@corp.test", "bea@corp.test"};
        f.refused = {"bea@corp.test"};
        ProSharedVaultRecipientAdditionViewModel vm(f.dependencies(credentialAlone));
        f.type(vm, "bob", 200);
        vm.onTapCandidate("bob@corp.test");
        vm.onTapCandidate("bea@corp.test");

        // Declining must invite nobody and keep both picks for another try.
        f.answer = false;
        runTask(vm.onAdd());
        EXPECT_TRUE(f.invited.isEmpty());
        EXPECT_EQ(vm.state().picked.size(), 2);
        EXPECT_EQ(f.asked.front(),
                  credentialAlone
                      ? "Warning | You are about to give :\n\nbob@corp.test\nbea@corp.test\n\n access to Team. "
                        "Proceed? | Proceed"
                      : "Warning | You are about to give :\n\nbob@corp.test\nbea@corp.test\n\n access to shared folder "
                        "Team. Proceed? | Proceed");

        f.answer = true;
        runTask(vm.onAdd());
        EXPECT_EQ(f.invited, (QStringList{"bob@corp.test", "bea@corp.test"}));
        EXPECT_EQ(f.toasts, (QStringList{"Access granted to bob@corp.test",
                                         "error: Cannot give access to bea@corp.test : Team"}));
        EXPECT_EQ(f.closes, 0);
        // The one added has access now: it is no longer picked, and shows grey.
        EXPECT_EQ(vm.state().picked, QStringList{"bea@corp.test"});
        // Bea is missing because she is still picked.
        EXPECT_EQ(candidates(vm.state()), QStringList{"bob@corp.test (grey)"});

        f.refused.clear();
        f.invited.clear();
        // With nobody refused any more, the second round sends the one remaining pick and closes
        // the page.
        runTask(vm.onAdd());
        EXPECT_EQ(f.invited, QStringList{"bea@corp.test"});
        // Counted over both accepted rounds: the list is fetched again only once.
        EXPECT_EQ(f.fetches, 1);
        EXPECT_EQ(f.closes, 1);
    }
}

}  // namespace
}  // namespace kelvaro::testing
