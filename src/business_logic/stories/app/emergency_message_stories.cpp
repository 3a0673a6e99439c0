/*
 * Runs a self-renewing fetch loop that feeds the banner state. A launch marks the loop active and
 * runs _fetchCycle, which awaits the fetcher, arms a single-shot timer for the next round, filters
 * the message through isShowable and sets the banner state. _active tells a tick whether to
 * continue the cycle directly or to go through a launch again. _alive lets code resumed after a
 * wait, and timer ticks, notice that the object is gone.
 */
#include "business_logic/stories/app/emergency_message_stories.h"

#include "business_logic/stories/app/app_update_stories.h"

#include "business_logic/services/helpers/version_comparison.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/async.h"
#include "foundation/report_to.h"

#include <stdexcept>

namespace kelvaro {

namespace {
// In minutes, like the server's intervals; fetchDelay turns it into 3600 seconds.
constexpr double kIntervalAfterFailure = 60;
}

// The banner state is a plain pointer that is not owned here, so it must outlive this object.
EmergencyMessageStories::EmergencyMessageStories(Dependencies dependencies) : _d(std::move(dependencies)) {
    if (!_d.bannerState) throw std::invalid_argument("EmergencyMessageStories: no banner state");
    if (!_d.reporter) throw std::invalid_argument("EmergencyMessageStories: no reporter");
    if (!_d.indicators) throw std::invalid_argument("EmergencyMessageStories: no indicators");
}

EmergencyMessageStories::~EmergencyMessageStories() {
    if (_timer) _timer->cancel();
}

std::function<QCoro::Task<EmergencyMessageWithCheckInterval>()> EmergencyMessageStories::httpEmergencyMessageFetcher(
    std::function<QCoro::Task<EmergencyMessageWithCheckInterval>()> serverCall,
    std::shared_ptr<ErrorReporter> reporter) {
    if (!reporter) throw std::invalid_argument("httpEmergencyMessageFetcher: no reporter");
    return [serverCall = std::move(serverCall),
            reporter = std::move(reporter)]() -> QCoro::Task<EmergencyMessageWithCheckInterval> {
        try {
            auto call = serverCall();
            co_return co_await std::move(call);
        } catch (...) {
            reportTo(*reporter, QStringLiteral("fetchEmergencyMessage"), std::current_exception());
        }
        // Reached only after a caught failure. The caller sees an ordinary answer without a
        // message, so _fetchCycle does not take its own failure path.
        co_return EmergencyMessageWithCheckInterval{std::nullopt, kIntervalAfterFailure};
    };
}

std::chrono::seconds EmergencyMessageStories::fetchDelay(double intervalInMinutes) {
    return serverIntervalPeriod(intervalInMinutes);
}

bool EmergencyMessageStories::isShowable(const EmergencyMessage& message, const DateTime& now,
                                         const QString& appVersion) {
    const auto instant = [](const DateTime& d) { return d.instantMicros(); };
    // The window includes its start and excludes its end: published at 10:00 with an end of 12:00,
    // a message shows at 10:00 and no longer at 12:00. A missing date leaves that side open.
    // Versions are compared only inside the window, so a malformed bound throws only then.
    if (message.publishDate && instant(now) < instant(*message.publishDate)) return false;
    if (message.maxDate && instant(now) >= instant(*message.maxDate)) return false;
    const QString version = removeSuffixFromVersion(appVersion);
    if (message.minVersion && message.maxVersion) {
        if (!isVersionBetweenVersions(*message.minVersion, *message.maxVersion, version)) return false;
    } else if (message.maxVersion) {
        if (!isVersionLowerOrEqual(version, *message.maxVersion)) return false;
    } else if (message.minVersion) {
        if (!isVersionGreaterOrEqual(version, *message.minVersion)) return false;
    }
    return !message.hideLinux;
}

QCoro::Task<void> EmergencyMessageStories::launchEmergencyMessagePeriodicFetch() {
    if (_active) co_return;
    // The cycle reports its own failures: the story only logs its name.
    const StoryOptions options{
        .name = QStringLiteral("launchEmergencyMessagePeriodicFetch"), .loader = false,
        .environment = StoryEnvironment(_d.indicators, _d.reporter)};
    auto story = runStory(options, [this](StoryScope&) -> QCoro::Task<void> {
        // Set before the fetch, so another launch during the wait returns at once. The story ends
        // after this first cycle; the timer carries the later ones.
        _active = true;
        auto cycle = _fetchCycle();
        co_await std::move(cycle);
    });
    co_await std::move(story);
}

// Clears _active as well as the timer, because a launch does nothing while _active is true.
void EmergencyMessageStories::pauseEmergencyMessagePeriodicFetch() {
    _active = false;
    if (_timer) _timer->cancel();
    _timer.reset();
}

void EmergencyMessageStories::toggleEmergencyMessageBanner() {
    _d.bannerState->setValue(_d.bannerState->value().toggled());
}

QCoro::Task<void> EmergencyMessageStories::_fetchCycle() {
    // Taken before the wait, since the object may be destroyed while the fetch is suspended; a
    // strong pointer here would keep the flag from ever expiring.
    std::weak_ptr<bool> alive = _alive;
    EmergencyMessageWithCheckInterval answer;
    try {
        auto fetch = _d.emergencyMessageFetcher();
        answer = co_await std::move(fetch);
    } catch (...) {
        reportTo(*_d.reporter, QStringLiteral("EmergencyMessageStories._fetchEmergencyMessage"),
                 std::current_exception());
        if (alive.expired()) co_return;
        // A fetcher that throws keeps the message the banner has now, but it passes through
        // isShowable again below, so it still disappears once its end date is reached. _active
        // stays true, and the next tick runs the cycle directly.
        answer = {_d.bannerState->value().emergencyMessage, kIntervalAfterFailure};
    }
    if (alive.expired()) co_return;
    try {
        if (_timer) _timer->cancel();
        // Armed before the message is judged: if isShowable throws on a malformed version bound,
        // the next fetch is already scheduled.
        _timer = _d.timers->singleShot(fetchDelay(answer.checkIntervalInMinutes), [this, alive] {
            if (alive.expired()) return;
            // A tick after a failed cycle starts the fetch again as a launch would.
            if (!_active) {
                detach(launchEmergencyMessagePeriodicFetch(), QStringLiteral("launchEmergencyMessagePeriodicFetch"));
            } else {
                detach(_fetchCycle(), QStringLiteral("launchEmergencyMessagePeriodicFetch"));
            }
        });
        std::optional<EmergencyMessage> toShow;
        if (answer.message && isShowable(*answer.message, _d.dateTimeProvider->now(), _d.appVersion))
            toShow = answer.message;
        // Also runs with no message to show, so the state learns of that outcome too.
        _d.bannerState->setValue(_d.bannerState->value().afterFetch(toShow));
    } catch (...) {
        // The timer may already be armed at this point; its tick then finds _active false and goes
        // through a launch, which sets it to true again.
        _active = false;
        reportTo(*_d.reporter, QStringLiteral("EmergencryMessageStories.launchEmergencyMessagePeriodicFetch"),
                 std::current_exception());
    }
}

}  // namespace kelvaro
