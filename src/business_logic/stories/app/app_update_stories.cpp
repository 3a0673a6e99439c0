/*
 * Compares the installed version with the server's answer and keeps a periodic timer that repeats
 * the comparison. Each check that is not prevented fetches an answer, or falls back to a default
 * one, replaces the timer with one at the answer's interval, and then calls onShowAppUpdateDialog
 * if the installed version is behind. doUpdate is independent of the check and keeps no state.
 */
#include "business_logic/stories/app/app_update_stories.h"

#include "business_logic/services/helpers/url_launcher.h"
#include "business_logic/services/helpers/version_comparison.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/async.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kelvaro {

AppUpdateStories::AppUpdateStories(Dependencies dependencies) : _d(std::move(dependencies)) {
    if (!_d.reporter) throw std::invalid_argument("AppUpdateStories: no reporter");
    if (!_d.indicators) throw std::invalid_argument("AppUpdateStories: no indicators");
}

AppUpdateStories::~AppUpdateStories() {
    if (_checkTimer) _checkTimer->cancel();
}

AppVersionInformationsDto AppUpdateStories::defaultAnswer() {
    AppVersionInformationsDto answer;
    // No numeric version is lower than 0.0.0, so the default answer cannot make an update
    // blocking.
    answer.minimumAllowedAppVersion = QStringLiteral("0.0.0");
    answer.appVersionCheckIntervalInMinutes = 360;
    return answer;
}

// Truncates to whole seconds, then clamps: 0.5 minutes is 30 s and becomes 60, 2000 minutes is
// 120000 s and becomes 86400. NaN and both infinities give 24 hours; NaN has to be caught first,
// because clamp would let it through to the integer cast.
std::chrono::seconds serverIntervalPeriod(double intervalInMinutes) {
    constexpr double kMin = 60, kMax = 24 * 3600;
    const double seconds = std::isfinite(intervalInMinutes) ? std::trunc(intervalInMinutes * 60) : kMax;
    return std::chrono::seconds(static_cast<long long>(std::clamp(seconds, kMin, kMax)));
}

std::chrono::seconds AppUpdateStories::checkPeriod(double intervalInMinutes) {
    return serverIntervalPeriod(intervalInMinutes);
}

bool AppUpdateStories::checkTimerActive() const {
    return _checkTimer && _checkTimer->isActive();
}

QCoro::Task<void> AppUpdateStories::checkForAppUpdates() {
    const StoryOptions options{.name = QStringLiteral("checkForAppUpdates"), .loader = false,
                               .environment = StoryEnvironment(_d.indicators, _d.reporter)};
    auto story = runStory(options, [this](StoryScope&) -> QCoro::Task<void> {
        // This return leaves the timer untouched, so one that is already armed keeps ticking and
        // tests the condition again.
        if (_d.updatePopupPrevented && _d.updatePopupPrevented()) co_return;
        const QString installed = removeSuffixFromVersion(_d.appVersion);

        AppVersionInformationsDto answer = defaultAnswer();
        try {
            if (!_d.appVersionInformationsFetcher) throw std::logic_error("no version source");
            auto fetch = _d.appVersionInformationsFetcher();
            answer = co_await std::move(fetch);
        } catch (...) {
            answer = defaultAnswer();  // silent: the next check comes after the default interval
        }

        // Armed before the versions are compared, so the early return below or a version that
        // fails to parse still leaves a next check scheduled. The old timer is cancelled so that a
        // changed interval replaces it.
        if (_checkTimer) _checkTimer->cancel();
        std::weak_ptr<bool> alive = _alive;
        _checkTimer = _d.timers->periodic(checkPeriod(answer.appVersionCheckIntervalInMinutes), [this, alive] {
            if (alive.expired()) return;
            detach(checkForAppUpdates(), QStringLiteral("checkForAppUpdates"));
        });

        const auto mostRecent = answer.mostRecentVersionByPlatform.value(kPlatform);
        if (!mostRecent || isVersionGreaterOrEqual(installed, *mostRecent)) co_return;
        // Reached only when the installed version is behind the most recent. With 1.2.0 installed
        // and 1.5.0 most recent, a minimum of 1.3.0 blocks and is the version shown; a minimum of
        // 1.1.0 does not block and 1.5.0 is shown.
        const bool blocking = isVersionLowerThan(installed, answer.minimumAllowedAppVersion);
        if (onShowAppUpdateDialog)
            onShowAppUpdateDialog({installed, blocking ? answer.minimumAllowedAppVersion : *mostRecent, blocking});
    });
    co_await std::move(story);
}

QCoro::Task<void> AppUpdateStories::doUpdate() {
    const StoryOptions options{.name = QStringLiteral("doUpdate"), .loader = false,
                               .environment = StoryEnvironment(_d.indicators, _d.reporter)};
    auto story = runStory(options, [this](StoryScope&) -> QCoro::Task<void> {
        if (!_d.urlLauncher) throw std::logic_error("no URL launcher");
        auto open = serviceOpenUrl(*_d.urlLauncher, _d.downloadPageUrl);
        co_await std::move(open);
    });
    co_await std::move(story);
}

}  // namespace kelvaro
