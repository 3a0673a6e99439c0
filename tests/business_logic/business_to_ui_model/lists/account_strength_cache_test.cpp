#include "business_logic/business_to_ui_model/lists/account_strength_cache.h"
#include "support/recording_error_reporter.h"
#include "zxcvbn/zxcvbn.h"

#include <QCoreApplication>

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

}  // namespace
}  // namespace kelvaro::testing
