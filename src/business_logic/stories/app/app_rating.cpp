/*
 * Counts the program's starts and decides, once per AppRating object, whether the user may be
 * asked for a rating. storyRequestReviewOnce first runs _init, which loads or builds the counters,
 * tests them, writes them back and leaves the verdict in _mayAsk; then the question is put and a
 * yes opens the store. _asking keeps two questions from overlapping, and the first real answer
 * clears _mayAsk. storyOpenStore goes to the store listing without consulting the counters.
 */
#include "business_logic/stories/app/app_rating.h"

#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/json_io.h"
#include "foundation/report_to.h"

#include <cstdint>
#include <stdexcept>

namespace kelvaro {

namespace {

constexpr std::int64_t kMicrosPerMilli = 1000;
constexpr std::int64_t kThirtyDaysSeconds = 2'592'000;

// Integer division truncates towards zero, so negative instants are rounded by hand: -1500 µs
// gives -((1500 + 999) / 1000) = -2 ms, where plain division would give -1.
std::int64_t floorMillis(const DateTime& date) {
    const std::int64_t micros = date.instantMicros();
    return micros >= 0 ? micros / kMicrosPerMilli : -((-micros + kMicrosPerMilli - 1) / kMicrosPerMilli);
}

// A damaged setting must fail the read, not overflow: the microseconds, with the local zone's
// offset (under a day) added, stay within 64 bits.
constexpr std::int64_t kMaxMillis = (INT64_MAX - 86'400'000'000LL) / kMicrosPerMilli;

DateTime readDate(const boost::json::object& json, const char* key) {
    const std::int64_t millis = json::readStrictInt(json, key);
    if (millis > kMaxMillis || millis < -kMaxMillis) throw JsonFormatError(key, "an integer of milliseconds in range");
    return DateTime::fromInstantMicros(millis * kMicrosPerMilli, false);
}

}  // namespace

AppRatingPrefs AppRatingPrefs::fromMap(const boost::json::object& json) {
    AppRatingPrefs prefs;
    prefs.nbOpenings = json::readStrictInt(json, "nbOpenings");
    prefs.lastRequestDate = readDate(json, "lastRequestDate");
    prefs.firstCheckDate = readDate(json, "firstCheckDate");
    return prefs;
}

boost::json::object AppRatingPrefs::toMap() const {
    return {{"nbOpenings", nbOpenings},
            {"lastRequestDate", floorMillis(lastRequestDate)},
            {"firstCheckDate", floorMillis(firstCheckDate)}};
}

AppRatingPrefs AppRatingPrefs::getDefault(const DateTime& deviceIdCreation, const DateTime& now) {
    AppRatingPrefs prefs;
    // Whole days, truncated: an identifier created 40 days ago gives 40 openings and two dates
    // older than the 30-day limit, so the first run can already ask.
    prefs.nbOpenings = now.microsSince(deviceIdCreation) / 86'400'000'000LL;
    prefs.lastRequestDate = deviceIdCreation;
    prefs.firstCheckDate = deviceIdCreation;
    return prefs;
}

AppRating::AppRating(Dependencies dependencies) : _d(std::move(dependencies)) {
    if (!_d.reporter) throw std::invalid_argument("AppRating: no reporter");
}

QCoro::Task<void> AppRating::_init() {
    if (_initialised) co_return;
    // Set before the first co_await, so a second call during the first one's wait neither counts
    // the start twice nor asks. A failure further down is not retried by this object.
    _initialised = true;
    // Leaves before the clock, the persistor and the other functions are used, so nothing is
    // counted or stored here when the program cannot be rated.
    if (!_d.canRateApp) co_return;
    try {
        auto availability = _d.isReviewServiceAvailable();
        if (!co_await std::move(availability)) co_return;
    } catch (...) {
        reportTo(*_d.reporter, QStringLiteral("AppRating._init"), std::current_exception(), LogLevel::warning);
        co_return;
    }
    const DateTime now = _d.clock->now();
    auto stored = _d.persistor->get();
    const std::optional<boost::json::object> json = co_await std::move(stored);
    AppRatingPrefs prefs;
    if (json) {
        prefs = AppRatingPrefs::fromMap(*json);
    } else {
        auto creation = _d.deviceIdCreationDate();
        const std::optional<DateTime> created = co_await std::move(creation);
        // With no known creation date both dates become now, which puts the first question at
        // least 30 days off.
        prefs = AppRatingPrefs::getDefault(created.value_or(now), now);
    }
    const DateTime threshold = now.addSeconds(-kThirtyDaysSeconds);
    // Tests the count before this start is added: a stored 5 does not ask but is saved as 6, which
    // passes at the next start.
    const bool mayAsk =
        prefs.nbOpenings > 5 && prefs.firstCheckDate.isBefore(threshold) && prefs.lastRequestDate.isBefore(threshold);
    prefs.nbOpenings += 1;
    if (mayAsk) prefs.lastRequestDate = now;
    auto save = _d.persistor->set(prefs.toMap());
    co_await std::move(save);
    // Set after the save has succeeded, so no question is put whose date was not recorded.
    _mayAsk = mayAsk;
}

QCoro::Task<void> AppRating::storyRequestReviewOnce(Question question) {
    const StoryOptions options{.name = QStringLiteral("storyRequestReviewOnce"),
                               .tag = QStringLiteral("AppRating.storyRequestReviewOnce"),
                               .loader = false,
                               .environment = StoryEnvironment(_d.indicators, _d.reporter)};
    auto story = runStory(options, [this, question](StoryScope&) -> QCoro::Task<void> {
        auto init = _init();
        co_await std::move(init);
        // No co_await stands between this test and setting _asking, so two interleaved calls
        // cannot both pass.
        if (!_mayAsk || _asking) co_return;
        _asking = true;
        std::optional<bool> answer;
        try {
            const bool isPerso = !(_d.currentVaultIsPro && _d.currentVaultIsPro());
            auto asked = question(isPerso);
            answer = co_await std::move(asked);
        } catch (...) {
            _asking = false;
            throw;
        }
        _asking = false;
        // The question was not shown: _mayAsk stays true and a later call may try again.
        if (!answer) co_return;
        // Yes and no both use up the question, and it is cleared before the store opens, so a
        // failure there does not bring it back.
        _mayAsk = false;
        if (*answer) {
            auto open = _d.openStoreListing();
            co_await std::move(open);
        }
    });
    co_await std::move(story);
}

QCoro::Task<void> AppRating::storyOpenStore() {
    const StoryOptions options{.name = QStringLiteral("storyOpenStore"),
                               .tag = QStringLiteral("AppRating.storyOpenStore"),
                               .loader = false,
                               .environment = StoryEnvironment(_d.indicators, _d.reporter)};
    auto story = runStory(options, [this](StoryScope&) -> QCoro::Task<void> {
        if (!_d.openStoreListing) throw std::logic_error("no store on this platform");
        auto open = _d.openStoreListing();
        co_await std::move(open);
    });
    co_await std::move(story);
}

}  // namespace kelvaro
