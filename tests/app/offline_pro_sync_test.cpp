// A pro vault edited while the device is offline: the change waits on the device and reaches
// the company's server once the network is back, with nothing for the user to do.
#include "app/pro_vault_pages.h"

#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

TEST(OfflineProSync, AnEditMadeOfflineReachesTheCompanyWhenTheNetworkReturns) {
    ProgramWorld world;
    auto company = addCompany(world);
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    p.networkState->send({ConnectivityResult::wifi});

    std::int64_t index = -1;
    setUpProVault(p, *company, index);
    ASSERT_FALSE(HasFatalFailure());
    const auto vault = proVaultOrchestrator(p.environment(), index);
    ASSERT_TRUE(vault && vault->isUnlocked());
    const auto uploads = [&] { return company->requestCount(QStringLiteral("update-vault-data")); };

    // The network goes; the account is made on the device and waits there.
    p.networkState->send({ConnectivityResult::none});
    world.network.transport.dropConnection(RequestTarget::under(QUrl(kCompanyUrl)), 1 << 20);
    addAccount(p, QStringLiteral("Intranet"), QStringLiteral("https://intranet.company.test"), kCompanyUser,
               QStringLiteral("intranet-Secret-93"));
    ASSERT_FALSE(HasFatalFailure());
    p.passTime();
    ASSERT_FALSE(vault->pendingEvents().empty());
    const int before = uploads();

    // It comes back: the change is sent without a user action.
    world.network.transport.clearFaults();
    p.networkState->send({ConnectivityResult::ethernet});
    EXPECT_TRUE(spinUntil([&] {
        p.passTime();
        return vault->pendingEvents().empty();
    }));
    EXPECT_EQ(uploads(), before + 1);
}

}  // namespace
}  // namespace kelvaro::testing
