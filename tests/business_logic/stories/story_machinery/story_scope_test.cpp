/*
 * Runs small story bodies through runStory on a bare device and checks what they leave behind: the
 * returned flag, the loader, the synchronization indicator, the log and the reports. A body
 * finishes, returns quietly or throws, and the failure callback records what it was handed. The
 * indicators belong to the fixture's device and carry over from one story to the next, so the
 * outcome table puts them back before each row. A recording reporter has to be in place before the
 * story it watches. The last test stands apart and holds the access policy against a table of
 * shared vault operations.
 */
#include "business_logic/stories/story_scope.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/stories/access_policy.h"
#include "foundation/exceptions/exceptions.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "support/simulated_device.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelvaro {
namespace {

using testing::BareDevice;
using testing::runTask;
using testing::ScopedRecordingReporter;

// The ways a body can end. A foreign failure is an exception from outside the program's own
// classes, which reaches the callback as a null StoryFailure.
enum class ScopeOutcome { success, quiet, userFailure, programFailure, foreignFailure };

// One row of the outcome table: how the body ends, whether the story drives the synchronization
// indicator, and what must be seen afterwards.
struct Case {
    const char* label;
    ScopeOutcome outcome;
    bool sync;
    bool expectedResult;
    int expectedReports;
    bool expectedCallback;
    const char* expectedClass;  // of the exception handed to the callback, "" for none
    SyncState expectedSync;
};

class StoryScopeTest : public ::testing::Test {
protected:
    // Starts from a hidden loader and a success indicator, so that a failure set by a story shows
    // as a change.
    void SetUp() override {
        indicators().hideLoader();
        indicators().syncLoaderSuccess();
    }
    DeviceIndicators& indicators() { return *device.env->indicators; }

    BareDevice device;
};

TEST_F(StoryScopeTest, OutcomesLeaveLoaderHiddenAndIndicatorSet) {
    const Case cases[] = {
        {"success", ScopeOutcome::success, true, true, 0, false, "", SyncState::success},
        {"quiet end", ScopeOutcome::quiet, false, true, 0, false, "", SyncState::success},
        {"user failure", ScopeOutcome::userFailure, true, false, 1, true, "WrongMasterPasswordException",
         SyncState::failure},
        {"program failure", ScopeOutcome::programFailure, false, false, 1, true, "VaultLockedException",
         SyncState::success},
        {"foreign failure", ScopeOutcome::foreignFailure, true, false, 1, true, "", SyncState::failure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The previous row's indicator would leak into this one: "user failure" leaves failure
        // behind, while "program failure" runs with sync off and expects success, which holds only
        // after this reset.
        indicators().hideLoader();
        indicators().syncLoaderSuccess();
        ScopedRecordingReporter reporter;
        bool called = false;
        StoryFailure received;
        bool loaderDuringBody = false;
        // The body is kept in a named variable because a lambda coroutine reaches its captures
        // through the lambda object, which must outlive the run.
        auto body = [&](StoryScope& scope) -> QCoro::Task<void> {
            loaderDuringBody = indicators().loadingStateNotifier().value().loading;
            switch (c.outcome) {
                case ScopeOutcome::success:
                    scope.finish();
                    break;
                // Returns without calling finish(); the story still counts as successful.
                case ScopeOutcome::quiet:
                    break;
                case ScopeOutcome::userFailure:
                    throw WrongMasterPasswordException();
                case ScopeOutcome::programFailure:
                    throw VaultLockedException();
                case ScopeOutcome::foreignFailure:
                    throw std::runtime_error("disk on fire");
            }
            co_return;
        };
        const bool result =
            runTask(runStory({.name = QStringLiteral("storyTest"), .sync = c.sync, .environment = device.env}, body,
                             [&](StoryFailure failure) {
                                 called = true;
                                 received = failure;
                             }));
        // The result tells whether the body threw, not whether it called finish(): the quiet row
        // gives true as well.
        EXPECT_EQ(result, c.expectedResult);
        EXPECT_TRUE(loaderDuringBody);
        EXPECT_FALSE(indicators().loadingStateNotifier().value().loading);
        EXPECT_EQ(indicators().synchronizationState().value(), c.expectedSync);
        // Asserted rather than expected, because the next check indexes reports[0].
        ASSERT_EQ(static_cast<int>(reporter->reports.size()), c.expectedReports);
        if (c.expectedReports > 0) {
            EXPECT_EQ(reporter->reports[0].storyName, QStringLiteral("storyTest"));
        }
        EXPECT_EQ(called, c.expectedCallback);
        // A null failure compares as "", so the foreign row passes with the callback called but no
        // exception handed over; expectedCallback tells it apart from the rows where nothing was
        // called.
        EXPECT_EQ(std::string(received ? received->className() : ""), std::string(c.expectedClass));
        ASSERT_FALSE(reporter->logs.isEmpty());
        EXPECT_EQ(reporter->logs.first(), QStringLiteral("storyTest"));
    }
}

// The callback writes down how many reports exist at the moment it runs, which turns the order of
// callback and report into a value that can be compared.
TEST_F(StoryScopeTest, TagCallbackOrderAndThrowingCallback) {
    ScopedRecordingReporter reporter;
    QStringList order;
    auto failing = [](StoryScope&) -> QCoro::Task<void> {
        throw WrongMasterPasswordException();
        // Never reached, but it makes the lambda a coroutine: the exception then travels through
        // the task instead of leaving the call itself.
        co_return;
    };
    // The callback sees the report already made, unless the story calls back first.
    for (bool before : {false, true}) {
        // Both records are emptied for each order, otherwise the second pass would count the first
        // pass's report and write "1" where "0" is expected.
        order.clear();
        reporter->reports.clear();
        runTask(runStory({.name = QStringLiteral("storyA"),
                          .tag = QStringLiteral("tagA"),
                          .callBackBeforeReport = before,
                          .environment = device.env},
                         failing, [&](StoryFailure) { order << QString::number(reporter->reports.size()); }));
        ASSERT_EQ(reporter->reports.size(), 1u);
        // The tag, when there is one, replaces the story's name in the report.
        EXPECT_EQ(reporter->reports[0].storyName, QStringLiteral("tagA"));
        EXPECT_EQ(order, QStringList{before ? QStringLiteral("0") : QStringLiteral("1")});
    }
    // A screen callback that throws is reported; the story still does not throw.
    reporter->reports.clear();
    const bool result = runTask(runStory({.name = QStringLiteral("storyB"), .environment = device.env}, failing,
                                         [](StoryFailure) { throw std::logic_error("screen gone"); }));
    EXPECT_FALSE(result);
    // One report for the body's own failure and one for the exception thrown by the callback.
    EXPECT_EQ(reporter->reports.size(), 2u);
    EXPECT_FALSE(indicators().loadingStateNotifier().value().loading);
}

// With the loader option off the story does not show the loader itself, but the scope can still
// switch it by hand.
TEST_F(StoryScopeTest, LoaderHiddenAroundDialogsAndNoLogWhenAsked) {
    ScopedRecordingReporter reporter;
    std::vector<bool> seen;
    auto body = [&](StoryScope& scope) -> QCoro::Task<void> {
        seen.push_back(indicators().loadingStateNotifier().value().loading);
        scope.showLoader();
        seen.push_back(indicators().loadingStateNotifier().value().loading);
        scope.hideLoader();  // a dialog opens
        seen.push_back(indicators().loadingStateNotifier().value().loading);
        // Left on deliberately at the end of the body, so that the check after the run proves the
        // story hides even a loader it did not show at the start.
        scope.showLoader();
        co_return;
    };
    EXPECT_TRUE(runTask(
        runStory({.name = QStringLiteral("storyC"), .log = false, .loader = false, .environment = device.env}, body)));
    // In order: off at the start, on after showLoader(), off after hideLoader(). The last
    // showLoader() is not sampled.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(indicators().loadingStateNotifier().value().loading);
    EXPECT_TRUE(reporter->logs.isEmpty());
}

// Takes the failure options one at a time against the default row, with the same throwing body
// throughout.
TEST_F(StoryScopeTest, FailureOptionsChooseReportCallbackAndReporter) {
    struct Row {
        const char* label;
        bool passFailure;
        bool report;
        bool ownReporter;
        bool expectedException;
        int expectedGlobalReports;
        int expectedOwnReports;
    };
    const Row rows[] = {
        {"default", true, true, false, true, 1, 0},
        {"general text only", false, true, false, false, 1, 0},
        {"no report", true, false, false, true, 0, 0},
        {"the environment's reporter", true, true, true, true, 0, 1},
    };
    auto failing = [](StoryScope&) -> QCoro::Task<void> {
        throw WrongMasterPasswordException();
        co_return;
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        ScopedRecordingReporter global;
        // Made for every row, even where the device does not get it, so that the zero counts for
        // it can be checked too.
        auto own = std::make_shared<testing::RecordingErrorReporter>();
        // Built without a reporter of its own, a device reports to the process's.
        BareDevice reporting(r.ownReporter ? own : nullptr);
        int calls = 0;
        StoryFailure received;
        runTask(runStory({.name = QStringLiteral("storyD"),
                          .passFailure = r.passFailure,
                          .report = r.report,
                          .environment = reporting.env},
                         failing, [&](StoryFailure failure) {
                             ++calls;
                             received = failure;
                         }));
        // The callback runs once whatever the options say: turning off the report or the exception
        // does not turn off the call.
        EXPECT_EQ(calls, 1);
        // Without passFailure the callback gets null even for one of the program's own exceptions,
        // so a screen can show only a general text.
        EXPECT_EQ(received != nullptr, r.expectedException);
        EXPECT_EQ(static_cast<int>(global->reports.size()), r.expectedGlobalReports);
        EXPECT_EQ(static_cast<int>(own->reports.size()), r.expectedOwnReports);
        // The name goes where the reports go.
        EXPECT_EQ(r.ownReporter ? own->logs : global->logs, QStringList{QStringLiteral("storyD")});
        EXPECT_FALSE(reporting.env->indicators->loadingStateNotifier().value().loading);
    }
}

// The rights are nested: in each row, a level that is allowed is followed only by allowed ones. A
// reader may only show secrets, an editor may also add, edit, move within and rename, and the
// remaining six operations are the owner's alone.
TEST(AccessPolicyTest, EachLevelAllowsExactlyWhatItShould) {
    using Op = SharedVaultOperation;
    struct Row {
        Op operation;
        bool blind, reader, editor, owner;
    };
    const Row rows[] = {
        {Op::showSecrets, false, true, true, true},        {Op::addElement, false, false, true, true},
        {Op::editElement, false, false, true, true},       {Op::moveWithin, false, false, true, true},
        {Op::renameSharedVault, false, false, true, true}, {Op::deleteElement, false, false, false, true},
        {Op::moveOut, false, false, false, true},          {Op::manageRecipients, false, false, false, true},
        {Op::unshare, false, false, false, true},          {Op::deleteSharedVault, false, false, false, true},
        {Op::exportContent, false, false, false, true},
    };
    for (const auto& r : rows) {
        // Names the operation in a failure message, since the rows carry no label of their own.
        SCOPED_TRACE(AccessPolicy::operationName(r.operation).toStdString());
        EXPECT_EQ(AccessPolicy::allows(AccessLevel::BlindAccess, r.operation), r.blind);
        EXPECT_EQ(AccessPolicy::allows(AccessLevel::ReaderAccess, r.operation), r.reader);
        EXPECT_EQ(AccessPolicy::allows(AccessLevel::EditorAccess, r.operation), r.editor);
        EXPECT_EQ(AccessPolicy::allows(AccessLevel::OwnerAccess, r.operation), r.owner);
    }
}

}  // namespace
}  // namespace kelvaro
