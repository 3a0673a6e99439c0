// The shell's stories around the server's version information, emergency messages, the rating
// request and the support e-mail, on a fake clock and fake timers.
#include "../../platform_and_web_services/perso_api/dev_server_process.h"
#include "../../platform_and_web_services/perso_api/loopback_http_companion.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/platform_and_web_services/local_log/local_logger.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "business_logic/services/helpers/url_launcher.h"
#include "business_logic/stories/app/app_rating.h"
#include "business_logic/stories/app/app_update_stories.h"
#include "business_logic/stories/app/emergency_message_stories.h"
#include "business_logic/stories/app/support_stories.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/json_io.h"
#include "support/fake_clock.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "support/simulated_device.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace kelvaro;
using namespace kelvaro::testing;
using namespace std::chrono_literals;

namespace {

// Stands in for the system's URL opener. A URL is recorded before the refusal is thrown, so
// attempts also counts the calls that failed; the mail tests rely on this to see two attempts, and
// both bodies, when no application accepts them.
class AppUrlLauncher final : public UrlLauncher {
public:
    QCoro::Task<void> openUrl(QUrl url) override {
        attempts.append(url);
        if (refuse) throw std::runtime_error("no application");
        co_return;
    }
    QList<QUrl> attempts;
    bool refuse = false;
};

// Builds the server's answer. Without a linux value the map has no such key, which is how a
// platform without a release is expressed. The windows entry is far ahead at 99.0.0, so a lookup
// under the wrong platform would show up as an unexpected dialog. The stories are expected to look
// up linux, so these tests assume they run there.
AppVersionInformationsDto versions(const QString& minimum, std::optional<QString> linux, double interval = 360) {
    AppVersionInformationsDto dto;
    dto.minimumAllowedAppVersion = minimum;
    if (linux) dto.mostRecentVersionByPlatform.insert(QStringLiteral("linux"), linux);
    dto.mostRecentVersionByPlatform.insert(QStringLiteral("windows"), QStringLiteral("99.0.0"));
    dto.appVersionCheckIntervalInMinutes = interval;
    return dto;
}

// Runs real AppUpdateStories over fakes. The lambdas capture this, so a fixture has to stay where
// it was constructed. stories is declared last and is therefore destroyed first, while the members
// its lambdas read still exist.
struct UpdateFixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>(clock);
    std::optional<AppVersionInformationsDto> answer;  // none: the server cannot be reached
    int fetches = 0;
    bool prevented = false;
    std::vector<AppUpdateDialogRequest> dialogs;
    std::shared_ptr<AppUrlLauncher> launcher = std::make_shared<AppUrlLauncher>();
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    std::unique_ptr<AppUpdateStories> stories;

    // The default installed version carries a +120 suffix on purpose: the dialogs are expected to
    // name 7.4.1 without it.
    explicit UpdateFixture(const QString& installed = QStringLiteral("7.4.1+120")) {
        stories = std::make_unique<AppUpdateStories>(AppUpdateStories::Dependencies{
            [this]() -> QCoro::Task<AppVersionInformationsDto> {
                ++fetches;
                // An empty answer becomes a transport failure, the same exception type for a
                // server that cannot be reached. The fetch is counted before the throw, so failed
                // checks appear in fetches too.
                if (!answer)
                    throw HttpTransportException(QStringLiteral("POST"), QStringLiteral("https://perso.test"),
                                                 QStringLiteral("offline"));
                // A new object is returned so that answer keeps its value for the next timed
                // fetch.
                co_return AppVersionInformationsDto(*answer);
            },
            timers, installed, [this] { return prevented; }, launcher, QStringLiteral("https://kelvaro.test/download"),
            reporter, std::make_shared<DeviceIndicators>()});
        stories->onShowAppUpdateDialog = [this](AppUpdateDialogRequest request) { dialogs.push_back(request); };
    }
};

}  // namespace

TEST(AppUpdates, TheDialogFollowsTheInstalledVersionAgainstTheServers) {
    struct Case {
        const char* label;
        const char* minimum;
        std::optional<QString> mostRecent;
        std::optional<AppUpdateDialogRequest> expected;
    };
    // Below the minimum, the dialog names the minimum (7.5.0) and not the most recent version
    // (7.6.0), and its last field turns true. As text, 10.0.0 would sort before 7.4.1; compared as
    // numbers it is newer. A fourth part is kept in the text shown, but 7.4.1.20241218120000
    // counts as equal to 7.4.1, both as minimum and as most recent.
    const Case cases[] = {
        {"behind, allowed", "7.0.0", "7.5.0", AppUpdateDialogRequest{"7.4.1", "7.5.0", false}},
        {"below the minimum", "7.5.0", "7.6.0", AppUpdateDialogRequest{"7.4.1", "7.5.0", true}},
        {"current", "7.0.0", "7.4.1", std::nullopt},
        {"no entry for this platform", "7.0.0", std::nullopt, std::nullopt},
        {"numbers, not texts", "1.0.0", "10.0.0", AppUpdateDialogRequest{"7.4.1", "10.0.0", false}},
        {"a build stamp after the patch", "7.0.0", "7.5.0.20241218120000",
         AppUpdateDialogRequest{"7.4.1", "7.5.0.20241218120000", false}},
        {"current, with a build stamp", "7.4.1.20241218120000", "7.4.1.20241218120000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new fixture for each case, so dialogs and timers of one case cannot count in the next.
        UpdateFixture f;
        f.answer = versions(c.minimum, c.mostRecent);
        runTask(f.stories->checkForAppUpdates());
        if (c.expected) {
            // The size is asserted, not just expected: the next line would read past the end of an
            // empty vector.
            ASSERT_EQ(f.dialogs.size(), 1u);
            EXPECT_EQ(f.dialogs[0], *c.expected);
        } else {
            EXPECT_TRUE(f.dialogs.empty());
        }
    }
}

// The server's interval is used when it lies between 1 minute and 1440 minutes (one day), and is
// otherwise brought to the nearer bound: 0 and -5 give 1 minute, 1e12 gives 1440. With no answer
// at all the next check comes after 360 minutes.
TEST(AppUpdates, ChecksRepeatAtTheServersIntervalWithinBounds) {
    struct Case {
        const char* label;
        std::optional<double> interval;  // none: unreachable
        std::chrono::minutes expected;
    };
    const Case cases[] = {
        {"server interval", 30, 30min},
        {"unreachable", std::nullopt, 360min},
        {"zero", 0, 1min},
        {"negative", -5, 1min},
        {"huge", 1e12, 1440min},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        UpdateFixture f;
        // The most recent version equals the installed one, so no dialog comes into play and the
        // case is about the timer alone. With no interval, answer stays empty and the fetch
        // throws.
        if (c.interval) f.answer = versions("7.0.0", "7.4.1", *c.interval);
        runTask(f.stories->checkForAppUpdates());
        EXPECT_EQ(f.fetches, 1);
        // Stops one second short of the expected delay, then takes the last second, which pins the
        // delay from both sides. For the 1 minute cases that is 59 seconds without a fetch, then
        // one at 60.
        f.timers->advance(c.expected - 1s);
        EXPECT_EQ(f.fetches, 1);
        f.timers->advance(1s);
        // Lets pending Qt events run before the fetches are counted, in case the check started by
        // the timer goes on through the event loop.
        QCoreApplication::processEvents();
        EXPECT_EQ(f.fetches, 2);
        EXPECT_EQ(f.timers->activeCount(), 1);  // one timer, re-armed, never two
    }
}

TEST(AppUpdates, APreventingProConfigurationAsksNothingAndUpdatingOpensTheDownloadPage) {
    UpdateFixture f;
    // With this answer 7.4.1 is below the minimum and a dialog would be due, so its absence below
    // comes from prevented alone.
    f.answer = versions("7.5.0", "7.6.0");
    f.prevented = true;
    runTask(f.stories->checkForAppUpdates());
    EXPECT_EQ(f.fetches, 0);
    EXPECT_TRUE(f.dialogs.empty());
    EXPECT_FALSE(f.stories->checkTimerActive());

    // The configuration stops the checks but not the update itself: doUpdate opens the download
    // page while prevented is still true.
    runTask(f.stories->doUpdate());
    ASSERT_EQ(f.launcher->attempts.size(), 1);
    EXPECT_EQ(f.launcher->attempts[0].toString(), "https://kelvaro.test/download");
}

// The most recent version is valid and newer than the installed one, yet the unreadable minimum is
// enough to end the check with one report. The timer has to survive this, or one bad answer from
// the server would end the checks for the rest of the run.
TEST(AppUpdates, AVersionThatIsNotNumericIsReportedAndTheTimerStays) {
    UpdateFixture f;
    f.answer = versions("7.x.0", "7.5.0");
    runTask(f.stories->checkForAppUpdates());
    ASSERT_EQ(f.reporter->reports.size(), 1u);
    EXPECT_EQ(f.reporter->reports[0].storyName, "checkForAppUpdates");
    EXPECT_TRUE(f.stories->checkTimerActive());
}

namespace {

// Builds a message that differs from another only in its English text and version bounds. The
// tests depend on that, because the banner decides by comparing messages whether a fetched one is
// new. A missing bound means no limit on that side.
EmergencyMessage message(const QString& en, std::optional<QString> minVersion = std::nullopt,
                         std::optional<QString> maxVersion = std::nullopt) {
    EmergencyMessage m;
    // The French entry is present but holds no text, unlike a language that is absent from the
    // map.
    m.texts = {{QStringLiteral("fr"), QString()}, {QStringLiteral("en"), en}};
    m.minVersion = std::move(minVersion);
    m.maxVersion = std::move(maxVersion);
    return m;
}

// The counterpart of UpdateFixture for the emergency messages. The stories write to banner through
// a plain pointer, so it is declared before them and outlives them. timers and stories share one
// clock, which keeps the publication dates and the fetch delays on the same time.
struct EmergencyFixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>(clock);
    Observable<EmergencyMessageBannerState> banner;
    // The second value is the delay in minutes until the next fetch.
    EmergencyMessageWithCheckInterval answer{std::nullopt, 60};
    bool serverDown = false;
    int fetches = 0;
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    std::unique_ptr<EmergencyMessageStories> stories;

    EmergencyFixture() {
        // Plays the raw server call. It goes through httpEmergencyMessageFetcher, as the real call
        // does, so the tests also cover how a transport failure is turned into an answer without a
        // message and a report.
        auto serverCall = [this]() -> QCoro::Task<EmergencyMessageWithCheckInterval> {
            ++fetches;
            if (serverDown)
                throw HttpTransportException(QStringLiteral("POST"), QStringLiteral("https://perso.test"),
                                             QStringLiteral("offline"));
            // An explicit copy: GCC 12 moves from a member named in co_return.
            co_return EmergencyMessageWithCheckInterval(answer);
        };
        stories = std::make_unique<EmergencyMessageStories>(EmergencyMessageStories::Dependencies{
            EmergencyMessageStories::httpEmergencyMessageFetcher(serverCall, reporter), timers, clock,
            QStringLiteral("7.4.1"), &banner, reporter, std::make_shared<DeviceIndicators>()});
    }
    // Advances the fake timers, then runs the pending Qt events, so that a fetch started by a
    // timer can finish before the caller looks at the banner.
    void tick(std::chrono::minutes minutes) {
        timers->advance(minutes);
        QCoreApplication::processEvents();
    }
};

}  // namespace

// Pins the edges of each condition. The publication date is included and the end date is not:
// published exactly now is shown, ended exactly now is hidden. Both version bounds are included.
// The app passes 7.4.1+3, and a maximum of 7.4.1 still admits it, so the part after the plus sign
// does not count.
TEST(EmergencyMessages, WhichMessagesAreShown) {
    // A fixed moment lets the cases sit exactly on a bound or one second beside it.
    const DateTime now = DateTime::local(2026, 6, 1, 12, 0, 0);
    struct Case {
        const char* label;
        EmergencyMessage message;
        bool shown;
    };
    // Sets the two dates alone and leaves the versions open, so a hidden result can come from
    // nothing but the dates.
    auto dated = [&](std::optional<DateTime> publish, std::optional<DateTime> max) {
        EmergencyMessage m = message("x");
        m.publishDate = publish;
        m.maxDate = max;
        return m;
    };
    // hideLinux must hide the message and hideWindows must not, which holds when the test runs on
    // Linux.
    auto hiddenHere = message("x");
    hiddenHere.hideLinux = true;
    auto hiddenElsewhere = message("x");
    hiddenElsewhere.hideWindows = true;
    const Case cases[] = {
        {"no bounds", message("x"), true},
        {"published in the future", dated(now.addSeconds(1), std::nullopt), false},
        {"published now", dated(now, std::nullopt), true},
        {"ended", dated(std::nullopt, now), false},
        {"still running", dated(now.addDays(-1), now.addSeconds(1)), true},
        {"minimum above the app", message("x", "7.5.0"), false},
        {"maximum equal to the app", message("x", std::nullopt, "7.4.1"), true},
        {"between, both ends included", message("x", "7.4.1", "7.4.1"), true},
        {"below the range", message("x", "7.4.2", "8.0.0"), false},
        {"hidden on this platform", hiddenHere, false},
        {"hidden on another platform", hiddenElsewhere, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(EmergencyMessageStories::isShowable(c.message, now, QStringLiteral("7.4.1+3")), c.shown);
    }
}

// Follows one banner through its states: opened by a first message, closed by the user, opened
// again by a different message, cleared on withdrawal, empty while the server is down, and back
// afterwards. The steps build on each other, so their order matters.
TEST(EmergencyMessages, TheBannerFollowsTheFetchesAndTheUsersToggle) {
    EmergencyFixture f;
    f.answer = {message("Incident"), 30};
    runTask(f.stories->launchEmergencyMessagePeriodicFetch());
    EXPECT_EQ(f.banner.value(), (EmergencyMessageBannerState{true, message("Incident")}));

    // Closed by the user, the same message keeps it closed; a different one opens it.
    f.stories->toggleEmergencyMessageBanner();
    EXPECT_FALSE(f.banner.value().visible);
    f.tick(30min);
    EXPECT_EQ(f.fetches, 2);
    // The message stays in the state while the banner is closed. That is what the next fetch is
    // compared with, and it is why the same text does not reopen it.
    EXPECT_EQ(f.banner.value(), (EmergencyMessageBannerState{false, message("Incident")}));
    f.answer = {message("Second incident"), 30};
    f.tick(30min);
    EXPECT_EQ(f.banner.value(), (EmergencyMessageBannerState{true, message("Second incident")}));

    // Withdrawn: the banner goes at once.
    f.answer = {std::nullopt, 30};
    f.tick(30min);
    EXPECT_EQ(f.banner.value(), EmergencyMessageBannerState{});

    // Server down: no message, reported, asked again after 60 minutes.
    f.answer = {message("Back"), 30};
    f.serverDown = true;
    f.tick(30min);
    EXPECT_EQ(f.banner.value(), EmergencyMessageBannerState{});
    ASSERT_EQ(f.reporter->reports.size(), 1u);
    EXPECT_EQ(f.reporter->reports[0].storyName, "fetchEmergencyMessage");
    f.serverDown = false;
    // The count is taken after the failed fetch. The wait that follows is 60 minutes although
    // answer says 30, because no interval reached the stories: nothing at 59 minutes, one fetch at
    // 60.
    const int before = f.fetches;
    f.tick(59min);
    EXPECT_EQ(f.fetches, before);
    f.tick(1min);
    EXPECT_EQ(f.fetches, before + 1);
    EXPECT_TRUE(f.banner.value().visible);
}

// The default answer has no message and an interval of 60 minutes. The 120 minutes spent paused
// would therefore cover two fetches if the timer were still running. Launching after a pause
// fetches at once instead of waiting for the rest of the old interval.
TEST(EmergencyMessages, HidingPausesAndShowingAgainNeverDoublesTheTimers) {
    EmergencyFixture f;
    runTask(f.stories->launchEmergencyMessagePeriodicFetch());
    runTask(f.stories->launchEmergencyMessagePeriodicFetch());  // already active: ignored
    EXPECT_EQ(f.fetches, 1);
    EXPECT_EQ(f.timers->activeCount(), 1);
    f.stories->pauseEmergencyMessagePeriodicFetch();
    EXPECT_EQ(f.timers->activeCount(), 0);
    f.tick(120min);
    EXPECT_EQ(f.fetches, 1);
    runTask(f.stories->launchEmergencyMessagePeriodicFetch());
    EXPECT_EQ(f.fetches, 2);
    EXPECT_EQ(f.timers->activeCount(), 1);
}

// A bound that is not a version fails after the fetch itself has succeeded. isActive turns false,
// but the timer is already armed with the 10 minutes of that same answer, so the next tick
// launches the fetch again and a corrected message is shown without a restart.
TEST(EmergencyMessages, ABadVersionBoundStopsTheFetchUntilTheTimerStartsItAgain) {
    EmergencyFixture f;
    f.answer = {message("x", "seven"), 10};
    runTask(f.stories->launchEmergencyMessagePeriodicFetch());
    EXPECT_FALSE(f.stories->isActive());
    ASSERT_EQ(f.reporter->reports.size(), 1u);
    EXPECT_EQ(f.reporter->reports[0].storyName, "EmergencryMessageStories.launchEmergencyMessagePeriodicFetch");
    f.answer = {message("ok"), 10};
    f.tick(10min);
    EXPECT_TRUE(f.stories->isActive());
    EXPECT_TRUE(f.banner.value().visible);
}

namespace {

// Keeps the rating counters in real files under a temporary directory. persistor is shared by the
// AppRating objects that process() makes, so a new object sees what an earlier one stored, as
// after a restart of the program. dir is declared first and so is removed last, after the objects
// that use its files.
struct RatingFixture {
    TempDir dir;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::local(2026, 6, 1, 12, 0, 0));
    std::shared_ptr<KelvaroFiles> files = KelvaroFiles::inDirectory(dir.path());
    std::shared_ptr<LocalLogger> logger = std::make_shared<LocalLogger>(files, clock);
    std::shared_ptr<SimpleStorage> storage = std::make_shared<SimpleStorage>(files, logger);
    std::shared_ptr<AppRatingPersistor> persistor = std::make_shared<AppRatingPersistor>(storage);
    // Creation date of the device identifier, from which the first counters are derived when
    // nothing is stored yet. None means it is unknown.
    std::optional<DateTime> deviceIdCreated;
    int storeOpenings = 0;
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();

    // Each call gives a new AppRating with its own memory of what was asked in this process; the
    // counters and dates come from the shared persistor.
    std::unique_ptr<AppRating> process(bool storeInstall = true) {
        return std::make_unique<AppRating>(AppRating::Dependencies{
            storeInstall, []() -> QCoro::Task<bool> { co_return true; },
            [this]() -> QCoro::Task<void> {
                ++storeOpenings;
                co_return;
            },
            persistor, clock, [this]() -> QCoro::Task<std::optional<DateTime>> { co_return deviceIdCreated; },
            [] { return false; }, std::make_shared<DeviceIndicators>(), reporter});
    }
    // One run of the program that opens a vault screen: how many times the question came.
    int run(std::optional<bool> answer, bool storeInstall = true, int requests = 2) {
        // The new object marks the start of a run, and the loop asks twice within it by default. A
        // result of 1 therefore shows that the second request was held back by the first, and 2
        // that both were let through.
        auto rating = process(storeInstall);
        int asked = 0;
        for (int i = 0; i < requests; ++i)
            runTask(rating->storyRequestReviewOnce([&](bool isPerso) -> QCoro::Task<std::optional<bool>> {
                EXPECT_TRUE(isPerso);
                ++asked;
                co_return answer;
            }));
        return asked;
    }
};

}  // namespace

// The loop opens on days 0, 6, 12, 18, 24 and 30 and leaves the clock on day 36. The sixth
// opening, exactly 30 days after the first, is still refused; the seventh, on day 36, is asked.
// From there day 65 is 29 days after that request and stays silent, while day 67 is 31 days after
// it and asks again.
TEST(AppRatingTest, AskedOnceAfterSixOpeningsAndThirtyDaysThenNotForThirtyDays) {
    RatingFixture f;
    f.deviceIdCreated = f.clock->now();  // a new installation: nothing may be asked yet
    for (int day = 0; day < 6; ++day) {
        EXPECT_EQ(f.run(false), 0) << "opening " << day;
        f.clock->advance(std::chrono::hours(24 * 6));
    }
    // 7th opening, 36 days after the first check: asked once in the process, whatever the answer.
    EXPECT_EQ(f.run(false), 1);
    // Not again for 30 days after that request.
    f.clock->advance(std::chrono::hours(24 * 29));
    EXPECT_EQ(f.run(false), 0);
    f.clock->advance(std::chrono::hours(24 * 2));
    EXPECT_EQ(f.run(true), 1);
    // The count covers the whole test so far: the earlier answer of false opened no store page,
    // the answer of true opened one.
    EXPECT_EQ(f.storeOpenings, 1);
    // A dismissed question (no answer) may come again in the same process.
    f.clock->advance(std::chrono::hours(24 * 31));
    EXPECT_EQ(f.run(std::nullopt), 2);
}

// With nothing stored, the first counters come from the age of the device identifier: 40 days give
// 40 openings and both dates 40 days back, so the question is due on the very first run. An
// installation that is not from a store must leave before any of this is written.
TEST(AppRatingTest, DefaultsFromTheDeviceIdentifierAndNoStoreNoQuestion) {
    RatingFixture f;
    f.deviceIdCreated = f.clock->now().addDays(-40);
    EXPECT_EQ(f.run(false, /*storeInstall=*/false), 0);
    EXPECT_FALSE(runTask(f.persistor->get()).has_value());  // counters untouched
    EXPECT_EQ(f.run(false), 1);                             // 40 openings counted, both dates 40 days back
    const auto stored = AppRatingPrefs::fromMap(*runTask(f.persistor->get()));
    // The 40 derived openings plus this run. The run made two requests but added one opening, so
    // openings are counted per process and not per request.
    EXPECT_EQ(stored.nbOpenings, 41);
    // Stored dates are in milliseconds while the clock works in microseconds, so both sides are
    // cut to milliseconds before they are compared.
    EXPECT_EQ(stored.lastRequestDate.instantMicros() / 1000, f.clock->now().instantMicros() / 1000);
}

// Sets the local zone for one test; tzset makes localtime_r read it again.
class LocalZone {
public:
    // Changes the zone of the whole process until the object is destroyed.
    explicit LocalZone(const char* zone) {
        // The old value is copied into a string at once, because the pointer from getenv may no
        // longer be valid after setenv.
        if (const char* old = std::getenv("TZ")) _old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Puts back the earlier state, including the case where TZ was not set at all; an empty TZ
    // would mean something else. tzset has to come after the change, or the C library would keep
    // the test's zone.
    ~LocalZone() {
        if (_old)
            ::setenv("TZ", _old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // None when TZ was not set before.
    std::optional<std::string> _old;
};

// A damaged stored value fails the read instead of overflowing into another date; the extremes
// that read come back unchanged, also in a zone well ahead of UTC.
TEST(AppRatingTest, StoredDatesOutsideTheirRangeFailTheRead) {
    // This zone is 14 hours ahead of UTC, so turning a stored instant into local time adds a large
    // offset, which can overflow close to the upper limit.
    const LocalZone zone("Pacific/Kiritimati");
    // Stored dates are milliseconds and become microseconds on reading. One day of microseconds is
    // kept free below INT64_MAX, more than a zone's offset needs. INT64_MAX / 1000 itself survives
    // the multiplication by 1000 but leaves 807 microseconds of room, far less than 14 hours, so
    // that case must fail.
    const std::int64_t largest = (INT64_MAX - 86'400'000'000LL) / 1000;
    const struct {
        const char* label;
        boost::json::value date;
        bool reads;
    } cases[] = {
        {"a real", 1.5, false},
        {"beyond the microseconds", INT64_MAX / 1000 + 1, false},
        {"below the microseconds", -(INT64_MAX / 1000) - 1, false},
        {"no room for the zone's offset", INT64_MAX / 1000, false},
        {"the largest", largest, true},
        {"the smallest", -largest, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The value goes into one date at a time while the other stays at 0, so each field has to
        // be checked on its own.
        for (const char* key : {"lastRequestDate", "firstCheckDate"}) {
            boost::json::object stored{{"nbOpenings", 3}, {"lastRequestDate", 0}, {"firstCheckDate", 0}};
            stored[key] = c.date;
            if (!c.reads) {
                EXPECT_THROW(AppRatingPrefs::fromMap(stored), JsonFormatError) << key;
                continue;
            }
            // Comparing the written map with the stored one shows that an accepted extreme loses
            // nothing on its way through the date type and back.
            EXPECT_EQ(AppRatingPrefs::fromMap(stored).toMap(), stored) << key;
        }
    }
}

// Several devices may run in one process: each story logs its name and reports its failures to
// the reporter of the device it serves, and nothing reaches the process's.
TEST(AppStoriesReporting, EachStoryLogsAndReportsToItsOwnDevice) {
    // One story run on its own device. run returns just the reporter: the fixture ends with the
    // lambda, and the shared pointer keeps the recorded names alive for the checks.
    struct Case {
        const char* label;
        std::function<std::shared_ptr<RecordingErrorReporter>()> run;
        QStringList logs;
        QStringList reports;
    };
    // The names logged and the names reported are separate lists because they can differ. With the
    // server down, the log names the periodic fetch that was launched, while the failure is
    // reported under fetchEmergencyMessage.
    const Case cases[] = {
        {"update check, current version",
         [] {
             UpdateFixture f;
             f.answer = versions("7.0.0", "7.4.1");
             runTask(f.stories->checkForAppUpdates());
             return f.reporter;
         },
         {"checkForAppUpdates"},
         {}},
        {"update with no browser to open the page",
         [] {
             UpdateFixture f;
             f.launcher->refuse = true;
             runTask(f.stories->doUpdate());
             return f.reporter;
         },
         {"doUpdate"},
         {"doUpdate"}},
        {"emergency fetch, server down",
         [] {
             EmergencyFixture f;
             f.serverDown = true;
             runTask(f.stories->launchEmergencyMessagePeriodicFetch());
             return f.reporter;
         },
         {"launchEmergencyMessagePeriodicFetch"},
         {"fetchEmergencyMessage"}},
        {"rating question that fails",
         [] {
             RatingFixture f;
             // Forty days make the question due on the first request, so the callback that throws
             // is really reached.
             f.deviceIdCreated = f.clock->now().addDays(-40);
             auto rating = f.process();
             runTask(rating->storyRequestReviewOnce([](bool) -> QCoro::Task<std::optional<bool>> {
                 throw std::runtime_error("no window");
                 // Never reached, but a co_return is what makes this lambda a coroutine. Without
                 // one the exception would leave the call itself instead of arriving when the task
                 // is awaited.
                 co_return std::nullopt;
             }));
             return f.reporter;
         },
         {"storyRequestReviewOnce"},
         {"AppRating.storyRequestReviewOnce"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Has to exist before the story runs, so that anything sent to the process's reporter
        // during the run is recorded here and fails the checks below.
        ScopedRecordingReporter process;
        const auto device = c.run();
        QStringList reported;
        // Reduced to the story names in order, so one comparison covers their number, order and
        // text.
        for (const auto& report : device->reports) reported.append(report.storyName);
        EXPECT_EQ(device->logs, c.logs);
        EXPECT_EQ(reported, c.reports);
        EXPECT_TRUE(process->logs.isEmpty());
        EXPECT_TRUE(process->reports.empty());
    }
}

namespace {

// Serves both as the text builder handed to the stories and as the expected text. The comparisons
// thus check which context and which logs were passed in, not the wording.
QString englishBody(const QString& context, const QString& logs) {
    return QStringLiteral("Hello,\n[Your message here]\n\n\n") + context +
           QStringLiteral("\n\n\nHere are the app's logs:\n\n") + logs;
}

// Runs SupportStories over fakes for the logs, the launcher and the clipboard. The member order
// matters: device is built from reporter, indicators is taken from device, and stories, which
// captures this, comes last.
struct SupportFixture {
    struct Copy {
        QString text;
        bool isSensitive;
        bool useSecureClipboard;
    };
    std::shared_ptr<AppUrlLauncher> launcher = std::make_shared<AppUrlLauncher>();
    QString logs = QStringLiteral("2026-06-01 log line");
    // When set, reading the logs throws, which is not the same as logs that are empty.
    bool logsUnreadable = false;
    // The open vault's secure-clipboard setting, and what reached the clipboard.
    bool secureClipboard = true;
    bool copyFails = false;
    std::vector<Copy> copies;
    // None while no vault supplies an identifier; the context text then shows N/A.
    std::optional<QString> syncId;
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    BareDevice device{reporter};
    std::shared_ptr<DeviceIndicators> indicators = device.env->indicators;
    std::unique_ptr<SupportStories> stories;

    // An empty buildInstallType means that the build names no install type of its own, and the one
    // from the device metadata is shown.
    explicit SupportFixture(qsizetype maxLogs = SupportStories::kDefaultMaxLogsInMail,
                            InstallType installType = InstallType::msi, QString buildInstallType = {}) {
        stories = std::make_unique<SupportStories>(SupportStories::Dependencies{
            [installType]() -> QCoro::Task<DeviceMetadata> {
                co_return DeviceMetadata{"linux", "Debian 12", "PC", "desk", installType};
            },
            []() -> QCoro::Task<QString> { co_return QStringLiteral("uuid-1"); }, [this] { return syncId; },
            QStringLiteral("6.0.0"),
            [this]() -> QCoro::Task<QString> {
                if (logsUnreadable) throw std::runtime_error("the log folder is gone");
                co_return QString(logs);  // a copy: a member named in co_return is moved from
            },
            [this](std::optional<QString> text, bool isSensitive, PlainCallbacks cb) {
                // The real copy story runs here, and just the services behind it are fakes. Its
                // own reporting and callbacks are therefore part of what the log copy tests
                // observe, and since device shares this fixture's reporter, its reports land in
                // the same list.
                return storyCopyToClipboard(device.env, clipboard(), std::move(text), isSensitive, std::move(cb));
            },
            launcher, QStringLiteral("support@kelvaro.test"), QStringLiteral("www.kelvaro.test"), maxLogs,
            buildInstallType, indicators, reporter});
    }
    ElementStoryServices clipboard() {
        ElementStoryServices services;
        // Read when the copy happens, so a test can still change the setting after the fixture is
        // built.
        services.shouldUseSecureClipboard = [this] { return secureClipboard; };
        services.copy = [this](QString text, bool isSensitive, bool useSecure) -> QCoro::Task<void> {
            // Thrown before the copy is recorded, so copies holds nothing but what reached the
            // clipboard.
            if (copyFails) throw std::runtime_error("the clipboard is taken");
            copies.push_back({text, isSensitive, useSecure});
            co_return;
        };
        return services;
    }
    // Reads the body back out of the mailto link as a mail application would, percent-decoding
    // included. The index is not checked here; callers first assert the number of attempts.
    QString sentBody(int attempt) const {
        return QUrlQuery(launcher->attempts[attempt].query()).queryItemValue("body", QUrl::FullyDecoded);
    }
};

}  // namespace

// The default fixture has no sync identifier and no install type from the build, which explains
// the N/A and the msi in the expected text.
TEST(SupportStoriesTest, TheContextTextAndTheMailWithOrWithoutLogs) {
    SupportFixture f;
    runTask(f.stories->storyFetchRequiredSupportInfo({}));
    EXPECT_EQ(f.stories->currentVaultSupportInfo().value(),
              "Device type: PC\nOS: linux\nOS Version: Debian 12\nInstall type: msi\nKelvaro version: 6.0.0\n"
              "Device UUID: uuid-1\nVault sync id: N/A");

    // The install type is the store package's when the program runs as one, else this build's
    // own when it names one.
    const struct {
        InstallType metadata;
        const char* build;
        const char* shown;
    } installs[] = {
        {InstallType::msi, "", "msi"},
        {InstallType::msi, "source", "source"},
        {InstallType::store, "source", "store"},
    };
    for (const auto& install : installs) {
        SCOPED_TRACE(install.shown);
        SupportFixture s(SupportStories::kDefaultMaxLogsInMail, install.metadata, QString::fromUtf8(install.build));
        runTask(s.stories->storyFetchRequiredSupportInfo({}));
        // The line break on both sides makes the match cover the whole line, so a longer install
        // type with the same beginning would not pass.
        EXPECT_TRUE(s.stories->currentVaultSupportInfo().value().contains(QStringLiteral("\nInstall type: ") +
                                                                          QString::fromUtf8(install.shown) + "\n"));
    }

    struct Case {
        const char* label;
        QString logs;
        bool refuse;
        int attempts;
        bool logsInFirst;
        bool noMail;
    };
    // The characters & = and # would split the link or cut it short if the body were not escaped.
    // Logs over the limit and empty logs are both replaced by the request to paste them. When
    // opening is refused, a second mail without the logs is tried, and after that fails too the
    // noMail callback is called.
    const Case cases[] = {
        {"logs fit", QStringLiteral("line & body=1#x"), false, 1, true, false},
        {"logs too long", QString(5'000'001, QChar('a')), false, 1, false, false},
        {"no logs", QString(), false, 1, false, false},
        {"no mail application", QStringLiteral("line"), true, 2, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SupportFixture s;
        s.logs = c.logs;
        s.launcher->refuse = c.refuse;
        bool noMail = false, error = false;
        runTask(s.stories->storyOpenPrefilledEmail(
            QStringLiteral("[Please copy the logs here]"), englishBody, QStringLiteral("About Kelvaro"),
            [&] { error = true; }, [&] { noMail = true; }));
        ASSERT_EQ(s.launcher->attempts.size(), c.attempts);
        const QUrl first = s.launcher->attempts[0];
        EXPECT_EQ(first.scheme(), "mailto");
        EXPECT_EQ(first.path(), "support@kelvaro.test");
        EXPECT_EQ(QUrlQuery(first.query()).queryItemValue("subject", QUrl::FullyDecoded), "About Kelvaro");
        // The context is empty because this fixture did not run storyFetchRequiredSupportInfo
        // first; the mail takes whatever that call last stored and does not fetch it itself.
        EXPECT_EQ(s.sentBody(0), englishBody(QString(), c.logsInFirst ? c.logs : "[Please copy the logs here]"));
        if (c.attempts == 2) {
            EXPECT_EQ(s.sentBody(1), englishBody(QString(), "[Please copy the logs here]"));
        }
        EXPECT_EQ(noMail, c.noMail);
        // Having no mail application has its own callback and must not also count as an error.
        EXPECT_FALSE(error);
        EXPECT_FALSE(s.indicators->loadingStateNotifier().value().loading);
    }
}

// The mail's failures: logs that cannot be read count as none and are reported; a body that cannot
// be built calls the error callback and is reported; neither leaves the loader on.
TEST(SupportStoriesTest, TheMailsFailuresAreReportedUnderItsName) {
    const struct {
        const char* label;
        bool logsUnreadable;
        bool bodyFails;
        int attempts;
        bool error;
    } cases[] = {
        {"the logs cannot be read", true, false, 1, false},
        {"the body cannot be built", false, true, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SupportFixture s;
        s.logsUnreadable = c.logsUnreadable;
        // The body is built before the link is opened, so a failure here leaves no attempt at the
        // launcher.
        const auto body = [&](const QString& context, const QString& logs) {
            if (c.bodyFails) throw std::runtime_error("no text for this language");
            return englishBody(context, logs);
        };
        bool error = false, noMail = false;
        runTask(s.stories->storyOpenPrefilledEmail(QStringLiteral("[logs]"), body, QStringLiteral("About Kelvaro"),
                                                   [&] { error = true; }, [&] { noMail = true; }));
        ASSERT_EQ(s.launcher->attempts.size(), c.attempts);
        // Unreadable logs lead to the placeholder, and the mail is still opened.
        if (c.attempts) EXPECT_EQ(s.sentBody(0), englishBody(QString(), "[logs]"));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(noMail);
        QStringList tags;
        for (const auto& report : s.reporter->reports) tags << report.storyName;
        // Compares the full list, so a second report of the same failure would fail the test as
        // well.
        EXPECT_EQ(tags, QStringList{"storyOpenPrefilledEmail"});
        EXPECT_FALSE(s.indicators->loadingStateNotifier().value().loading);
    }
}

TEST(SupportStoriesTest, TheLogsAreCopiedAsASensitiveValueWithTheVaultsClipboardSetting) {
    // callback is the one call expected. reportTags tells who reported: a failed copy is reported
    // by the copy story and not a second time by the log copy around it, while unreadable logs
    // fail before the copy starts and are reported under the outer name.
    const struct {
        const char* label;
        bool secureClipboard;
        bool logsUnreadable;
        bool copyFails;
        const char* callback;
        QStringList reportTags;
    } cases[] = {
        {"secure clipboard on", true, false, false, "success", {}},
        {"secure clipboard off", false, false, false, "success", {}},
        // The copy story reports its own failure and calls back.
        {"the copy fails", true, false, true, "error", {"storyCopyToClipboard"}},
        {"the logs cannot be read", true, true, false, "error", {"storyCopyLogsToClipboard"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SupportFixture s;
        s.secureClipboard = c.secureClipboard;
        s.logsUnreadable = c.logsUnreadable;
        s.copyFails = c.copyFails;
        QStringList callbacks;
        runTask(s.stories->storyCopyLogsToClipboard([&] { callbacks << "error"; }, [&] { callbacks << "success"; }));
        // Exactly one of the two callbacks must have been called, and once.
        EXPECT_EQ(callbacks, QStringList{c.callback});
        QStringList tags;
        for (const auto& report : s.reporter->reports) tags << report.storyName;
        EXPECT_EQ(tags, c.reportTags);
        if (callbacks == QStringList{"success"}) {
            ASSERT_EQ(s.copies.size(), 1u);
            EXPECT_EQ(s.copies[0].text, s.logs);
            // Logs are marked as sensitive whatever the vault's setting; the setting decides just
            // whether the secure clipboard is used.
            EXPECT_TRUE(s.copies[0].isSensitive);
            EXPECT_EQ(s.copies[0].useSecureClipboard, c.secureClipboard);
        }
        EXPECT_EQ(s.reporter->logs.count("storyCopyLogsToClipboard"), 1);
        EXPECT_FALSE(s.indicators->loadingStateNotifier().value().loading);
    }
}

// Collects the logs of a run with known secrets, builds the support mail from them and searches it
// for each secret.
TEST(SupportStoriesTest, TheComposedMailAndTheLogsOfAWholeRunHoldNoSecret) {
    // A run of the engine that logs through its normal paths: creation, edits, a wrong
    // password, a failed synchronisation.
    ScopedRecordingReporter processReporter;
    SimulatedNetwork network;
    SimulatedDevice device(network);
    // Each marker is a distinctive text that names its role, so a match cannot be chance and the
    // failure message tells which value leaked.
    const QString master = QStringLiteral("mail-canary-master-91");
    const QString password = QStringLiteral("mail-canary-password-37");
    auto vault = device.createVault("Perso", master);
    runTask(vault->elements().createInternetAccount("Mail", "me", password, QStringLiteral("mail-canary-note-55"),
                                                    QStringList{}, std::nullopt, "0_0"));
    // The forced status makes the synchronisation fail, so that whatever is logged on the error
    // path is part of the search too.
    network.transport.forceStatus(QStringLiteral("get-perso-vault-events"), 500);
    EXPECT_THROW(runTask(vault->synchro().launchDeviceSynchro()), std::exception);
    vault->lock();
    QCoreApplication::processEvents();
    EXPECT_THROW(runTask(vault->password().authWithPassword(QStringLiteral("mail-canary-wrong-12"))), std::exception);
    // The right password comes last, because rawContent is read below for the sync identifier and
    // the two keys.
    runTask(vault->password().authWithPassword(master));

    SupportFixture f;
    f.syncId = vault->rawContent()->metadata.syncID;
    // Joins the device's log file with the lines recorded by both reporters, so a secret logged
    // through any of the three is found.
    f.logs = runTask(device.env->localLogger->getLogs()) + processReporter->logs.join('\n') +
             device.reporter->logs.join('\n');
    // Has to come before the mail, since it supplies the context with the sync identifier.
    runTask(f.stories->storyFetchRequiredSupportInfo({}));
    runTask(f.stories->storyOpenPrefilledEmail("[logs]", englishBody, "About Kelvaro", {}, {}));
    ASSERT_EQ(f.launcher->attempts.size(), 1);
    // Fully decoded, because a secret containing characters that are percent-encoded in the link
    // would otherwise go unnoticed.
    const QString mail = f.launcher->attempts[0].toString(QUrl::FullyDecoded);
    // The sync identifier is meant to be in the mail. Finding it also proves that the context was
    // filled in, so the searches below do not run over an empty text.
    EXPECT_TRUE(mail.contains(*f.syncId));
    for (const QString& secret : std::vector<QString>{
             master, password, QStringLiteral("mail-canary-note-55"), QStringLiteral("mail-canary-wrong-12"),
             vault->rawContent()->metadata.syncKey, vault->rawContent()->metadata.syncAuthCode})
        EXPECT_FALSE(mail.contains(secret)) << secret.toStdString();
}

// Repeats the update and emergency stories with the device's real api against a development
// server, which adds the request, the JSON and its conversion to what the fakes cover.
TEST(AppStoriesOverHttp, AnUpdateAnnouncedAndAMessageShownThenWithdrawn) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    SimulatedNetwork network;
    // Set before the device is created from this network, so that its requests go to the local
    // server.
    network.persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
    LoopbackHttpCompanion companion;
    SimulatedDevice device(network);
    auto api = device.env->api;

    ASSERT_EQ(server.postHook("personal/set-app-versions",
                              R"({"minimumAllowedAppVersion":"5.0.0","mostRecentVersionByPlatform":{"linux":"6.1.0"},)"
                              R"("appVersionCheckIntervalInMinutes":60})"),
              204);
    // Lends its timers, clock and launcher; the stories under test are built separately below,
    // with the api as their source.
    UpdateFixture update(QStringLiteral("6.0.0"));
    auto stories = std::make_unique<AppUpdateStories>(AppUpdateStories::Dependencies{
        [api]() { return api->fetchAppVersionInformations(); }, update.timers, QStringLiteral("6.0.0"),
        [] { return false; }, update.launcher, QStringLiteral("https://kelvaro.test/download"), device.env->reporter,
        device.env->indicators});
    std::vector<AppUpdateDialogRequest> dialogs;
    stories->onShowAppUpdateDialog = [&](AppUpdateDialogRequest r) { dialogs.push_back(r); };
    runTask(stories->checkForAppUpdates());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], (AppUpdateDialogRequest{"6.0.0", "6.1.0", false}));
    // Dismissed with "LATER": nothing more until the next check, which asks again.
    update.timers->advance(60min);
    QCoreApplication::processEvents();
    // Over real HTTP the timed check may still be waiting for its reply, so one more check is
    // awaited. That makes the number of dialogs two or more, depending on whether the first of
    // them finished in time.
    runTask(stories->checkForAppUpdates());  // the tick's check, awaited here
    EXPECT_GE(dialogs.size(), 2u);

    Observable<EmergencyMessageBannerState> banner;
    auto emergency = std::make_unique<EmergencyMessageStories>(EmergencyMessageStories::Dependencies{
        EmergencyMessageStories::httpEmergencyMessageFetcher(
            [api]() -> QCoro::Task<EmergencyMessageWithCheckInterval> {
                // The reply is converted to the type the periodic fetch works with. An exception
                // from the call passes through to the fetcher around it.
                auto call = api->getEmergencyMessage();
                co_return EmergencyMessageWithCheckInterval::fromDTO(co_await std::move(call));
            },
            device.env->reporter),
        update.timers, update.clock, QStringLiteral("6.0.0"), &banner, device.env->reporter, device.env->indicators});
    // The link stands beside the language texts in the same object, and the conversion has to tell
    // them apart.
    ASSERT_EQ(server.postHook("personal/set-emergency-message",
                              R"({"emergencyMessage":{"en":"Incident in progress","fr":"Incident en cours",)"
                              R"("link":"https://status.kelvaro.test"},"checkFrequencyMinutes":15})"),
              204);
    runTask(emergency->launchEmergencyMessagePeriodicFetch());
    // Asserted because the message is dereferenced two lines below.
    ASSERT_TRUE(banner.value().emergencyMessage.has_value());
    EXPECT_TRUE(banner.value().visible);
    EXPECT_EQ(banner.value().emergencyMessage->text("en"), "Incident in progress");
    ASSERT_EQ(
        server.postHook("personal/set-emergency-message", R"({"emergencyMessage":null,"checkFrequencyMinutes":15})"),
        204);
    // A launch while the fetch is active is ignored. Pausing first makes the next launch fetch at
    // once, without advancing the clock by the 15 minutes.
    emergency->pauseEmergencyMessagePeriodicFetch();
    runTask(emergency->launchEmergencyMessagePeriodicFetch());
    EXPECT_EQ(banner.value(), EmergencyMessageBannerState{});
}
