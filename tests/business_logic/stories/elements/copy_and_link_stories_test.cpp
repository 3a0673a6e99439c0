// Copying a value and opening an account's address: what reaches the clipboard and the
// platform's launcher, and what is reported.
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/services/helpers/url_launcher.h"
#include "business_logic/stories/elements/element_stories.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "support/simulated_device.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

class RecordingLauncher final : public UrlLauncher {
public:
    QCoro::Task<void> openUrl(QUrl url) override {
        if (fails) throw std::runtime_error("the platform refused");
        opened << url.toString(QUrl::FullyEncoded);
        co_return;
    }
    QStringList opened;
    bool fails = false;
};

struct Copy {
    QString text;
    bool sensitive;
    bool secure;
};

struct Calls {
    int successes = 0;
    int errors = 0;
    int warnings = 0;
};

}  // namespace

TEST(CopyToClipboardStory, HandsTheTextAndThePreferenceToTheClipboard) {
    BareDevice device;
    ScopedRecordingReporter reporter;
    std::vector<Copy> copies;
    bool preference = true;
    bool failing = false;
    ElementStoryServices services;
    services.shouldUseSecureClipboard = [&] { return preference; };
    services.copy = [&](QString text, bool sensitive, bool secure) -> QCoro::Task<void> {
        if (failing) throw std::runtime_error("no clipboard");
        copies.push_back({text, sensitive, secure});
        co_return;
    };
    Calls calls;
    const PlainCallbacks cb{[&] { ++calls.successes; }, [&] { ++calls.errors; }};

    runTask(storyCopyToClipboard(device.env, services, std::nullopt, true, cb));  // a card without CVV
    EXPECT_TRUE(copies.empty());
    EXPECT_EQ(calls.successes, 0);

    preference = false;
    runTask(storyCopyToClipboard(device.env, services, QStringLiteral("s3cret"), true, cb));
    runTask(storyCopyToClipboard(device.env, services, QStringLiteral("me@mail.test"), false, cb));
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_TRUE(copies[0].sensitive);
    EXPECT_FALSE(copies[0].secure);  // still the companion's copy, without expiry
    EXPECT_FALSE(copies[1].sensitive);
    EXPECT_EQ(calls.successes, 2);
    EXPECT_TRUE(reporter->logs.isEmpty());

    failing = true;
    runTask(storyCopyToClipboard(device.env, services, QStringLiteral("s3cret"), true, cb));
    EXPECT_EQ(calls.errors, 1);
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].storyName, "storyCopyToClipboard");
    EXPECT_FALSE(reporter->reports[0].text.contains("s3cret"));
}

TEST(OpenAccountLinkStory, OpensEachKindOfAddressAsItShould) {
    BareDevice device;
    const auto account = InternetAccountState::make(
        {.id = "1", .name = "Intranet", .parentID = "0_0", .login = "jo@corp", .password = "p:w/d"});
    struct Case {
        const char* what;
        QString url;
        bool basic;   // the site asks for HTTP basic authentication
        bool accept;  // the answer to the insecure-protocol warning
        QStringList opened;
        Calls calls;
        bool warned;
    };
    const std::vector<Case> cases{
        {"another scheme goes unchanged",
         "ftp://files.test/a?b=c",
         false,
         false,
         {"ftp://files.test/a?b=c"},
         {1, 0, 0},
         false},
        {"plain https",
         "https://site.test/login?next=1",
         false,
         false,
         {"https://site.test/login?next=1"},
         {1, 0, 0},
         false},
        {"basic authentication adds the credentials and drops the query",
         "https://intra.test/app?x=1",
         true,
         false,
         {"https://jo%40corp:p%3Aw%2Fd@intra.test/app"},
         {1, 0, 0},
         false},
        {"refused warning opens nothing and calls nothing", "http://u:p@old.test/", false, false, {}, {0, 0, 1}, true},
        {"accepted warning opens the address",
         "http://u:p@old.test/",
         false,
         true,
         {"http://u:p@old.test/"},
         {1, 0, 1},
         true},
        {"plain http without credentials needs no warning",
         "http://old.test/",
         false,
         false,
         {"http://old.test/"},
         {1, 0, 0},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedRecordingReporter reporter;
        device.env->indicators->syncLoaderSuccess();
        auto launcher = std::make_shared<RecordingLauncher>();
        ElementStoryServices services;
        services.urlLauncher = launcher;
        services.isHttpBasicUrl = [&c](QUrl) -> QCoro::Task<bool> { co_return c.basic; };
        Calls calls;
        OpenAccountLinkCallbacks cb{[&]() -> QCoro::Task<bool> {
                                        ++calls.warnings;
                                        // The loader takes all input: up, it would leave the question unanswerable.
                                        EXPECT_FALSE(device.env->indicators->loadingStateNotifier().value().loading);
                                        co_return c.accept;
                                    },
                                    [&] { ++calls.successes; }, [&] { ++calls.errors; }};
        runTask(storyOpenAccountLink(device.env, services, account, c.url, cb));
        EXPECT_EQ(launcher->opened, c.opened);
        EXPECT_EQ(calls.successes, c.calls.successes);
        EXPECT_EQ(calls.errors, 0);
        EXPECT_EQ(calls.warnings > 0, c.warned);
        EXPECT_FALSE(device.env->indicators->loadingStateNotifier().value().loading);
        EXPECT_EQ(device.env->indicators->synchronizationState().value(), SyncState::success);
        EXPECT_TRUE(reporter->reports.empty());
        for (const auto& line : reporter->logs) EXPECT_FALSE(line.contains("p:w") || line.contains("u:p"));
    }
}

TEST(OpenAccountLinkStory, LauncherFailuresAreToldNotReported) {
    BareDevice device;
    ScopedRecordingReporter reporter;
    device.env->indicators->syncLoaderSuccess();
    auto launcher = std::make_shared<RecordingLauncher>();
    launcher->fails = true;
    ElementStoryServices services;
    services.urlLauncher = launcher;
    services.isHttpBasicUrl = [](QUrl) -> QCoro::Task<bool> { co_return false; };
    Calls calls;
    const OpenAccountLinkCallbacks cb{{}, [&] { ++calls.successes; }, [&] { ++calls.errors; }};
    runTask(storyOpenAccountLink(device.env, services, nullptr, "https://site.test", cb));
    EXPECT_EQ(calls.errors, 1);
    EXPECT_EQ(calls.successes, 0);
    EXPECT_EQ(device.env->indicators->synchronizationState().value(), SyncState::failure);
    EXPECT_FALSE(device.env->indicators->loadingStateNotifier().value().loading);
    EXPECT_TRUE(reporter->reports.empty());
    device.env->indicators->syncLoaderSuccess();
}
