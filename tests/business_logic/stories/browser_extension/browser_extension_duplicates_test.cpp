// An extension offers to save the account of the page the user signs in to, and may offer it at
// every sign-in: the account it would create is judged against the vault's accounts on the
// address as it is read, in a pro vault as in a personal one.
#include "../pro_vault/pro_network.h"
#include "../pro_vault/pro_vault_test_support.h"

#include "business_logic/business_to_ui_model/lists/account_strength_cache.h"
#include "business_logic/stories/browser_extension/browser_extension_request_handler.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/json_io.h"

namespace kelvaro::testing {
namespace {

QCoro::Task<void> nothing() {
    co_return;
}

TEST(BrowserExtensionDuplicatesTest, TheSameAddressTypedAnotherWayCreatesNoSecondAccountInEitherVault) {
    ProNetwork net;
    ProDevice pc(net, QStringLiteral("alice-pc"));
    const auto pro = pc.setUpNewUser(kAlice);
    const auto perso = pc.device.createVault(QStringLiteral("Perso"));
    BrowserUIEvents ports{[](std::int64_t) -> QCoro::Task<bool> { co_return true; },
                          [](std::int64_t) { return nothing(); }, [](QString) { return nothing(); }};
    auto strengths = std::make_shared<AccountStrengthCache>(
        pc.device.env->reporter, AccountStrengthCache::EntropicFunction{},
        [](std::function<AccountStrengthCache::BatchResults()> work,
           std::function<void(AccountStrengthCache::BatchResults)> done) { done(work()); });
    auto handler = BrowserExtensionRequestHandler::create(pc.device.env, ports, strengths);

    // The addresses of the accounts the vault holds, in order.
    const auto addressesOf = [&](bool isPro) {
        QStringList all;
        const auto& accounts =
            isPro ? pro->unlockedState()->internetAccounts : perso->unlockedState()->internetAccounts;
        for (const auto& account : accounts) all << account->urls;
        return all.join(QStringLiteral(" ")).toStdString();
    };
    const struct {
        const char* name;
        bool isPro;
        std::int64_t vaultId;
    } vaults[] = {{"pro vault", true, pro->publicDescription().index},
                  {"personal vault", false, perso->publicDescription().index}};
    for (const auto& vault : vaults) {
        SCOPED_TRACE(vault.name);
        const auto create = [&](const char* url) {
            const boost::json::object request{{"request", "createAccountInVault"},
                                              {"vaultId", vault.vaultId},
                                              {"url", url},
                                              {"login", "me@mail.test"},
                                              {"password", "Shop-pw-1"}};
            return runTask(handler->handleBrowserExtensionMessages(request));
        };
        const boost::json::object success{{"success", true}};
        // The first sign-in saves the account under the address's origin; each later one, the
        // address written as the page or the user gave it, finds it.
        for (const char* url : {"https://shop.example/cart", "shop.example/cart", "  https://shop.example/login ",
                                "SHOP.example", "https://shop.example:443/"}) {
            SCOPED_TRACE(url);
            EXPECT_EQ(create(url), success);
            EXPECT_EQ(addressesOf(vault.isPro), "https://shop.example");
        }
        // Another port is another origin: saved as a second account.
        EXPECT_EQ(create("shop.example:8443/cart"), success);
        EXPECT_EQ(addressesOf(vault.isPro), "https://shop.example https://shop.example:8443");
    }
    EXPECT_TRUE(pc.device.reporter->reports.empty());
}

}  // namespace
}  // namespace kelvaro::testing
