/*
 * Follows a session lock notice from the channel, or from the logind watcher, to the installed
 * listener, which locks and then returns to the root only if the current vault's setting asks for
 * it. The fixture gives the static channel class a fake messenger and hooks that write to shared
 * counters, which the tests read after each notice. Because messenger and listener are static, the
 * fixture's destructor has to replace both. Outgoing calls, reported failures and the platform
 * name are tested too.
 */
#include "business_logic/platform_and_web_services/platform_channel/kelvaro_platform_channel.h"

#include "business_logic/platform_and_web_services/files/files_fixture.h"
#include "business_logic/platform_and_web_services/files/run_checked.h"
#include "business_logic/platform_and_web_services/local_log/local_logger.h"
#include "business_logic/platform_and_web_services/platform_channel/logind_session_lock_watcher.h"
#include "business_logic/platform_and_web_services/platform_channel/platform_name.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "support/fake_channel.h"
#include "support/recording_error_reporter.h"

#include <gmock/gmock.h>

namespace kelvaro::testing {
namespace {

const QString kReceived = QStringLiteral("Received platformSessionLock notification.");

// The count goes up before the throw, so a failed attempt is counted as well. The shared pointer
// is taken by value, which keeps the counter alive in the coroutine frame.
QCoro::Task<void> countLock(std::shared_ptr<int> locks, bool fail) {
    ++*locks;
    if (fail) throw std::runtime_error("lock failed");
    co_return;
}

class KelvaroPlatformChannelTest : public FilesFixture {
protected:
    KelvaroPlatformChannelTest() {
        KelvaroPlatformChannel::setMessenger(channel.messenger());
        channel.answer(QStringLiteral("enableScreenshotProtection"), ChannelValue());
        channel.answer(QStringLiteral("disableScreenshotProtection"), ChannelValue());
        channel.answer(QStringLiteral("checkForMsiUpdates"), ChannelValue());
    }
    ~KelvaroPlatformChannelTest() override {
        // The static listener would otherwise keep hooks bound to this test's state. The
        // replacement still carries a reporter, since installing one without it throws.
        PlatformSessionLockHooks none;
        none.listenToLogind = false;
        none.reporter = reporter;
        KelvaroPlatformChannel::addPlatformSessionLockListener(std::move(none));
        KelvaroPlatformChannel::setMessenger(nullptr);
    }

    // Installs the listener over the test's state.
    void listen(bool listenToLogind = false) {
        PlatformSessionLockHooks hooks;
        // The hooks capture the shared pointers, not the fixture, and read them at each notice, so
        // a test can change the vault or the failure flag after listen().
        hooks.currentVaultIndex = [v = currentVault] { return *v; };
        hooks.settings = settings;
        hooks.lockAll = [locks = locks, fail = lockFails] { return countLock(locks, *fail); };
        hooks.popToRoot = [pops = pops] { ++*pops; };
        hooks.listenToLogind = listenToLogind;
        hooks.reporter = reporter;
        KelvaroPlatformChannel::addPlatformSessionLockListener(std::move(hooks));
    }
    void setLockWithSession(std::int64_t vault, bool on) {
        runChecked(LockWithSessionPersistor(settings).setShouldAutolockWithSession(vault, on));
    }
    // The sender gets the null value back whether the listener locks, ignores the method or fails
    // to lock.
    void notice(const QString& method = KelvaroPlatformChannel::kSessionLockMethod) {
        EXPECT_EQ(runChecked(channel.sendToProgram(method)), ChannelValue());
    }

    FakeChannel channel{kKelvaroPlatformChannel};
    // The listener's device records its lines and reports; nothing goes to the process's.
    ScopedRecordingReporter process;
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    std::shared_ptr<SimpleStorage> settings =
        std::make_shared<SimpleStorage>(files, std::make_shared<LocalLogger>(files, clock));
    std::shared_ptr<std::optional<std::int64_t>> currentVault = std::make_shared<std::optional<std::int64_t>>();
    std::shared_ptr<int> locks = std::make_shared<int>(0);
    std::shared_ptr<int> pops = std::make_shared<int>(0);
    std::shared_ptr<bool> lockFails = std::make_shared<bool>(false);
};

TEST_F(KelvaroPlatformChannelTest, ScreenCaptureAndInstallerCallsSendTheirMethods) {
    // The names run opposite ways: disabling capture enables the protection, and enabling capture
    // disables it.
    runChecked(KelvaroPlatformChannel::disableScreenCapture());
    runChecked(KelvaroPlatformChannel::enableScreenCapture());
    runChecked(KelvaroPlatformChannel::checkForMsiUpdates());
    std::vector<QString> sent;
    for (const auto& call : channel.calls()) sent.push_back(call.method);
    EXPECT_THAT(sent, ::testing::ElementsAre("enableScreenshotProtection", "disableScreenshotProtection",
                                             "checkForMsiUpdates"));
    EXPECT_TRUE(reporter->logs.empty());  // the check is the runner's: nothing of it is logged here

    // This replaces the answer set in the constructor; an error reply reaches the caller as an
    // exception.
    channel.replyError(QStringLiteral("enableScreenshotProtection"), QStringLiteral("failed"));
    EXPECT_THROW(runChecked(KelvaroPlatformChannel::disableScreenCapture()), ChannelErrorReply);
}

TEST_F(KelvaroPlatformChannelTest, SessionLockCases) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> current;
        std::vector<std::pair<std::int64_t, bool>> lockWithSession;
        // Expected number of lockAll calls, and of popToRoot calls too.
        int locks;
    };
    // The last two cases store the same settings, vault 1 off and vault 2 on, and differ only in
    // the open vault: 1 gives no lock, 2 gives one. This shows that the setting is looked up for
    // the current vault.
    const std::vector<Case> cases{
        {"no open vault", std::nullopt, {{1, true}}, 0},
        {"setting absent", 2, {}, 0},
        {"current vault's setting off, another's on", 1, {{1, false}, {2, true}}, 0},
        {"current vault's setting on", 2, {{1, false}, {2, true}}, 1},
    };
    listen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The storage is shared by the cases, so what an earlier one stored, such as vault 1's
        // true from the first, is cleared for both vaults.
        for (std::int64_t v = 1; v <= 2; ++v)
            runChecked(
                settings->set(SimpleStorage::buildKeyForVault(v, LockWithSessionPersistor::kName), std::nullopt));
        for (const auto& [vault, on] : c.lockWithSession) setLockWithSession(vault, on);
        *currentVault = c.current;
        *locks = *pops = 0;
        // Cleared after the settings are written, because the log is compared as a whole below.
        reporter->logs.clear();

        notice();
        EXPECT_EQ(*locks, c.locks);
        EXPECT_EQ(*pops, c.locks);  // back to the vault list only after locking
        // The notice is logged even when nothing gets locked.
        EXPECT_EQ(reporter->logs, QStringList{kReceived});
        EXPECT_TRUE(reporter->reports.empty());
        EXPECT_TRUE(process->logs.isEmpty());
    }
}

TEST_F(KelvaroPlatformChannelTest, OtherMethodsAreIgnored) {
    listen();
    *currentVault = 1;
    // With this state the real lock method would lock, so a count of 0 is due to the method name
    // alone.
    setLockWithSession(1, true);
    notice(QStringLiteral("somethingElse"));
    EXPECT_EQ(*locks, 0);
    EXPECT_TRUE(reporter->logs.isEmpty());
}

TEST_F(KelvaroPlatformChannelTest, FailuresAreReportedAndTheListenerStays) {
    listen();
    *currentVault = 1;
    setLockWithSession(1, true);
    *lockFails = true;
    notice();
    // Stops the test here if there is no report, as the next line indexes the first one.
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].storyName, KelvaroPlatformChannel::kSessionLockStoryName);
    EXPECT_TRUE(process->reports.empty());
    // The failed lock ended the handling before popToRoot.
    EXPECT_EQ(*pops, 0);

    *lockFails = false;
    notice();
    // One failed and one successful attempt make 2 locks, but only the second went on to
    // popToRoot.
    EXPECT_EQ(*locks, 2);
    EXPECT_EQ(*pops, 1);
}

TEST_F(KelvaroPlatformChannelTest, SecondInstallationReplacesTheFirst) {
    listen();
    auto otherLocks = std::make_shared<int>(0);
    PlatformSessionLockHooks replacement;
    replacement.currentVaultIndex = [] { return std::optional<std::int64_t>(1); };
    replacement.settings = settings;
    replacement.lockAll = [otherLocks] { return countLock(otherLocks, false); };
    replacement.listenToLogind = false;
    replacement.reporter = reporter;
    KelvaroPlatformChannel::addPlatformSessionLockListener(std::move(replacement));
    // The first listener would also see vault 1 open with its setting on, so it would raise *locks
    // if it were still installed.
    setLockWithSession(1, true);
    *currentVault = 1;
    notice();
    EXPECT_EQ(*locks, 0);
    EXPECT_EQ(*otherLocks, 1);
}

// Logind's Lock signal, stood for by the watcher's hook, reaches the listener through the channel.
TEST_F(KelvaroPlatformChannelTest, LogindLockFeedsTheListener) {
    listen(true);
    ASSERT_NE(KelvaroPlatformChannel::sessionLockWatcher(), nullptr);
    *currentVault = 1;
    setLockWithSession(1, true);
    KelvaroPlatformChannel::sessionLockWatcher()->handleLock();
    // The notice may need several event loop passes to arrive; the limit of 20 makes a lost one
    // fail the test instead of hanging it.
    for (int i = 0; i < 20 && *locks == 0; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(*locks, 1);
    EXPECT_TRUE(reporter->logs.contains(kReceived));

    // Installing again without logind also removes the watcher of the previous installation.
    listen(false);
    EXPECT_EQ(KelvaroPlatformChannel::sessionLockWatcher(), nullptr);
}

TEST_F(KelvaroPlatformChannelTest, AListenerWithoutAReporterIsRefused) {
    PlatformSessionLockHooks hooks;
    hooks.listenToLogind = false;
    // The fixture's destructor installs equally bare hooks with a reporter, so the missing
    // reporter is what is refused, at installation and not at the first notice.
    EXPECT_THROW(KelvaroPlatformChannel::addPlatformSessionLockListener(std::move(hooks)), std::invalid_argument);
}

TEST(PlatformNameTest, IsThisPlatform) {
    EXPECT_EQ(PlatformName::getCurrent(), QStringLiteral("linux"));
}

}  // namespace
}  // namespace kelvaro::testing
