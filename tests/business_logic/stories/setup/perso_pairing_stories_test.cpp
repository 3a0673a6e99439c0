// Pairing a second device with a personal vault through the stories the pairing pages call:
// the new device checks the code (and the vault's password when it has one), the inviting
// device leaves its page.
#include "business_logic/stories/setup/perso_pairing_stories.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/pairing/pairing_code_state.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/pairing_test_support.h"
#include "business_logic/stories/setup/scripted_password_dialog.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

const QString kPairingPassword = QStringLiteral("correct horse");

// What the pages saw of one checkCode.
struct PairingPage {
    QStringList taken;
    int invalidCodes = 0, errors = 0, unexpected = 0;
    // Keeps the whole descriptions because the tests need the index to look the new vault up on
    // the phone.
    std::vector<PersoVaultPublicDescription> created;
    ScriptedPasswordDialog dialog;

    // The lambdas capture this, so the page must outlive the story that uses them. Counters are
    // not reset: a page passed to several checks adds up what all of them reported.
    CheckPairingCodeCallbacks callbacks() {
        CheckPairingCodeCallbacks cb;
        cb.nameTaken = [this](QString name) { taken << name; };
        cb.invalidCode = [this] { ++invalidCodes; };
        cb.askPassword = dialog.ask();
        cb.created = [this](PersoVaultPublicDescription d) { created.push_back(d); };
        cb.onError = [this](StoryFailure) { ++errors; };
        cb.onUnexpectedError = [this] { ++unexpected; };
        return cb;
    }
};

// The inviting laptop with its vault open and a pairing code, and the new phone.
struct Invitation {
    SimulatedNetwork network;
    // Both devices sit on the same simulated network, which is how a transfer prepared on the
    // laptop can be fetched by the phone.
    SimulatedDevice laptop{network, "laptop"}, phone{network, "phone"};
    std::shared_ptr<PersoVaultOrchestrator> onLaptop;
    QString code;

    // The account is created before the code is generated, so the vault already holds "mail" when
    // the transfer is prepared. The vault is made current because the quit story is given only the
    // laptop's environment. A null password builds a vault without a master password.
    explicit Invitation(std::optional<QString> password) {
        laptop.env->indicators->syncLoaderSuccess();
        onLaptop = newVault(laptop, password);
        runTask(createAccount(onLaptop, "mail"));
        laptop.env->roots->setCurrentVault(onLaptop->publicDescription().index, false);
        code = runTask(onLaptop->pairing().generateDevicePairingCode()).physicalTransferCodes;
    }
    // Counts the downloads of transfer data since the network was created, by either device.
    // Comparing it before and after a check tells a new download from reuse of data already held.
    std::size_t fetches() const {
        return network.transport.exchangesTo(QStringLiteral("getEncryptedDataForOneTimeSync")).size();
    }
    // Runs the phone's side to its end, then delivers queued Qt events so that late effects are
    // visible to the caller's expectations.
    void check(PairingPage& page, const QString& withCode, const QString& name = QStringLiteral("Phone vault")) {
        runTask(PersoPairingStories::checkCode(phone.env, withCode, name, page.callbacks()));
        QCoreApplication::processEvents();
    }
    // The code with its last part, which never reaches the server, mistyped.
    QString mistyped() const { return code.section('-', 0, 1) + QStringLiteral("-zz"); }
};

}  // namespace

TEST(PersoPairingStories, AVaultWithoutPasswordPairsWithoutAnyDialogAndTheInviterLearnsOfIt) {
    Invitation t(std::nullopt);
    PairingPage page;
    t.check(page, t.code);
    // Stops the test here if nothing was created, since front() on an empty vector is undefined.
    ASSERT_EQ(page.created.size(), 1u);
    EXPECT_EQ(page.dialog.shown, 0);
    // Both counters only grow from zero, so a zero sum means neither callback ran.
    EXPECT_EQ(page.errors + page.unexpected, 0);
    const std::int64_t index = page.created.front().index;
    EXPECT_EQ(page.created.front().name, QStringLiteral("Phone vault"));
    auto onPhone = t.phone.vault(index);
    EXPECT_EQ(accountNames(*onPhone), QStringList{"mail"});
    EXPECT_FALSE(onPhone->password().hasPassword());
    const auto current = t.phone.env->roots->currentVault.value();
    ASSERT_TRUE(current.has_value());
    // The freshly paired vault must also have become the phone's current one, not merely be in its
    // list.
    EXPECT_EQ(current->index, index);
    EXPECT_FALSE(current->isPro);
    EXPECT_FALSE(t.phone.env->indicators->loadingStateNotifier().value().loading);

    // The laptop's page closes after the transfer: a synchronisation brings the phone in.
    auto notifier = PairingCodeStateNotifier::ready(nullptr, std::make_shared<RecordingErrorReporter>());
    // Puts the notifier by hand in the state of a page that shows the laptop's code; the quit
    // story takes the code from there.
    notifier->setValue(PairingCodeSuccess{t.code});
    int leaves = 0, others = 0;
    // The page is left with the synchronisation done and the loader still over it.
    const auto indicators = t.laptop.env->indicators;
    // Sampled inside the leave callback because the loader is on at that moment and off once the
    // story returns; checking afterwards could not show the order. Empty means that leave never
    // ran.
    std::optional<bool> loadingAtLeave;
    std::optional<SyncState> syncAtLeave;
    // The confirmation would answer yes without being counted, but a cancellation or failure
    // following from it would show in others.
    QuitPairingFromInviterCallbacks quit{[&] {
                                             ++leaves;
                                             loadingAtLeave = indicators->loadingStateNotifier().value().loading;
                                             syncAtLeave = indicators->synchronizationState().value();
                                         },
                                         [] { return answer(true); },
                                         [&] { ++others; },
                                         [&](StoryFailure) { ++others; },
                                         [&](StoryFailure) { ++others; },
                                         [&] { ++others; }};
    runTask(PersoPairingStories::onQuitPairingFromInviter(t.laptop.env, *notifier, quit));
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(others, 0);
    // Nothing else has synchronised the laptop since the phone paired, so the second device index
    // comes from the synchronisation run by the quit story.
    EXPECT_EQ(stateDeviceIndexes(*t.onLaptop), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(loadingAtLeave, true);
    EXPECT_EQ(syncAtLeave, SyncState::success);
    EXPECT_FALSE(indicators->loadingStateNotifier().value().loading);
    EXPECT_EQ(indicators->synchronizationState().value(), SyncState::success);
}

TEST(PersoPairingStories, APasswordVaultAsksUntilThePasswordOpensAndAMistypedCodeIsFetchedOnce) {
    Invitation t(kPairingPassword);
    PairingPage page;
    // Only the last part is wrong, so the server still finds the transfer: one download takes
    // place, and the code is then rejected on the phone.
    t.check(page, t.mistyped());
    EXPECT_EQ(page.invalidCodes, 1);
    EXPECT_TRUE(page.created.empty());
    EXPECT_EQ(t.fetches(), 1u);

    // The scripted answers are used in order within a single opening of the dialog, hence one
    // dialog shown but two checks recorded.
    page.dialog.typed = {QStringLiteral("wrong"), kPairingPassword};
    t.check(page, t.code);
    EXPECT_EQ(t.fetches(), 1u) << "the corrected code opens the data fetched the first time";
    EXPECT_EQ(page.dialog.shown, 1);
    // Guards the two indexed reads below, which would be out of bounds if the dialog had stopped
    // early.
    ASSERT_EQ(page.dialog.checks.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<CheckPasswordFailed>(page.dialog.checks[0]));
    EXPECT_TRUE(std::holds_alternative<CheckPasswordSuccess>(page.dialog.checks[1]));
    ASSERT_EQ(page.created.size(), 1u);
    auto onPhone = t.phone.vault(page.created.front().index);
    EXPECT_TRUE(onPhone->password().hasPassword());
    EXPECT_TRUE(onPhone->password().checkPassword(kPairingPassword));
    EXPECT_EQ(page.errors + page.unexpected, 0);
    EXPECT_FALSE(t.phone.env->indicators->loadingStateNotifier().value().loading);
}

TEST(PersoPairingStories, GivingUpTheDialogOrATakenNameCreatesNothing) {
    Invitation t(kPairingPassword);
    t.phone.createVault("Taken");
    // Refreshes the phone's vault list so that it includes the vault just created when the story
    // looks for a taken name.
    t.phone.env->vaultListOrchestrator->recomputeState();
    PairingPage page;
    t.check(page, t.code, QStringLiteral("Taken"));
    EXPECT_EQ(page.taken, QStringList{"Taken"});
    // A taken name is refused before any download, which leaves the transfer unread and the same
    // code usable for the next check.
    EXPECT_EQ(t.fetches(), 0u);

    t.check(page, t.code);  // no password typed: the dialog is given up
    EXPECT_EQ(page.dialog.shown, 1);
    EXPECT_TRUE(page.created.empty());
    EXPECT_EQ(page.errors + page.unexpected, 0);
    // The one vault left is "Taken", created by the test itself; giving up the dialog added no
    // second one.
    EXPECT_EQ(t.phone.env->vaultListOrchestrator->rawVaultList().persoVaultList.size(), 1u);
    EXPECT_FALSE(t.phone.env->indicators->loadingStateNotifier().value().loading);
}

TEST(PersoPairingStories, LeavingTheInvitationPage) {
    struct Case {
        const char* name;
        bool generated;
        std::optional<bool> cancel;  // the answer to the confirmation; none: not asked
        bool statusFails;
        // Expected numbers of calls for the callbacks of the same meaning.
        int leaves, cancelled, statusFailed;
        // Whether the phone can still pair with the code once the laptop has finished with its
        // page.
        bool transferStillOpen;
    };
    // The third row, for example, has a code and a yes to the confirmation: cancelled runs once,
    // leave does not, and the phone's later attempt fails. Answering no in the second row runs
    // neither and keeps the transfer open.
    const Case cases[] = {
        {"no code yet", false, std::nullopt, false, 1, 0, 0, true},
        {"pending, user stays", true, false, false, 0, 0, 0, true},
        {"pending, user cancels", true, true, false, 0, 1, 0, false},
        {"status refused", true, std::nullopt, true, 0, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reporter for each row, shared with the laptop, keeps the reports counted below
        // from mixing with those of earlier rows.
        ScopedRecordingReporter reporter;
        Invitation t(std::nullopt);
        reporter.shareWith(t.laptop.reporter);
        auto notifier = PairingCodeStateNotifier::ready(nullptr, std::make_shared<RecordingErrorReporter>());
        // The invitation always generates a code; without this step the page merely does not know
        // it. That is why the "no code yet" row leaves without a question and still expects the
        // phone to pair.
        if (c.generated) notifier->setValue(PairingCodeSuccess{t.code});
        // The forced reply has HTTP status 200 and an error in its body, so the refusal has to be
        // recognised from the content.
        if (c.statusFails)
            t.network.transport.forceStatus(QStringLiteral("getOneTimeSyncStatus"), 200,
                                            QStringLiteral(R"({"error":"bad_sync_id"})"));
        int leaves = 0, asked = 0, cancelled = 0, cancelFailed = 0, statusFailed = 0, unexpected = 0;
        QuitPairingFromInviterCallbacks quit{[&] { ++leaves; },
                                             [&] {
                                                 ++asked;
                                                 // In rows that expect no question an unexpected one
                                                 // gets a no, and the count of questions below then
                                                 // fails.
                                                 return answer(c.cancel.value_or(false));
                                             },
                                             [&] { ++cancelled; },
                                             [&](StoryFailure) { ++cancelFailed; },
                                             [&](StoryFailure failure) {
                                                 // The callback must receive an actual failure, not
                                                 // an empty one.
                                                 EXPECT_TRUE(failure);
                                                 ++statusFailed;
                                             },
                                             [&] { ++unexpected; }};
        runTask(PersoPairingStories::onQuitPairingFromInviter(t.laptop.env, *notifier, quit));
        EXPECT_EQ(leaves, c.leaves);
        // Tests whether an answer is present, not what it is: the row answering false still
        // expects one question.
        EXPECT_EQ(asked, c.cancel ? 1 : 0);
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_EQ(statusFailed, c.statusFailed);
        EXPECT_EQ(cancelFailed + unexpected, 0);
        int reports = 0;
        // Only reports under this story's name count, each comparison adding 0 or 1.
        for (const auto& r : reporter->reports)
            reports += r.storyName == "PersoPairingStories.onQuitPairingFromInviter";
        EXPECT_EQ(reports, c.statusFailed) << "a refused status is reported once";
        EXPECT_FALSE(t.laptop.env->indicators->loadingStateNotifier().value().loading);

        // The phone can still take the vault only while the transfer is open.
        PairingPage page;
        // With the transfer cancelled the phone must get an error and no vault; otherwise it pairs
        // normally, even after a refused status.
        t.check(page, t.code);
        EXPECT_EQ(page.created.size(), c.transferStillOpen ? 1u : 0u);
        EXPECT_EQ(page.errors, c.transferStillOpen ? 0 : 1);
    }
}

TEST(PersoPairingStories, PairingLinksReachThePairingPage) {
    QStringList opened;
    // Building and reading the link are checked as a round trip, so the link's format may change
    // as long as both sides agree. The mixed-case code must come back with its letters unchanged.
    const QUrl link(PersoPairingStories::buildPairingLink(QStringLiteral("ab12-CD34-ef56")));
    ASSERT_TRUE(PersoPairingStories::isDevicePairingLink(link));
    runTask(PersoPairingStories::handlePersoDevicePairingLink(link, [&](QString code) { opened << code; }));
    EXPECT_EQ(opened, QStringList{"ab12-CD34-ef56"});
}
