// The contact links and the contact stories on the current personal vault.
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/password_recovery_methods.h"
#include "business_logic/stories/trusted_contacts/contact_protocol_stories.h"
#include "business_logic/stories/trusted_contacts/contact_test_support.h"
#include "business_logic/stories/trusted_contacts/perso_data_backup_stories.h"
#include "business_logic/stories/trusted_contacts/perso_password_backup_config.h"
#include "business_logic/stories/trusted_contacts/perso_password_backup_stories.h"
#include "business_logic/stories/trusted_contacts/trusted_contact_stories.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// Wraps a ready answer in a task. The value is a by-value parameter and so lives in the
// coroutine's frame, which lets a plain lambda return this task without its captures having to
// last until it is awaited.
QCoro::Task<std::optional<std::int64_t>> answerIndex(std::optional<std::int64_t> value) {
    co_return value;
}

// A contact as a screen would pass it to a story, with only the id and the name filled in; the
// other fields keep their defaults.
std::shared_ptr<const TrustedContactState> contactState(const QString& id, const QString& name) {
    return std::make_shared<const TrustedContactState>(TrustedContactState::Fields{.id = id, .name = name});
}

// Builds a link from a name full of characters that mean something in a URL, reads it back, then
// holds a table of texts against the QR validator and the link handler.
TEST(ContactLinks, NamesAndCodesSurviveTheLinkAndOnlyContactLinksAreTaken) {
    const QString name = QStringLiteral("Ann & Bob #1 ?=é");
    const QString code = QStringLiteral("inv1-ABCDEFGH-IJKLMNOP");
    const QString link = storyBuildContactProtocolUrlForQRDisplay(code, name);
    // The & must become %26 and the # must become %23: left as they are, the first would end the
    // name after "Ann " and the second would start the fragment and lose the code.
    EXPECT_TRUE(link.startsWith(QStringLiteral("kelvaro://contact-protocol?name=Ann%20%26%20Bob%20%231")));
    const QUrlQuery query{QUrl(link)};
    EXPECT_EQ(query.queryItemValue("name", QUrl::FullyDecoded), name);
    EXPECT_EQ(query.queryItemValue("code", QUrl::FullyDecoded), code);
    EXPECT_EQ(buildDataBackupProtocolLink(code), "kelvaro://backup-protocol?code=" + code);
    EXPECT_EQ(buildPasswordBackupProtocolLink(code), "kelvaro://password-backup-protocol?code=" + code);

    // The web application's host as configured; the link handler compares https links with it,
    // while the QR validator is given no host.
    const QString host = QStringLiteral("app.kelvaro.test");
    struct Case {
        std::optional<QString> text;
        bool scanned;  // taken by the QR validator
        bool routed;   // taken by the link handler
    };
    // The web path has to match exactly, so a folder before contact-protocol or a slash after it
    // is refused. A link without a code is refused as well, even under the right scheme and name.
    const Case cases[] = {
        {link, true, true},
        {QStringLiteral("https://app.kelvaro.test/contact-protocol?code=x"), false, true},
        {QStringLiteral("https://other.test/contact-protocol?code=x"), false, false},
        {QStringLiteral("https://app.kelvaro.test/a/contact-protocol?code=x"), false, false},
        {QStringLiteral("https://app.kelvaro.test/contact-protocol/?code=x"), false, false},
        {QStringLiteral("kelvaro://device-protocol?code=x"), false, false},
        {QStringLiteral("kelvaro://contact-protocol?name=x"), false, false},
        // Names as another program inserts them, unescaped.
        {QStringLiteral("kelvaro://contact-protocol?name=Ann Smith&code=x"), true, true},
        {QStringLiteral("kelvaro://contact-protocol?name=100% Ann & Bob&code=x"), true, true},
        {QStringLiteral("kelvaro://contact protocol?name=Ann&code=x"), false, false},
        {QStringLiteral("kelvaro://contact-protocol:port?code=x"), false, false},
        {QStringLiteral("not a link at all"), false, false},
        {std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("none").toStdString());
        EXPECT_EQ(storyContactProtocolQRValidator(c.text), c.scanned);
        // An absent text can only be put to the validator, as there is no URL to build from it.
        if (c.text) EXPECT_EQ(isContactProcotol(QUrl(*c.text), host), c.routed);
    }
    // The configured host in capitals still names the web application; none configured takes
    // no web link, even one without a host.
    EXPECT_TRUE(isContactProcotol(QUrl("https://app.kelvaro.test/contact-protocol?code=x"), "App.Kelvaro.Test"));
    EXPECT_FALSE(isContactProcotol(QUrl("https:///contact-protocol?code=x"), QString()));
}

// Counts the calls to each callback of the link story, so that a callback called twice is noticed
// as well as one never called.
struct LinkOutcome {
    int asked = 0, badFormat = 0, badCode = 0, revoked = 0;
};

// Follows the link story's order of checks: the format of the code first, then the choice of a
// vault, then the invitation itself. The asked column shows how far each row got.
TEST(ContactLinks, TheLinkStoryAsksForAVaultOnlyForWellFormedCodes) {
    SimulatedNetwork network;
    SimulatedDevice y(network);
    auto onY = y.createVault("Perso");
    runTask(onY->synchro().launchDeviceSynchro());
    ScopedRecordingReporter reporter;

    struct Case {
        const char* label;
        QString code;
        std::optional<std::int64_t> chosen;
        int asked, badFormat, badCode, revoked;
    };
    const std::int64_t index = onY->publicDescription().index;
    // Three groups of eight characters, which the format check accepts; the server in this test
    // holds no invitation for it.
    const QString wellFormed = QStringLiteral("ABCDEFGH-IJKLMNOP-QRSTUVWX");
    // The seven-character part stops at the format check, with asked 0 and badFormat 1. The
    // unknown invitation gets past it and counts asked 1 and revoked 1. Choosing no vault ends the
    // story after the question with no error callback, and 42 is an index no vault here has, which
    // counts as a bad code.
    const Case cases[] = {
        {"a part of seven characters", "ABCDEFGH-IJKLMNO-QRSTUVWX", index, 0, 1, 0, 0},
        {"four parts", wellFormed + "-YZ", index, 0, 1, 0, 0},
        {"no vault chosen", wellFormed, std::nullopt, 1, 0, 0, 0},
        {"an invitation the server does not know", wellFormed, index, 1, 0, 0, 1},
        {"a vault that is not in the list", wellFormed, 42, 1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Shared with the callbacks, which hold it by value, so the counters last as long as any
        // copy of a callback does.
        auto outcome = std::make_shared<LinkOutcome>();
        ContactProtocolCallbacks callbacks;
        const auto chosen = c.chosen;
        callbacks.contactProtocolRequestChooseVaultToUnlock = [outcome, chosen]() {
            ++outcome->asked;
            return answerIndex(chosen);
        };
        callbacks.contactProtocolOnBadFormat = [outcome] { ++outcome->badFormat; };
        callbacks.contactProtocolBadCodeError = [outcome] { ++outcome->badCode; };
        callbacks.contactProtocolOnInvitationRevokedError = [outcome] { ++outcome->revoked; };
        runTask(handleContactProtocolLink(y.env, QUrl(storyBuildContactProtocolUrlForQRDisplay(c.code, "Xavier")),
                                          callbacks));
        EXPECT_EQ(outcome->asked, c.asked);
        EXPECT_EQ(outcome->badFormat, c.badFormat);
        EXPECT_EQ(outcome->badCode, c.badCode);
        EXPECT_EQ(outcome->revoked, c.revoked);
        // Holds for every ending in the table, including the one where the user chose no vault.
        EXPECT_FALSE(y.env->indicators->loadingStateNotifier().value().loading);
    }
}

// Xavier's and Yvonne's new vaults, synchronised, and Xavier's invitation code for Yvonne.
QString invitationBetween(SimulatedDevice& x, SimulatedDevice& y, std::shared_ptr<PersoVaultOrchestrator>& onX,
                          std::shared_ptr<PersoVaultOrchestrator>& onY) {
    // The orchestrators go back through the reference parameters because the callers still need
    // them, for the vault indexes among other things.
    onX = x.createVault("Perso");
    onY = y.createVault("Perso");
    runTask(onX->synchro().launchDeviceSynchro());
    runTask(onY->synchro().launchDeviceSynchro());
    return runTask(onX->contacts().generateTrustedContactInvitation(QStringLiteral("Xavier"), QStringLiteral("Yvonne"),
                                                                    false))
        .physicalTransferCodes;
}

// Holds a coroutine until released.
struct Gate {
    // Once true, await_ready lets later awaits pass without suspending.
    bool open = false;
    // Room for one suspended coroutine only: a second one waiting at the same time would overwrite
    // the first handle, which would then never be resumed.
    std::coroutine_handle<> waiter;
    bool await_ready() const noexcept { return open; }
    void await_suspend(std::coroutine_handle<> h) { waiter = h; }
    void await_resume() noexcept {}
    // Opens the gate before resuming, so that the coroutine finds it open if it awaits again. The
    // handle is taken out first, which makes a second release harmless. The waiter runs on the
    // caller's stack, inside this call.
    void release() {
        open = true;
        if (auto h = std::exchange(waiter, nullptr)) h.resume();
    }
};

// Sets the flag only once the link story has returned, so the test can see it end without waiting
// on the task. All parameters are taken by value and stay in the frame while the story is
// suspended.
QCoro::Task<void> handleAndRecord(std::shared_ptr<DeviceEnvironment> env, QUrl link, ContactProtocolCallbacks callbacks,
                                  std::shared_ptr<bool> done) {
    co_await handleContactProtocolLink(std::move(env), std::move(link), std::move(callbacks));
    *done = true;
}

// Stands in for a name page that stays open and then breaks. The shared pointer keeps the gate
// alive for as long as the page waits on it.
QCoro::Task<void> passGateThenFail(std::shared_ptr<Gate> gate) {
    co_await *gate;
    throw std::runtime_error("the name page failed");
}

// A link whose invitation is read hands it to the name page and ends there, without waiting for
// the page: what the page does later is not the link's, and a failure of the page is no "Invalid
// code".
TEST(ContactLinks, TheLinkHandsTheInvitationToTheNamePageWithoutWaitingForIt) {
    SimulatedNetwork network;
    SimulatedDevice x(network), y(network);
    std::shared_ptr<PersoVaultOrchestrator> onX, onY;
    const QString code = invitationBetween(x, y, onX, onY);
    ScopedRecordingReporter reporter;
    // The story reports through the device's environment, so the recorder has to share with that
    // device's reporter for the checks below to see anything.
    reporter.shareWith(y.reporter);

    auto gate = std::make_shared<Gate>();
    auto named = std::make_shared<QString>();
    auto outcome = std::make_shared<LinkOutcome>();
    ContactProtocolCallbacks callbacks;
    const std::int64_t index = onY->publicDescription().index;
    callbacks.contactProtocolRequestChooseVaultToUnlock = [index] { return answerIndex(index); };
    // Notes the name at once and returns a task that stays suspended at the gate, like a page the
    // user has not closed yet.
    callbacks.contactProtocolOnSuccess = [gate, named](TrustedContactData data) {
        *named = data.name;
        return passGateThenFail(gate);
    };
    callbacks.contactProtocolBadCodeError = [outcome] { ++outcome->badCode; };
    auto done = std::make_shared<bool>(false);
    auto handling =
        handleAndRecord(y.env, QUrl(storyBuildContactProtocolUrlForQRDisplay(code, "Xavier")), callbacks, done);
    // The gate is still shut here. A link story that waited for its page would leave the flag
    // false, and the test would stop at this line.
    ASSERT_TRUE(spinUntil([&] { return *done; }));
    EXPECT_EQ(*named, QStringLiteral("Xavier"));
    EXPECT_FALSE(y.env->indicators->loadingStateNotifier().value().loading);
    // The page has not failed yet, so a report at this point could only come from the link itself.
    EXPECT_TRUE(reporter->reports.empty());

    // Resumes the page, which throws only now, well after the link story has ended.
    gate->release();
    spinUntil([&] { return !reporter->reports.empty(); });
    ASSERT_EQ(reporter->reports.size(), 1u);
    // The report bears the name of the callback and not that of the link story, because the
    // failure belongs to the page.
    EXPECT_EQ(reporter->reports[0].storyName, QStringLiteral("contactProtocolOnSuccess"));
    EXPECT_EQ(outcome->badCode, 0);
}

// The code typed by hand: each outcome reaches its own callback, only a real failure is
// reported, and the loader never stays.
TEST(ContactStories, ARetrievedCodeEndsInExactlyOneOutcome) {
    SimulatedNetwork network;
    // The third device never gets a vault, which gives the row without an open personal vault.
    SimulatedDevice x(network), y(network), z(network);
    std::shared_ptr<PersoVaultOrchestrator> onX, onY;
    const QString code = invitationBetween(x, y, onX, onY);
    x.env->roots->setCurrentVault(onX->publicDescription().index, false);
    y.env->roots->setCurrentVault(onY->publicDescription().index, false);

    enum Outcome { success, self, revoked, error };
    struct Case {
        const char* label;
        SimulatedDevice* device;
        QString code;
        Outcome expected;
    };
    // The same code serves three rows: Yvonne reads the invitation, Xavier is told it is his own,
    // and the device without a vault fails before the code can matter.
    const Case cases[] = {
        {"the invited person", &y, code, success},
        {"the inviter's own code", &x, code, self},
        {"a code the server does not know", &y, QStringLiteral("ABCDEFGH-IJKLMNOP-QRSTUVWX"), revoked},
        {"no personal vault open", &z, code, error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedRecordingReporter reporter;
        reporter.shareWith(c.device->reporter);
        // A device appears in more than one row, so only the reports added during this row are
        // counted.
        const std::size_t reportsBefore = reporter->reports.size();
        std::vector<Outcome> outcomes;
        QString name;
        runTask(storyRetrieveContactName(c.device->env, c.code,
                                         {[&](TrustedContactData data) {
                                              outcomes.push_back(success);
                                              name = data.name;
                                          },
                                          [&] { outcomes.push_back(self); }, [&] { outcomes.push_back(revoked); },
                                          [&] { outcomes.push_back(error); }}));
        // Comparing the whole list catches a missing callback, a wrong one and a second one in a
        // single check.
        EXPECT_EQ(outcomes, std::vector<Outcome>{c.expected});
        if (c.expected == success) EXPECT_EQ(name, QStringLiteral("Xavier"));
        // The user's own code and a revoked one are ordinary endings and leave no report; only the
        // missing vault adds one.
        EXPECT_EQ(reporter->reports.size() - reportsBefore, c.expected == error ? 1u : 0u);
        EXPECT_FALSE(c.device->env->indicators->loadingStateNotifier().value().loading);
    }
}

TEST(ContactStories, HandBackAndBackupStoriesOnTheCurrentVault) {
    SimulatedNetwork network;
    SimulatedDevice x(network), y(network);
    auto onX = x.createVault("Perso", QStringLiteral("secret"));
    auto onY = y.createVault("Perso");
    // Both sides know the relationship under one id, which is why it serves for Yvonne as Xavier
    // sees her and for Xavier as Yvonne sees him.
    const QString relationship = makeContacts(onX, onY);
    x.env->roots->setCurrentVault(onX->publicDescription().index, false);
    y.env->roots->setCurrentVault(onY->publicDescription().index, false);
    ScopedRecordingReporter reporter;
    const auto yvonne = contactState(relationship, "Yvonne");
    const auto xavier = contactState(relationship, "Xavier");
    // The contacts as the screens show them.
    const auto shown = [&] {
        std::vector<std::shared_ptr<const TrustedContactState>> contacts;
        for (const auto& contact : onX->unlockedState()->trustedContacts)
            contacts.push_back(TrustedContactState::fromState(contact));
        return contacts;
    };

    // True while no contact holds a backup; the same question gives false once the two stories
    // below have run.
    EXPECT_TRUE(shouldShowPasswordBackupWarning(*x.env, shown()));
    int successes = 0;
    runTask(storyInitMasterPasswordBackupWithContact(x.env, yvonne, {[&] { ++successes; }, {}}));
    runTask(storyInitDataBackupWithContact(x.env, yvonne, [] { return answer(true); }, {[&] { ++successes; }, {}}));
    // One success from the password backup and one from the data backup, whose identity question
    // was answered with yes.
    EXPECT_EQ(successes, 2);
    EXPECT_FALSE(shouldShowPasswordBackupWarning(*x.env, shown()));
    // A second key, so that the version question shows what it chooses.
    onX->mutableRawContent().eventQueue.push_back(PasswordBackupKeyGenerationEvent{"bmV3ZXI="});
    // Run again so that the contact is entrusted with the key just added; the synchronization
    // after it lets Yvonne's vault fetch the result.
    runTask(onX->passwordBackups().initMasterPasswordBackupWithTrustedContact(relationship));
    runTask(onY->synchro().launchFullSynchro());

    // The second question decides what the code carries: answered with false it gives the newest
    // key alone, answered with true a bracketed list that contains that key. The expected text is
    // used only for the first case.
    for (const auto& [recent, expected] : {std::pair{false, QStringLiteral("bmV3ZXI=")}, std::pair{true, QString()}}) {
        // Empty at the start of each turn, so the assertion after the story proves that the
        // success callback ran this time.
        std::optional<PhysicalDataTransferDTO> code;
        runTask(storyGenerateContactMasterPasswordBackupCode(
            y.env, xavier, [] { return answer(true); }, [recent = recent] { return answer(recent); },
            {[&](PhysicalDataTransferDTO dto) { code = dto; }, {}}));
        ASSERT_TRUE(code);
        // Read back on Xavier's device, the one the code is meant for, which also shows that the
        // transfer crosses from one device to the other.
        const QString keys = runTask(
            readOneTimeTransfer(x.env, code->physicalTransferCodes, PhysicalDataTransferType::passwordRecovery));
        if (!recent)
            EXPECT_EQ(keys, expected);
        else
            EXPECT_TRUE(keys.startsWith('[') && keys.contains(QStringLiteral("bmV3ZXI=")));
    }

    // Refused identity: nothing happens; a failure reaches the error callback without argument
    // and leaves the indicator of a story that does not drive it alone.
    int calls = 0;
    // Both callbacks raise the same counter, so zero means that a refusal is neither a success nor
    // a failure.
    runTask(storyGenerateContactDataBackupCode(
        y.env, xavier, [] { return answer(false); },
        {[&](PhysicalDataTransferDTO) { ++calls; }, [&](StoryFailure) { ++calls; }}));
    EXPECT_EQ(calls, 0);
    // Puts the indicator at a known value, against which the check after the failing story can
    // show that it was not touched.
    x.env->indicators->syncLoaderSuccess();
    bool failed = false;
    StoryFailure received;
    // No relationship has this id, so the story fails after the identity question has been passed.
    const auto stranger = contactState("unknown", "Nobody");
    runTask(storyInitDataBackupWithContact(x.env, stranger, [] { return answer(true); },
                                           {[] {},
                                            [&](StoryFailure failure) {
                                                failed = true;
                                                received = failure;
                                            }}));
    EXPECT_TRUE(failed);
    // The separate flag is needed because a null failure alone would look the same as a callback
    // that never ran.
    EXPECT_FALSE(received);
    EXPECT_EQ(x.env->indicators->synchronizationState().value(), SyncState::success);
    EXPECT_FALSE(x.env->indicators->loadingStateNotifier().value().loading);
}

TEST(ContactStories, ForgottenPasswordStoriesEndTheLoaderBeforeTheirCallbacks) {
    SimulatedNetwork network;
    SimulatedDevice x(network), y(network);
    auto onX = x.createVault("Perso", QStringLiteral("secret"));
    auto onY = y.createVault("Perso");
    const QString relationship = makeContacts(onX, onY);
    x.env->roots->setCurrentVault(onX->publicDescription().index, false);
    const QString tag = QStringLiteral("storyActivatForgottenPasswordProcedure");
    // What the screens would see when a callback runs.
    struct Seen {
        // The defaults are values the checks below refuse, such as a visible loader and a report
        // count of -1, so a callback that never runs cannot pass for a correct one.
        bool loading = true;
        SyncState sync = SyncState::syncing;
        int reports = -1;
        bool withException = false;
    };
    // Takes its picture from inside the callback; looking after runTask would show only the final
    // state and say nothing about the order.
    const auto look = [&](Seen& seen, StoryFailure failure = nullptr) {
        seen.loading = x.env->indicators->loadingStateNotifier().value().loading;
        seen.sync = x.env->indicators->synchronizationState().value();
        seen.reports = reportsTagged(x, tag);
        seen.withException = failure != nullptr;
    };
    // Builds the question that picks a contact, answered in advance; the story awaits the task
    // which the inner lambda returns.
    const auto pick = [](std::optional<QString> id) {
        return [id]() -> QCoro::Task<std::optional<QString>> { co_return id; };
    };

    Seen activated, deactivated;
    runTask(storyActivatForgottenPasswordProcedure(x.env, pick(relationship), {[&] { look(activated); }, {}}));
    EXPECT_FALSE(activated.loading);
    EXPECT_EQ(activated.sync, SyncState::success);
    // Runs on the procedure activated just above, and takes the relationship id directly instead
    // of asking for a contact.
    runTask(storyDeactivatForgottenPasswordProcedure(x.env, relationship, [] { return answer(true); },
                                                     {[&] { look(deactivated); }, {}}));
    EXPECT_FALSE(deactivated.loading);
    EXPECT_EQ(deactivated.sync, SyncState::success);

    // A failure: the callback first, with no exception for one that is not the program's own,
    // then the report.
    Seen failed;
    runTask(storyActivatForgottenPasswordProcedure(x.env, pick(QStringLiteral("unknown")),
                                                   {[] {}, [&](StoryFailure failure) { look(failed, failure); }}));
    EXPECT_FALSE(failed.loading);
    EXPECT_EQ(failed.sync, SyncState::failure);
    // No report yet when the callback looks, and exactly one after the story has ended: the
    // callback comes first.
    EXPECT_EQ(failed.reports, 0);
    EXPECT_FALSE(failed.withException);
    EXPECT_EQ(reportsTagged(x, tag), 1);

    // No current vault: the story ends quietly once the contact is picked.
    x.env->roots->currentVault.setValue(std::nullopt);
    int calls = 0;
    runTask(storyActivatForgottenPasswordProcedure(x.env, pick(relationship),
                                                   {[&] { ++calls; }, [&](StoryFailure) { ++calls; }}));
    EXPECT_EQ(calls, 0);
    // Still the one report of the earlier failure, so the quiet ending added none.
    EXPECT_EQ(reportsTagged(x, tag), 1);
}

}  // namespace
