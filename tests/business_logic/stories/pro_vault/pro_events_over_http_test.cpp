// Two devices of one pro user create, edit, move across a shared folder and delete elements
// through the development server program over loopback HTTP, and converge.
#include "pro_dev_server_enrolment.h"
#include "pro_shared_vault_test_support.h"

#include "../../platform_and_web_services/perso_api/loopback_http_companion.h"

#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"

namespace kelvaro::testing {
namespace {

// "name login password" of every account, with "shared" for those of a shared folder.
QStringList accountsOf(const ProVaultOrchestrator& vault) {
    QStringList lines;
    for (const auto& account : vault.unlockedState()->internetAccounts)
        lines << (ElementIDX::isShared(account->id) ? "shared " : "own ") + account->name + " " + account->login + " " +
                     account->password;
    lines.sort();
    return lines;
}

QString idOf(const ProVaultOrchestrator& vault, const QString& name) {
    for (const auto& account : vault.unlockedState()->internetAccounts)
        if (account->name == name) return account->id;
    return {};
}

TEST(ProEventsOverHttp, TwoDevicesEditMoveAcrossASharedFolderAndDeleteThenConverge) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    ProNetwork net;
    net.network.persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
    LoopbackHttpCompanion companion;  // replaces the in-memory transport for this test
    ASSERT_EQ(server.postHook("pro/set-device-access-mode", R"({"mode":"adminApproval"})"), 204);
    ProDevice laptop(net, QStringLiteral("laptop"));
    ProDevice desktop(net, QStringLiteral("desktop"));
    auto laptopVault = enrolOverHttp(laptop, server);
    ASSERT_TRUE(laptopVault->isUnlocked());
    const std::int64_t team = runTask(laptopVault->sharing().createSharedFolder(QStringLiteral("Team")));
    const QString teamRoot = stateID(team, "0_0");

    runTask(laptopVault->elements().createInternetAccount("Mail", "me", "mail-pw", std::nullopt, {"https://mail.test"},
                                                          std::nullopt, "0_0"));
    runTask(laptopVault->elements().createInternetAccount("Wiki", "me", "wiki-pw", std::nullopt, {}, std::nullopt,
                                                          teamRoot));
    runTask(
        laptopVault->elements().createInternetAccount("Old", "me", "old-pw", std::nullopt, {}, std::nullopt, "0_0"));
    runTask(laptopVault->elements().editInternetAccountPassword(idOf(*laptopVault, "Mail"), "mail-pw-2"));
    // Moved with its edit still queued: the copy in the shared folder carries it.
    runTask(laptopVault->elements().moveInternetAccount(idOf(*laptopVault, "Mail"), teamRoot, true));

    auto desktopVault = enrolOverHttp(desktop, server);
    ASSERT_TRUE(desktopVault->isUnlocked());
    const QStringList afterLaptop{"own Old me old-pw", "shared Mail me mail-pw-2", "shared Wiki me wiki-pw"};
    EXPECT_EQ(accountsOf(*laptopVault), afterLaptop);
    EXPECT_EQ(accountsOf(*desktopVault), afterLaptop);

    // The desktop edits in the shared folder, moves an account out of it and deletes another.
    runTask(desktopVault->elements().editInternetAccountLogin(idOf(*desktopVault, "Wiki"), "team", true));
    runTask(desktopVault->elements().moveInternetAccount(idOf(*desktopVault, "Mail"), "0_0", true));
    runTask(desktopVault->elements().deleteInternetAccount(idOf(*desktopVault, "Old"), true));

    runTask(laptopVault->synchro().launchFullSynchro());
    const QStringList converged{"own Mail me mail-pw-2", "shared Wiki team wiki-pw"};
    EXPECT_EQ(accountsOf(*desktopVault), converged);
    EXPECT_EQ(accountsOf(*laptopVault), converged);
    EXPECT_TRUE(laptopVault->pendingEvents().empty());
    EXPECT_TRUE(desktopVault->pendingEvents().empty());
}

}  // namespace
}  // namespace kelvaro::testing
