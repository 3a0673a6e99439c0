/*
 * Exercises text comparison, digit filtering, legal document addresses, link opening, window
 * focusing and the platform flags, each with small literal inputs. Where a helper needs the
 * platform, the test passes a fake that appends to a list, bumps a counter or answers with a
 * constant. The helper's coroutine is run to its end by runTask, and the test reads what the fake
 * recorded only afterwards.
 */
#include "business_logic/services/helpers/legal_documents.h"
#include "business_logic/services/helpers/platform_flags.h"
#include "business_logic/services/helpers/string_compare.h"
#include "business_logic/services/helpers/string_extension.h"
#include "business_logic/services/helpers/url_launcher.h"
#include "business_logic/services/helpers/window_control.h"

#include "foundation/json_io.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

TEST(StringHelpersTest, Comparisons) {
    EXPECT_TRUE(sameLists({}, {}));
    EXPECT_TRUE(sameLists({"a", "b"}, {"a", "b"}));
    // The comparison goes position by position, so the same items in another order are a different
    // list, and so is a list that repeats an item.
    EXPECT_FALSE(sameLists({"a", "b"}, {"b", "a"}));
    EXPECT_FALSE(sameLists({"a"}, {"a", "a"}));

    const struct {
        const char* a;
        // A missing value counts as empty: "" matches both nullopt and "", while "x" matches
        // neither.
        std::optional<QString> b;
        bool expected;
    } cases[] = {
        {"", std::nullopt, true}, {"x", std::nullopt, false}, {"x", QString("x"), true},
        {"", QString(""), true},  {"x", QString("y"), false}, {"", QString("y"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(areEqualOrBothEmptyOrNull(c.a, c.b), c.expected)
            << c.a << " / " << c.b.value_or("<none>").toStdString();
}

TEST(StringHelpersTest, DigitsAndEmailValue) {
    EXPECT_EQ(removeNonNumericCharacters("4111 1111-1111/1111").toStdString(), "4111111111111111");
    // A filter built on QChar::isDigit would keep the three Arabic-Indic digits, which Unicode
    // also classes as decimal digits.
    EXPECT_EQ(removeNonNumericCharacters(QString::fromUtf8("١٢٣ abc 7")).toStdString(), "7");  // ASCII digits only
    EXPECT_EQ(removeNonNumericCharacters("").toStdString(), "");
    EXPECT_EQ(json::write(generateEmailValue("ann@example.com")), R"({"address":"ann@example.com"})");
}

TEST(LegalDocumentsTest, Urls) {
    // The language is a path segment of its own, ahead of the dated file name.
    EXPECT_EQ(getTermsOfServiceUrl("fr").toStdString(),
              std::string(kLegalDocumentsHost) + "/terms-of-service/fr/20210621.pdf");
    EXPECT_EQ(getPrivacyPolicyUrl("en").toStdString(),
              std::string(kLegalDocumentsHost) + "/privacy-policy/en/2023-07-24.pdf");
    EXPECT_TRUE(QUrl(getTermsOfServiceUrl("en")).scheme() == "https");
}

class FakeUrlLauncher final : public UrlLauncher {
public:
    QCoro::Task<void> openUrl(QUrl url) override {
        // The fully encoded form keeps the percent escapes, so the test can see how each query
        // value was escaped.
        opened.append(url.toString(QUrl::FullyEncoded));
        co_return;
    }
    QStringList opened;
};

TEST(UrlLauncherTest, OpensTheLenientlyReadUrlWithItsQuery) {
    FakeUrlLauncher launcher;
    // No parameters are passed here, so the address keeps its own query and fragment; it only
    // loses the outer spaces and gains https.
    testing::runTask(serviceOpenUrl(launcher, " example.com/help?old=1#top "));
    // Given parameters replace the old query, so "old=1" disappears. The "&" and "=" inside values
    // become %26 and %3D, otherwise they would split the pairs.
    testing::runTask(serviceOpenUrl(launcher, "https://example.com/support?old=1",
                                    QueryParameters{{"subject", "Mot de passe & clé"}, {"a", "1=2"}}));
    // An empty parameter list must not leave a bare "?" at the end.
    testing::runTask(serviceOpenUrl(launcher, "https://example.com/x", QueryParameters{}));
    EXPECT_EQ(launcher.opened.join(' ').toStdString(),
              "https://example.com/help?old=1#top "
              "https://example.com/support?subject=Mot%20de%20passe%20%26%20cl%C3%A9&a=1%3D2 "
              "https://example.com/x");
}

class FakeWindow final : public WindowControl {
public:
    QCoro::Task<void> show() override {
        calls.append("show");
        co_return;
    }
    QCoro::Task<void> focus() override {
        calls.append("focus");
        co_return;
    }
    QStringList calls;
};

TEST(WindowControlTest, FocusShowsThenFocuses) {
    auto window = std::make_shared<FakeWindow>();
    testing::runTask(focusAppWindow(window));
    EXPECT_EQ(window->calls, (QStringList{"show", "focus"}));
}

class FakePlatform final : public PlatformQueries {
public:
    QCoro::Task<bool> isIOS16OrLess() override { co_return true; }
    QCoro::Task<bool> isChromeOS() override {
        ++chromeQueries;
        co_return false;
    }
    int chromeQueries = 0;
};

// runTask never returns when the task fails, so the failure is caught inside.
QCoro::Task<bool> failsAsAlreadySet(QCoro::Task<void> task) {
    bool failed = false;
    try {
        // The task's exception surfaces at this await. Only PlatformFlagAlreadySet is turned into
        // a result.
        co_await std::move(task);
    } catch (const PlatformFlagAlreadySet&) {
        failed = true;
    }
    co_return failed;
}

TEST(PlatformFlagsTest, TheIOSFlagIsSetOnce) {
    auto platform = std::make_shared<FakePlatform>();
    PlatformFlags flags;
    EXPECT_FALSE(flags.isIOS16OrLess());
    // The plain getter gives false for an unset flag too, so this second getter is what tells "not
    // set yet" from a real false.
    EXPECT_FALSE(flags.isIOS16OrLessKnown());
    testing::runTask(checkIOS16OrLess(platform, flags));
    EXPECT_TRUE(flags.isIOS16OrLess());
    // The same flags object is passed again: the second store throws even though the platform
    // gives the same answer.
    EXPECT_TRUE(testing::runTask(failsAsAlreadySet(checkIOS16OrLess(platform, flags))));
    testing::runTask(fetchIsChromeOS(platform));
    EXPECT_EQ(platform->chromeQueries, 1);
}

}  // namespace
}  // namespace kelvaro
