#include "business_logic/services/password/password_occurrences.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

TEST(PasswordOccurrences, CountsEqualTextsTogetherAndNothingElse) {
    PasswordOccurrences counts;
    for (const char16_t* password : {u"hunter2", u"Hunter2", u"hunter2", u"hunter2 ", u"", u"été", u"e\u0301te\u0301"})
        counts.add(QString::fromUtf16(password));
    EXPECT_EQ(counts.count(QStringLiteral("hunter2")), 2);
    EXPECT_EQ(counts.count(QStringLiteral("Hunter2")), 1);
    EXPECT_EQ(counts.count(QStringLiteral("hunter2 ")), 1);
    EXPECT_EQ(counts.count(QString::fromUtf16(u"été")), 1);  // another spelling is another text
    EXPECT_EQ(counts.count(QStringLiteral("hunter")), 0);
    EXPECT_EQ(counts.count(QString()), 0);  // an empty password is never counted
    counts.clear();
    EXPECT_EQ(counts.count(QStringLiteral("hunter2")), 0);
}

TEST(PasswordOccurrences, CountsSurviveTheTableGrowing) {
    PasswordOccurrences counts;
    for (int i = 0; i < 5000; ++i) {
        counts.add(QStringLiteral("pw-%1").arg(i));
        if (i % 3 == 0) counts.add(QStringLiteral("pw-%1").arg(i));
    }
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(counts.count(QStringLiteral("pw-%1").arg(i)), i % 3 == 0 ? 2 : 1) << i;
    EXPECT_EQ(counts.count(QStringLiteral("pw-5000")), 0);
}

// Cleared to count again, or released when the vault locks: either way nothing is counted any
// more, the count goes on working, and counts filled elsewhere under its key still read the same.
TEST(PasswordOccurrences, ForgettingLeavesAWorkingCountUnderTheSameKey) {
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released ? "released" : "cleared");
        PasswordOccurrences counts;
        for (int i = 0; i < 300; ++i) counts.add(QStringLiteral("pw-%1").arg(i % 100));
        if (released)
            counts.release();
        else
            counts.clear();
        EXPECT_EQ(counts.count(QStringLiteral("pw-1")), 0);
        counts.add(QStringLiteral("pw-1"));
        EXPECT_EQ(counts.count(QStringLiteral("pw-1")), 1);
        EXPECT_EQ(counts.count(QStringLiteral("pw-2")), 0);
        PasswordOccurrences filled = counts.emptyAlike();
        filled.add(QStringLiteral("pw-2"));
        counts = std::move(filled);
        EXPECT_EQ(counts.count(QStringLiteral("pw-2")), 1);
    }
}

// Accounts that go, in a table three quarters full where the probe runs are long: every other
// count stays readable, a password goes from the count once its last account goes, and one never
// counted changes nothing.
TEST(PasswordOccurrences, RemovingLeavesEveryOtherCountReadable) {
    PasswordOccurrences counts;
    const auto password = [](int i) { return QStringLiteral("pw-%1").arg(i); };
    constexpr int kPasswords = 3000;
    for (int i = 0; i < kPasswords; ++i) {
        counts.add(password(i));
        if (i % 5 == 0) counts.add(password(i));
    }
    counts.remove(QStringLiteral("never-counted"));
    counts.remove(QString());
    for (int i = 0; i < kPasswords; i += 2) counts.remove(password(i));
    for (int i = 0; i < kPasswords; ++i) {
        const int expected = (i % 5 == 0 ? 2 : 1) - (i % 2 == 0 ? 1 : 0);
        ASSERT_EQ(counts.count(password(i)), expected) << i;
    }
    for (int i = 0; i < kPasswords; i += 10) counts.remove(password(i));
    EXPECT_EQ(counts.count(password(0)), 0);
    counts.remove(password(0));  // never below zero
    counts.add(password(0));
    EXPECT_EQ(counts.count(password(0)), 1);
    for (int i = 1; i < kPasswords; i += 2) ASSERT_EQ(counts.count(password(i)), i % 5 == 0 ? 2 : 1) << i;
}

TEST(PasswordOccurrences, ACountFilledElsewhereUnderTheSameKeyReadsTheSame) {
    PasswordOccurrences counts;
    PasswordOccurrences filled = counts.emptyAlike();
    filled.add(QStringLiteral("shared-pass"));
    filled.add(QStringLiteral("shared-pass"));
    EXPECT_EQ(counts.count(QStringLiteral("shared-pass")), 0);
    counts = std::move(filled);
    EXPECT_EQ(counts.count(QStringLiteral("shared-pass")), 2);
}

}  // namespace
}  // namespace kelvaro
