/*
 * Checks where a copied text ends up. A sensitive text becomes a copySensitiveDataToClipboard call
 * on the fake channel, and other texts go to Qt's own clipboard. The fixture installs a core wired
 * to that channel as the platform instance, so a test can look at the recorded calls and at the
 * real clipboard after the same copy.
 */
#include "business_logic/platform_and_web_services/platform_channel/secure_clipboard.h"

#include "business_logic/platform_and_web_services/files/run_checked.h"
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"
#include "support/fake_channel.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

class SecureClipboardTest : public ::testing::Test {
protected:
    SecureClipboardTest() {
        KelvaroCorePlatform::setInstance(core);
        // The clipboard outlives a single test, so a text left by an earlier one would break the
        // check that a sensitive copy leaves it empty.
        channel.answer(QStringLiteral("copySensitiveDataToClipboard"), true);
        QGuiApplication::clipboard()->clear();
    }
    ~SecureClipboardTest() override { KelvaroCorePlatform::setInstance(nullptr); }

    // Must stay declared before core, whose initialiser takes the messenger from it.
    FakeChannel channel{kKelvaroCoreChannel};
    std::shared_ptr<MethodChannelKelvaroCore> core = std::make_shared<MethodChannelKelvaroCore>(channel.messenger());
};

TEST_F(SecureClipboardTest, SensitiveCopiesGoToTheCompanionWithTheirTimeToLive) {
    struct Case {
        bool useSecureClipboard;
        int secondsToLive;
    };
    // The flag changes only the time to live, 45 seconds or 0, and not the route.
    for (const Case c : {Case{true, 45}, Case{false, 0}}) {
        SCOPED_TRACE(c.secondsToLive);
        channel.clearCalls();
        runChecked(SecureClipboard::set(QStringLiteral("s3cret"), true, c.useSecureClipboard));
        const auto arguments = channel.onlyArgumentsOf(QStringLiteral("copySensitiveDataToClipboard"));
        EXPECT_EQ(arguments.value(QStringLiteral("textToCopy")), QStringLiteral("s3cret"));
        EXPECT_EQ(arguments.value(QStringLiteral("secondsToLive")), c.secondsToLive);
        EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());  // never through the plain clipboard
    }
}

TEST_F(SecureClipboardTest, OtherCopiesUseThePlainClipboard) {
    for (const bool useSecureClipboard : {true, false}) {
        runChecked(SecureClipboard::set(QStringLiteral("login@example.com"), false, useSecureClipboard));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("login@example.com"));
    }
    EXPECT_TRUE(channel.calls().empty());
}

TEST_F(SecureClipboardTest, CompanionFailuresReachTheCaller) {
    // Replaces the success answer set by the fixture's constructor.
    channel.replyError(QStringLiteral("copySensitiveDataToClipboard"), QStringLiteral("no_clipboard"));
    EXPECT_THROW(runChecked(SecureClipboard::set(QStringLiteral("s3cret"), true, true)), ChannelErrorReply);
}

}  // namespace
}  // namespace kelvaro::testing
