// The retry countdown: its text by what remains, and its end.
#include "gui/pages/vault/next_retry_timer.h"

#include "gui/gui_test_support.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// Checks the retry countdown in two layers: the text made from a remaining time, then the timer
// that shows that text and reports its end. The second test shares one fake clock between the
// timer and its factory, so advancing the factory moves both together without real waiting.
TEST(NextRetryTimer, TimeLeftReadsAsMinutesAndSecondsWithoutLeadingZeros) {
    const std::vector<std::pair<std::chrono::microseconds, std::optional<QString>>> cases = {
        {125s, QStringLiteral("2'5\"")},
        {59s, QStringLiteral("59\"")},
        {60s, QStringLiteral("1'0\"")},
        {59'999'999us, QStringLiteral("59\"")},
        {0s, QStringLiteral("0\"")},
        {3600s, QStringLiteral("60'0\"")},
        {-1us, std::nullopt},
    };
    for (const auto& [remaining, expected] : cases) {
        SCOPED_TRACE(remaining.count());
        EXPECT_EQ(nextRetryTime(remaining), expected);
    }
}

TEST(NextRetryTimer, CountsDownEverySecondThenCallsTheEndOnce) {
    Localization::instance().setLanguage(Language::en);
    auto clock = std::make_shared<FakeClock>();
    FakeTimerFactory timers(clock);
    int ended = 0;
    NextRetryTimer timer(
        clock->now().addSeconds(61), [&] { ++ended; }, clock, timers);
    EXPECT_EQ(timer.text(), QStringLiteral("Too many attempts, retry in 1'1\""));
    timers.advance(1s);
    EXPECT_EQ(timer.text(), QStringLiteral("Too many attempts, retry in 1'0\""));
    timers.advance(60s);
    EXPECT_EQ(timer.text(), QStringLiteral("Too many attempts, retry in 0\""));
    EXPECT_EQ(ended, 0);
    // This passes the 61-second deadline by one second; at exactly zero the text was still shown.
    timers.advance(1s);
    EXPECT_TRUE(timer.text().isEmpty());
    EXPECT_EQ(ended, 0);  // after the frame
    settle();
    // More time and another settle show that the end is not reported twice.
    timers.advance(5s);
    settle();
    EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace kelvaro
