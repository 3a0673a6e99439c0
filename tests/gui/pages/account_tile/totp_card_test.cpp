// The one-time-code card: the code's grouping and the press cycle (current code until its
// window ends, the next code for a whole period, then the button again).
#include "gui/pages/account_tile/totp_card.h"

#include "gui/gui_test_support.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// Checks how a code is split for display, then the press cycle of the view model and the card's
// two buttons. The timers are fake and move only when a test advances them, and the seconds left
// at a press are a constant, so each step falls on a known instant. A press leads to step 1 with
// the current code, the end of its window to step 2 with the next, and a whole period later to
// step 0 with no code.
TEST(TotpCard, CodesAreGroupedByThreeFromTheStart) {
    // A space follows every full group of three, the last one included: six digits end in a space,
    // eight end in "78" without one.
    EXPECT_EQ(groupedTotpCode(QStringLiteral("123456")), QStringLiteral("123 456 "));
    EXPECT_EQ(groupedTotpCode(QStringLiteral("12345678")), QStringLiteral("123 456 78"));
    EXPECT_EQ(groupedTotpCode(QString()), QString());
}

TEST(TotpCard, APressShowsTheCurrentCodeThenTheNextOneForAWholePeriodThenNothing) {
    // Two periods, so that a length of thirty seconds built into the cycle would fail for sixty.
    for (const std::int64_t period : {30, 60}) {
        SCOPED_TRACE(period);
        FakeTimerFactory timers;
        int generated = 0;
        TotpCodes codes;
        // Each call gives a new number, which tells from the code alone how many were made: the
        // first press shows 100001 and then 100002, the second 100003 and 100004.
        codes.generateTotp = [&](const TotpUrlDescriptor&) { return QString::number(100000 + ++generated); };
        codes.remainingTotpSeconds = [](const TotpUrlDescriptor&) { return 10; };
        auto descriptor = TotpUrlDescriptor::fromSecret(QStringLiteral("JBFHX9CSUMMI2IFV"));
        descriptor.period = period;
        TotpCardViewModel vm(descriptor, codes, timers);

        // The second press shows that the cycle starts over cleanly from step 0.
        for (int press = 0; press < 2; ++press) {
            vm.onGenerate();
            EXPECT_EQ(vm.step(), 1);
            EXPECT_EQ(vm.code(), QString::number(100000 + generated));
            timers.advance(250ms);
            // 9.75 seconds are left: nine whole ones plus one.
            EXPECT_EQ(vm.countdownSeconds(), 10);
            timers.advance(9750ms);  // the window ends
            EXPECT_EQ(vm.step(), 2);
            EXPECT_EQ(vm.code(), QString::number(100000 + generated));
            EXPECT_EQ(vm.countdownSeconds(), int(period) + 1);
            // Stops 250 ms short of the period's end to show that the next code lasts until then.
            timers.advance(std::chrono::seconds(period) - 250ms);
            EXPECT_EQ(vm.step(), 2);
            timers.advance(250ms);
            EXPECT_EQ(vm.step(), 0);
            EXPECT_TRUE(vm.code().isEmpty());
        }
        // Two presses with two codes each, so nothing else asked for a code.
        EXPECT_EQ(generated, 4);
        // A timer left active would go on ticking after the button is back.
        EXPECT_EQ(timers.activeCount(), 0);
    }
}

TEST(TotpCard, TheCountdownShowsTheWholeSecondsLeftPlusOne) {
    // A time after the press and the number then shown, each tried on a new view model so that the
    // times do not add up.
    struct Case {
        std::chrono::milliseconds after;  // since a press 10 seconds before the window ends
        int shown;
    };
    // With 10 seconds left at the press, 1000 ms later 9 are left and 10 is shown, while 1250 ms
    // later 8.75 are left and 9 is shown. The lowest number is 1, not 0. At 10000 ms the next code
    // starts at 30 + 1, and at 39750 ms a quarter of a second is left, which shows 1.
    const Case cases[] = {
        {0ms, 11},    {250ms, 10},   {1000ms, 10}, {1250ms, 9},
        {9000ms, 2},  {9250ms, 1},   {9750ms, 1},
        {10000ms, 31},  // the next code's whole period
        {10250ms, 30}, {39750ms, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after.count());
        FakeTimerFactory timers;
        TotpCodes codes;
        codes.generateTotp = [](const TotpUrlDescriptor&) { return QStringLiteral("123456"); };
        codes.remainingTotpSeconds = [](const TotpUrlDescriptor&) { return 10; };
        TotpCardViewModel vm(TotpUrlDescriptor::fromSecret(QStringLiteral("JBFHX9CSUMMI2IFV")), codes, timers);
        vm.onGenerate();
        // One jump, which in the later cases passes the end of the first window, so the change of
        // code has to happen within it.
        timers.advance(c.after);
        EXPECT_EQ(vm.countdownSeconds(), c.shown);
    }
}

}  // namespace
}  // namespace kelvaro

namespace kelvaro {
namespace {

TEST(TotpCard, TheCardGeneratesOnATapThenCopiesTheCodeWithoutSpaces) {
    Localization::instance().setLanguage(Language::en);
    testing::FakeTimerFactory timers;
    TotpCodes codes;
    codes.generateTotp = [](const TotpUrlDescriptor&) { return QStringLiteral("12345678"); };
    codes.remainingTotpSeconds = [](const TotpUrlDescriptor&) { return 20; };
    std::vector<QString> copied;
    // The last argument gets the code when the copy button is pressed.
    TotpCard card(TotpUrlDescriptor::fromSecret(QStringLiteral("JBFHX9CSUMMI2IFV")), codes, timers,
                  [&](QString code) { copied.push_back(code); });
    card.resize(500, 80);
    card.show();
    // Before a press only the button that generates is offered; the two buttons then change
    // places.
    EXPECT_FALSE(card.generateButton()->isHidden());
    EXPECT_TRUE(card.copyButton()->isHidden());
    EXPECT_EQ(card.generateButton()->toolTip(), QStringLiteral("Generate a TOTP code"));

    QTest::mouseClick(card.generateButton(), Qt::LeftButton);
    EXPECT_EQ(card.shownCode(), QStringLiteral("123 456 78"));
    EXPECT_TRUE(card.generateButton()->isHidden());
    QTest::mouseClick(card.copyButton(), Qt::LeftButton);
    // The card shows "123 456 78" but hands over the plain digits, ready to paste.
    EXPECT_EQ(copied, std::vector<QString>{"12345678"});
    EXPECT_EQ(card.copyButton()->toolTip(), QStringLiteral("Copy TOTP code"));
}

}  // namespace
}  // namespace kelvaro
