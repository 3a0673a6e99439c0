/*
 * Runs the user-facing shared vault stories and checks what the interface would notice: which
 * callbacks fire, what is reported, and how the loader and the synchronisation indicator end. The
 * personal stories run on two simulated users who share a folder, so access rules and server calls
 * are real to the program. The pro stories run on injected dependencies and a recording port that
 * can be told to fail. Most tests are tables of cases, and they reset the indicators, reports or
 * exchanges before a case so that its result does not depend on the one before.
 */
#include "business_logic/stories/shared_vaults/shared_vault_stories.h"
#include "business_logic/business_state/element_states/folder_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/perso_shared_vault/shared_vault_test_support.h"

#include <deque>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// What a story did, in order: its callbacks, and the loader and indicator it left.
struct Trace {
    QStringList calls;
    void operator()(const QString& what) { calls << what; }
    // The callback points back to this trace, so the trace has to outlive the story. The tests
    // ensure this by declaring it first and waiting in runTask().
    std::function<void()> mark(const QString& what) {
        return [this, what] { calls << what; };
    }
    StoryErrorCallback error() {
        // A failure that converts to true is one of the program's own exceptions; an empty one
        // stands for any other error. The two words let a test tell which kind the story passed
        // on.
        return [this](StoryFailure f) { calls << (f ? QStringLiteral("error:own") : QStringLiteral("error")); };
    }
};

// Puts both indicators into a known idle and successful state, so a failure seen afterwards must
// come from the story under test.
void resetIndicators(DeviceIndicators& indicators) {
    indicators.hideLoader();
    indicators.syncLoaderSuccess();
}

// Y, a reader of X's shared folder, works through the stories on Y's device.
struct PersonalStories : TwoUsers {
    QString xShared, yShared;
    std::unique_ptr<SharedVaultStories> ofX, ofY;
    // Read by X's stories at the time of the call, so a test can change the list after SetUp().
    std::vector<std::shared_ptr<const TrustedContactState>> invitable;
    ScopedRecordingReporter storyReports;

    void SetUp() override {
        // The base fixture creates both users and their devices, which the sharing step on the
        // next line needs.
        TwoUsers::SetUp();
        std::tie(xShared, yShared) = shareFolderWithY();
        // The flag tells a pro vault (true) from a personal one (false); both users work in
        // personal vaults here.
        deviceX.env->roots->currentVault.setValue(CurrentVault{x->publicDescription().index, false});
        deviceY.env->roots->currentVault.setValue(CurrentVault{y->publicDescription().index, false});
        auto dx = SharedVaultStories::fromEnvironment(deviceX.env);
        // Must be replaced before the stories object is built from these dependencies; the other
        // entries stay as the environment provides them.
        dx.invitableContacts = [this](const QString&) { return invitable; };
        ofX = std::make_unique<SharedVaultStories>(dx);
        ofY = std::make_unique<SharedVaultStories>(SharedVaultStories::fromEnvironment(deviceY.env));
        // Y's stories report to Y's reporter, which records for the test.
        storyReports.shareWith(deviceY.reporter);
        resetIndicators(*deviceX.env->indicators);
        resetIndicators(*deviceY.env->indicators);
    }
};

}  // namespace

// Y joined as a reader, so the stories that change the shared vault must stop at the access check,
// with an error and one report each, before anything reaches the server. Leaving is the one action
// still open to Y.
TEST_F(PersonalStories, AReaderIsRefusedBeforeAnyServerCallAndMayStillLeave) {
    const QString root = yShared + "/0_0";
    const PersoSharedVaultRecipient xavier{1, "Xavier", syncIdOf(*x)};
    struct Case {
        const char* story;
        std::function<QCoro::Task<void>(Trace&)> run;
    };
    const std::vector<Case> cases = {
        {"storyRenameSharedVault",
         [&](Trace& t) {
             return ofY->storyRenameSharedVault(root, "Mine", {t.mark("error"), t.mark("success")});
         }},
        {"storyPersoSharedVaultGiveOwnership",
         [&](Trace& t) {
             // The error callback would record "error:own" for one of the program's own
             // exceptions. The plain "error" expected below shows that the access refusal arrives
             // as an empty failure.
             return ofY->storyPersoSharedVaultGiveOwnership({t.error(), t.mark("success")}, xavier, root);
         }},
        {"storyPersoSharedVaultExcludeRecipient",
         [&](Trace& t) {
             return ofY->storyPersoSharedVaultExcludeRecipient({t.error(), t.mark("success")}, xavier, root);
         }},
        {"storyDeleteSharedFolder",
         [&](Trace& t) {
             // The confirmation answers yes, so a story that stops here was stopped by the access
             // level and not by the question.
             return ofY->storyDeleteSharedFolder(
                 root, {t.mark("totp"), t.mark("error"), t.mark("success"), [&t](StoryFailure) { t("own"); },
                        []() -> QCoro::Task<bool> { co_return true; }});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.story);
        resetIndicators(*deviceY.env->indicators);
        // Drops the exchanges of set-up and of earlier cases; without this the check for no server
        // call would fail at once.
        network.transport.clearExchanges();
        storyReports->reports.clear();
        Trace trace;
        runTask(c.run(trace));
        EXPECT_EQ(trace.calls, QStringList{"error"});
        EXPECT_TRUE(network.transport.exchanges().empty());
        ASSERT_EQ(storyReports->reports.size(), 1u);
        EXPECT_EQ(storyReports->reports.front().storyName, c.story);
        EXPECT_TRUE(storyReports->reports.front().text.contains("Your access level does not allow"));
        EXPECT_FALSE(deviceY.env->indicators->loadingStateNotifier().value().loading);
        EXPECT_EQ(deviceY.env->indicators->synchronizationState().value(), SyncState::failure);
    }
    EXPECT_EQ(ofY->useAccessLevel(root), AccessLevel::ReaderAccess);
    EXPECT_EQ(ofY->useMyRecipientIndex(root), 2);
    EXPECT_EQ(ofY->usePersoSharedVault(root)->name, "Work");

    Trace trace;
    runTask(ofY->storyLeaveSharedVault(root, {trace.mark("error"), trace.mark("success")}));
    EXPECT_EQ(trace.calls, QStringList{"success"});
    EXPECT_TRUE(y->sharing().sharedVaultOrchestrators.empty());
    EXPECT_EQ(deviceX.env->indicators->synchronizationState().value(), SyncState::success);
}

// None of these ways of ending an invitation counts as a failure: they send no invitation, and the
// synchronisation indicator stays at success.
TEST_F(PersonalStories, InvitingAsksForAContactAndWaitsForItsConfirmation) {
    const QString root = xShared + "/0_0";
    std::deque<std::optional<QString>> choices;
    const auto run = [&](Trace& t) {
        SharedVaultStories::AddRecipientCallbacks cb{
            t.error(), t.mark("no contact"), t.mark("not confirmed"), t.mark("success"),
            [&](std::vector<std::shared_ptr<const TrustedContactState>>) -> QCoro::Task<std::optional<QString>> {
                // Each time the chooser opens it takes one prepared answer, so the queue must not
                // be empty then. An empty answer means the chooser was closed, which is different
                // from having no answer prepared.
                auto next = choices.front();
                choices.pop_front();
                co_return next;
            }};
        runTask(ofX->storyPersoSharedVaultAddRecipient(cb, root));
    };
    struct Case {
        const char* name;
        bool anyInvitable;
        std::optional<QString> choice;
        QStringList expected;
        int invitations;
    };
    // This contact's last field is empty, which is what makes it unconfirmed. It has to be in the
    // vault's own contacts as well as in the invitable list, because the story looks up the chosen
    // id there.
    x->contacts().trustedContacts().push_back({"pending", "Zoe", contactKey, std::nullopt});
    const std::vector<Case> cases = {
        {"nobody left to invite", false, std::nullopt, {"no contact"}, 0},
        {"the chooser is closed", true, std::nullopt, {}, 0},
        {"the contact has not confirmed", true, QString("pending"), {"not confirmed"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetIndicators(*deviceX.env->indicators);
        invitable.clear();
        if (c.anyInvitable)
            invitable.push_back(std::make_shared<TrustedContactState>(TrustedContactState::Fields{"pending", "Zoe"}));
        // Replaces the queue with this case's single answer, so one left unused, as when nobody
        // can be invited, does not reach the next case.
        choices = {c.choice};
        network.transport.clearExchanges();
        Trace trace;
        run(trace);
        // An empty list is expected when the chooser is closed: the user changed their mind, so no
        // callback is called at all.
        EXPECT_EQ(trace.calls, c.expected);
        EXPECT_EQ(callsTo("invite-contact-to-shared-vault"), c.invitations);
        EXPECT_FALSE(deviceX.env->indicators->loadingStateNotifier().value().loading);
        EXPECT_EQ(deviceX.env->indicators->synchronizationState().value(), SyncState::success);
    }
}

namespace {

// A pro vault's operations as the stories reach them; records the calls and fails on demand.
class FakeProPort final : public ProSharedVaultStoryPort {
public:
    QStringList calls;
    QSet<QString> refusedAddresses;  // fail with one of the program's own exceptions
    QSet<QString> brokenAddresses;   // fail with a foreign failure

    // Without a recipient the entry reads "leave 12 by e-mail"; with one it reads "leave 12 r-9".
    // The test can thus tell the two ways of leaving apart.
    QCoro::Task<void> leaveSharedVault(std::int64_t id, std::optional<QString> recipient) override {
        calls << QString("leave %1 %2").arg(id).arg(recipient.value_or("by e-mail"));
        co_return;
    }
    QCoro::Task<void> inviteRecipientToSharedVault(std::int64_t, QString email) override {
        // Both checks come before the call is recorded, so a failed invitation leaves no entry.
        // Since this is a coroutine, the exception reaches the story when it awaits the task.
        if (refusedAddresses.contains(email)) throw SharedVaultAccessRevokedException();
        if (brokenAddresses.contains(email)) throw std::runtime_error("broken");
        calls << "invite " + email;
        co_return;
    }
    QCoro::Task<void> updateRecipientsRightsOnSharedVault(std::vector<QString>, std::int64_t, AccessLevel) override {
        calls << "rights";
        co_return;
    }
    QCoro::Task<void> deleteSharedVault(std::int64_t id) override {
        calls << QString("delete %1").arg(id);
        co_return;
    }
    QCoro::Task<void> unshareSharedInternetAccount(QString id, QString parent) override {
        calls << "unshare account " + id + " " + parent;
        co_return;
    }
    QCoro::Task<void> unshareSharedSecureCode(QString, QString) override {
        calls << "unshare code";
        co_return;
    }
    QCoro::Task<void> unshareSharedConnectorAccount(QString, QString) override {
        calls << "unshare connector";
        co_return;
    }
    QCoro::Task<void> createSharedFolder(QString name) override {
        calls << "create " + name;
        co_return;
    }
    QCoro::Task<void> removeRecipientsFromSharedVault(std::vector<QString>, std::int64_t) override {
        calls << "exclude";
        co_return;
    }
    QCoro::Task<void> moveSharedVaultIntoFolder(QString id, QString folder) override {
        calls << "move " + id + " " + folder;
        co_return;
    }
    QCoro::Task<void> editFolderName(QString id, QString name) override {
        calls << "rename " + id + " " + name;
        co_return;
    }
};

// Builds the stories from hand-made dependencies, without a device or network. The lambdas read
// the fixture's members at each call, so a test may change the current vault or the
// one-time-password flag after SetUp().
struct ProStories : ::testing::Test {
    std::shared_ptr<FakeProPort> port = std::make_shared<FakeProPort>();
    std::optional<CurrentVault> current = CurrentVault{4, true};
    bool folderHasCode = false;
    std::unique_ptr<SharedVaultStories> stories;
    ScopedRecordingReporter reporter;
    std::shared_ptr<DeviceIndicators> indicators = std::make_shared<DeviceIndicators>();

    void SetUp() override {
        resetIndicators(*indicators);
        SharedVaultStories::Dependencies d;
        d.currentVault = [this] { return current; };
        // No personal vault can be found, so a story that takes the current vault for a personal
        // one fails before doing any work.
        d.persoVault = [](std::int64_t) { return nullptr; };
        // Only index 4 has a port, matching the initial current vault.
        d.proVault = [this](std::int64_t index) { return index == 4 ? port : nullptr; };
        // Ids starting with "sv" count as shared and give editor access; the others give owner
        // access. This makes visible which id a story asked about.
        d.proAccessLevel = [](std::int64_t, const QString& id) -> std::optional<AccessLevel> {
            return id.startsWith("sv") ? AccessLevel::EditorAccess : AccessLevel::OwnerAccess;
        };
        d.folderHoldsOneTimePassword = [this](const QString&) { return folderHasCode; };
        d.indicators = indicators;
        d.reporter = reporter.reporter;
        stories = std::make_unique<SharedVaultStories>(d);
    }

    QStringList reportTags() const {
        QStringList tags;
        for (const auto& r : reporter->reports) tags << r.storyName;
        return tags;
    }
};

}  // namespace

// A refusal concerns one address, so the story reports it and goes on to the next. An unexpected
// failure may concern them all, so it ends the story.
TEST_F(ProStories, AddingSeveralAddressesGoesOnPastRefusals) {
    port->refusedAddresses = {"b@x.test"};
    Trace trace;
    SharedVaultStories::ProAddRecipientsCallbacks cb{
        trace.mark("error"), [&](QString a, StoryFailure f) { trace("failed " + a + (f ? " own" : "")); },
        [&](QString a) { trace("added " + a); }, trace.mark("all added")};
    runTask(stories->storyProSharedVaultAddRecipients({"a@x.test", "b@x.test", "c@x.test"}, cb, 12));
    // The second address fails and the third is still tried, but the "all added" callback stays
    // silent because one of the three was refused.
    EXPECT_EQ(trace.calls, (QStringList{"added a@x.test", "failed b@x.test own", "added c@x.test"}));
    EXPECT_EQ(reportTags(), QStringList{"storyProSharedVaultAddRecipients"});
    EXPECT_FALSE(indicators->loadingStateNotifier().value().loading);
    // Even with one refusal reported, the indicator ends at success; compare the broken address
    // below, which turns it to failure.
    EXPECT_EQ(indicators->synchronizationState().value(), SyncState::success);

    // A failure that is not the program's own ends the story there.
    port->brokenAddresses = {"b@x.test"};
    port->refusedAddresses.clear();
    Trace broken;
    SharedVaultStories::ProAddRecipientsCallbacks cb2{
        broken.mark("error"), {}, [&](QString a) { broken("added " + a); }, broken.mark("all added")};
    runTask(stories->storyProSharedVaultAddRecipients({"a@x.test", "b@x.test", "c@x.test"}, cb2, 12));
    // The third address is absent: the story stopped at the second and did not try it.
    EXPECT_EQ(broken.calls, (QStringList{"added a@x.test", "error"}));
    EXPECT_EQ(indicators->synchronizationState().value(), SyncState::failure);
}

// Stopping at a question, or being told that a one-time code is in the way, is a normal ending. It
// must cause no port call, no report and no change of the indicator.
TEST_F(ProStories, QuestionsRefusedOrCancelledDoNothing) {
    const auto withCode = InternetAccountState::make({.id = "sv12/3",
                                                      .name = "Bank",
                                                      .parentID = "0_0",
                                                      .isOneElementSharedVault = true,
                                                      .totp = TotpUrlDescriptor{"JBSW"}});
    const auto plain = InternetAccountState::make(
        {.id = "sv12/4", .name = "Mail", .parentID = "7_1", .isOneElementSharedVault = true});
    int confirmations = 0;
    bool answer = false;
    // Counts how often the question is asked, so a case can tell "asked and refused" from "never
    // asked".
    const auto confirm = [&]() -> QCoro::Task<bool> {
        ++confirmations;
        co_return answer;
    };
    const auto deleteCallbacks = [&](Trace& t) {
        // The error callback comes first here and the one-time-password one second, the reverse of
        // the folder variant below. These fields are filled by position, so swapping two of the
        // same type would still compile.
        return SharedVaultStories::DeleteCallbacks{t.mark("error"), t.mark("totp"), t.mark("success"),
                                                   [&t](StoryFailure) { t("own"); }, confirm};
    };
    // A shared folder's callbacks start with the one-time-password one.
    const auto deleteFolderCallbacks = [&](Trace& t) {
        return SharedVaultStories::DeleteFolderCallbacks{t.mark("totp"), t.mark("error"), t.mark("success"),
                                                         [&t](StoryFailure) { t("own"); }, confirm};
    };
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>(Trace&)> run;
        QStringList expected;
        int confirmations;
    };
    const std::vector<Case> cases = {
        {"a credential with a one-time code",
         [&](Trace& t) { return stories->storyDeleteSharedCredential(withCode, deleteCallbacks(t)); },
         {"totp"},
         0},
        {"a folder holding one below",
         [&](Trace& t) {
             // Set when the case runs rather than when the table is built, because all cases share
             // this flag; the next one turns it off again so that it gets as far as the
             // confirmation.
             folderHasCode = true;
             return stories->storyDeleteSharedFolder("sv12/0_0", deleteFolderCallbacks(t));
         },
         {"totp"},
         0},
        {"a refused confirmation",
         [&](Trace& t) {
             folderHasCode = false;
             return stories->storyDeleteSharedFolder("sv12/0_0", deleteFolderCallbacks(t));
         },
         {},
         1},
        {"a cancelled folder picker",
         [&](Trace& t) {
             return stories->storyMoveSharedCredential(
                 plain, {t.mark("error"), t.mark("success"),
                         []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }});
         },
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        confirmations = 0;
        Trace trace;
        runTask(c.run(trace));
        EXPECT_EQ(trace.calls, c.expected);
        // With a one-time code present the count stays 0, which shows that this check comes before
        // the question. Only the refused confirmation gives 1.
        EXPECT_EQ(confirmations, c.confirmations);
    }
    // Checked once after the loop, so these hold for all the cases together.
    EXPECT_TRUE(port->calls.isEmpty());
    EXPECT_TRUE(reporter->reports.empty());
    EXPECT_EQ(indicators->synchronizationState().value(), SyncState::success);
}

// A failure before the work (no vault, the other kind of vault, a question that fails) is
// reported under the story's name and marks the synchronisation failed, as one during it does.
TEST_F(ProStories, AFailureBeforeTheWorkMarksTheSynchronisationFailed) {
    const auto plain = InternetAccountState::make(
        {.id = "sv12/4", .name = "Mail", .parentID = "7_1", .isOneElementSharedVault = true});
    // Takes the confirmation as a parameter, unlike the helper in the test above, so that one case
    // can answer yes and another can fail while asking.
    const auto deleteCallbacks = [](Trace& t, std::function<QCoro::Task<bool>()> confirm) {
        return SharedVaultStories::DeleteCallbacks{t.mark("error"), t.mark("totp"), t.mark("success"),
                                                   [&t](StoryFailure) { t("own"); }, std::move(confirm)};
    };
    const auto deleteFolderCallbacks = [](Trace& t, std::function<QCoro::Task<bool>()> confirm) {
        return SharedVaultStories::DeleteFolderCallbacks{t.mark("totp"), t.mark("error"), t.mark("success"),
                                                         [&t](StoryFailure) { t("own"); }, std::move(confirm)};
    };
    const auto yes = []() -> QCoro::Task<bool> { co_return true; };
    struct Case {
        const char* story;
        std::function<void()> arrange;
        std::function<QCoro::Task<void>(Trace&)> run;
    };
    const std::vector<Case> cases = {
        {"storyDeleteSharedFolder", [&] { current.reset(); },
         [&](Trace& t) { return stories->storyDeleteSharedFolder("sv12/0_0", deleteFolderCallbacks(t, yes)); }},
        {"storyDeleteSharedCredential",
         [&] {
             // Same index, but marked as a personal vault. The lookup for personal vaults finds
             // nothing, so the story fails although a pro port exists under 4.
             current = CurrentVault{4, false};
         },
         [&](Trace& t) { return stories->storyDeleteSharedCredential(plain, deleteCallbacks(t, yes)); }},
        {"storyDeleteSharedFolder", [] {},
         [&](Trace& t) {
             return stories->storyDeleteSharedFolder("sv12/0_0", deleteFolderCallbacks(t, []() -> QCoro::Task<bool> {
                                                         throw std::runtime_error("the dialog is gone");
                                                         // Never reached, but it makes the lambda a
                                                         // coroutine. The exception is then stored in the
                                                         // task and thrown when the story awaits it, rather
                                                         // than when the lambda is called.
                                                         co_return true;
                                                     }));
         }},
        {"storyMoveSharedVault", [] {},
         [&](Trace& t) {
             return stories->storyMoveSharedVault(
                 "sv12/0_0", {t.mark("error"), t.mark("moved"), []() -> QCoro::Task<std::optional<QString>> {
                                  throw std::runtime_error("the picker is gone");
                                  co_return std::nullopt;
                              }});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.story);
        // The first two cases change the current vault, so it is put back before arrange() runs;
        // the later cases then fail through their question alone.
        current = CurrentVault{4, true};
        c.arrange();
        resetIndicators(*indicators);
        reporter->reports.clear();
        Trace trace;
        runTask(c.run(trace));
        // The callback for own failures would have recorded "own", so a single "error" shows that
        // these failures took the general path, and that neither success nor the one-time-password
        // notice came with it.
        EXPECT_EQ(trace.calls, QStringList{"error"});
        EXPECT_EQ(reportTags(), QStringList{c.story});
        EXPECT_FALSE(indicators->loadingStateNotifier().value().loading);
        EXPECT_EQ(indicators->synchronizationState().value(), SyncState::failure);
    }
    EXPECT_TRUE(port->calls.isEmpty());
}

// Each story gets the full element id and the port receives what its method needs: the numeric
// shared vault id, taken from the part before the slash, for leaving, and the whole id for
// renaming, moving and unsharing.
TEST_F(ProStories, EachStoryCallsThePortWithTheElementsSharedVault) {
    const auto account = InternetAccountState::make(
        {.id = "sv12/4", .name = "Mail", .parentID = "7_1", .isOneElementSharedVault = true});
    const auto folder = FolderState::make("sv12/0_0", "Team", "0_0", true);
    Trace t;
    runTask(stories->storyLeaveSharedVault("sv12/0_0", {t.mark("error"), t.mark("left")}));
    // This story is given the recipient and the shared vault id directly, so nothing has to be cut
    // from an element id.
    runTask(stories->storyProSharedVaultLeave("r-9", {t.mark("error"), t.mark("left")}, 12));
    runTask(stories->storyUnshareCredential(account, {t.mark("error"), t.mark("unshared"), {}}));
    runTask(stories->storyUnshareCredential(folder, {t.mark("error"), t.mark("unshared"), {}}));
    runTask(stories->storyRenameSharedVault("sv12/0_0", "Crew", {t.mark("error"), t.mark("renamed")}));
    runTask(stories->storyMoveSharedVault(
        "sv12/0_0",
        {t.mark("error"), t.mark("moved"), []() -> QCoro::Task<std::optional<QString>> { co_return "5_5"; }}));
    // Six stories ran but five calls are listed: unsharing the folder makes no port call, although
    // it ends in the "unshared" callback like the account does.
    EXPECT_EQ(port->calls, (QStringList{"leave 12 by e-mail", "leave 12 r-9", "unshare account sv12/4 7_1",
                                        "rename sv12/0_0 Crew", "move sv12/0_0 5_5"}));
    EXPECT_EQ(t.calls, (QStringList{"left", "left", "unshared", "unshared", "renamed", "moved"}));

    EXPECT_EQ(stories->useAccessLevel("sv12/4"), AccessLevel::EditorAccess);
    EXPECT_EQ(stories->useAccessLevel("3_3"), AccessLevel::OwnerAccess);
    current.reset();
    // Without a current vault the access query does not fail but answers BlindAccess, even for an
    // id that gave OwnerAccess just before.
    EXPECT_EQ(stories->useAccessLevel("3_3"), AccessLevel::BlindAccess);
    // Without a current vault the stories that need one fail and say so through onError.
    Trace none;
    runTask(stories->storyCreateProSharedVaultFolder("New", {none.mark("error"), none.mark("created"), {}}));
    EXPECT_EQ(none.calls, QStringList{"error"});
    EXPECT_EQ(reportTags(), QStringList{"storyCreateProSharedVaultFolder"});
}
