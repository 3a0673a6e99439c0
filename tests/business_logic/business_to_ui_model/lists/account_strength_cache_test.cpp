#include "business_logic/business_to_ui_model/lists/account_strength_cache.h"
#include "support/recording_error_reporter.h"
#include "zxcvbn/zxcvbn.h"

#include <QCoreApplication>

#include <functional>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Each account's password is its own name, which the estimator knows as a word of the user's
// (weak), or a text that nothing knows (strong): an estimate that saw another account's
// words, or the words a screen gave meanwhile, would say otherwise.
TEST(AccountStrengthCache, WorkersEachWeighWithTheirOwnAccountsWords) {
    std::vector<std::shared_ptr<const InternetAccountState>> accounts;
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("Quorvantide%1").arg(i * 7919);
        accounts.push_back(InternetAccountState::make(
            {.id = QString::number(i),
             .name = name,
             .urls = {QStringLiteral("https://site%1.example/").arg(i)},
             .password = i % 2 ? name : QStringLiteral("Quorvantide%1").arg(i * 7919 + 1)}));
    }
    std::vector<EntropicStrength> expected;
    for (const auto& account : accounts)
        expected.push_back(estimateEntropicStrength({account->password, account->urls, account->login, account->name}));
    ASSERT_EQ(expected[1], EntropicStrength::weak);
    ASSERT_NE(expected[0], EntropicStrength::weak);

    AccountStrengthCache cache(std::make_shared<RecordingErrorReporter>());
    for (const auto& account : accounts) EXPECT_FALSE(cache.strengthOf(account, 0).has_value());
    cache.weighQueued();
    // The UI thread keeps estimating with words of its own while the workers run.
    const zxcvbn::Zxcvbn estimator;
    while (cache.weighing() > 0) {
        for (int i = 0; i < 10; ++i) (void)estimator.evaluate(QStringLiteral("Quorvantide0"), {QStringLiteral("x")});
        QCoreApplication::processEvents();
    }
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        const auto strength = cache.strengthOf(accounts[i], 0);
        ASSERT_TRUE(strength.has_value()) << i;
        EXPECT_EQ(strength->entropicStrength, expected[i]) << i;
    }
}

// A level a pass asks for is kept for the next pass, and held once; one a pass did not ask for
// is kept through that pass only, then forgotten, and weighed again when asked.
TEST(AccountStrengthCache, KeepsTheLevelsEachPassAsksFor) {
    int weighed = 0;
    AccountStrengthCache cache(
        std::make_shared<RecordingErrorReporter>(),
        [&weighed](const AccountPasswordFields&) {
            ++weighed;
            return EntropicStrength::strong;
        },
        [](std::function<AccountStrengthCache::BatchResults()> work,
           std::function<void(AccountStrengthCache::BatchResults)> done) { done(work()); });
    const auto a = InternetAccountState::make({.id = QStringLiteral("a"), .password = QStringLiteral("pa")});
    const auto b = InternetAccountState::make({.id = QStringLiteral("b"), .password = QStringLiteral("pb")});
    const auto ask = [&](const auto& account) { return cache.levelOf(cache.keyOf(*account), account); };

    cache.startPass(2);
    EXPECT_FALSE(ask(a).has_value());
    EXPECT_FALSE(ask(b).has_value());
    cache.weighQueued();
    ASSERT_EQ(weighed, 2);

    struct Pass {
        bool asksA, asksB;
        bool aKnown;       // a's level found when asked, without weighing
        std::size_t held;  // levels held once the pass asked
        int weighedSoFar;
    };
    const Pass passes[] = {
        {true, false, true, 2, 2},    // b not asked: kept through this pass
        {true, false, true, 1, 2},    // b forgotten
        {true, true, true, 2, 3},     // b weighed again
        {false, false, false, 2, 3},  // neither asked: both kept through this pass
        {true, true, false, 2, 5},    // both forgotten, weighed again
    };
    using Level = std::optional<std::optional<EntropicStrength>>;
    for (std::size_t i = 0; i < std::size(passes); ++i) {
        const Pass& pass = passes[i];
        cache.startPass(2);
        if (pass.asksA) EXPECT_EQ(ask(a), pass.aKnown ? Level(EntropicStrength::strong) : Level()) << i;
        if (pass.asksB) (void)ask(b);
        cache.weighQueued();
        EXPECT_EQ(cache.size(), pass.held) << i;
        EXPECT_EQ(weighed, pass.weighedSoFar) << i;
    }
}

}  // namespace
}  // namespace kelvaro::testing
