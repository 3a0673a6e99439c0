// What an extension may do with an account of a pro shared folder, by the user's level in it:
// every level has the login, password, code and authenticated address filled in; a blind member
// neither copies the password nor changes the account, a reader copies it, an editor also changes
// the account. The levels are the ones the shared vault itself gives, whatever vault the screens
// show.
#include "../pro_vault/pro_shared_vault_test_support.h"

#include "business_logic/business_to_ui_model/lists/account_strength_cache.h"
#include "business_logic/stories/browser_extension/browser_extension_request_handler.h"
#include "foundation/json_io.h"

namespace kelvaro::testing {
namespace {

boost::json::object ask(BrowserExtensionRequestHandler& handler, boost::json::object request) {
    return runTask(handler.handleBrowserExtensionMessages(std::move(request)));
}

QCoro::Task<void> done() {
    co_return;
}

// The account item of the shared folder in the vault list content.
boost::json::object sharedAccountItem(BrowserExtensionRequestHandler& handler) {
    const auto content = ask(handler, {{"request", "getVaultListContent"}});
    for (const auto& folder : content.at("proVaults").as_array().at(0).at("children").as_array()) {
        if (folder.at("type") != "folder" || folder.at("isShared") != true) continue;
        return folder.at("children").as_array().at(0).as_object();
    }
    return {};
}

TEST(BrowserExtensionAccessTest, EachLevelGetsExactlyWhatItMaySeeAndChange) {
    ProNetwork net;
    ProDevice alicePc(net, QStringLiteral("alice-pc"));
    ProDevice bobPc(net, QStringLiteral("bob-pc"));
    auto a = alicePc.setUpNewUser(kAlice);
    auto b = bobPc.setUpNewUser(kBob);

    // Alice shares a folder holding an account with a one-time-password secret.
    const std::int64_t sv = runTask(a->sharing().createSharedFolder(QStringLiteral("Team")));
    const QString idInShared = QString::number(a->sharing().sharedVault(sv)->nextElementID());
    InternetAccountCreationEvent creation =
        std::get<InternetAccountCreationEvent>(accountCreation(idInShared, QStringLiteral("Team-pw-2026!x")).variant());
    creation.login = QStringLiteral("team@corp.test");
    creation.totp = TotpUrlDescriptor::fromSecret(QStringLiteral("JBSWY3DPEHPK3PXP"));
    a->sharing().sharedVault(sv)->pendingEvents().push_back(creation);
    synchroniseShared(*a, sv);
    runTask(a->sharing().inviteRecipientToSharedVault(sv, kBob));
    runTask(b->lock());
    ASSERT_TRUE(bobPc.unlockOnline(b).empty());
    const QString accountId = stateID(sv, idInShared);
    const std::int64_t bobId = recipientIdOf(*a, sv, kBob);

    int copies = 0;
    BrowserUIEvents ports{[](std::int64_t) -> QCoro::Task<bool> { co_return true; },
                          [](std::int64_t) { return done(); },
                          [&copies](QString) {
                              ++copies;
                              return done();
                          }};
    auto strengths = std::make_shared<AccountStrengthCache>(
        bobPc.device.env->reporter, AccountStrengthCache::EntropicFunction{},
        [](std::function<AccountStrengthCache::BatchResults()> work,
           std::function<void(AccountStrengthCache::BatchResults)> done) { done(work()); });
    auto handler = BrowserExtensionRequestHandler::create(bobPc.device.env, ports, strengths);
    const std::int64_t vaultId = b->publicDescription().index;
    const boost::json::object onAccount{{"vaultId", vaultId}, {"accountId", accountId.toStdString()}};
    const auto request = [&](const char* name, boost::json::object extra = {}) {
        boost::json::object r = onAccount;
        r["request"] = name;
        for (auto& [key, value] : extra) r[key] = value;
        return r;
    };
    const boost::json::object contractError{{"error", "contract_error"}};
    const boost::json::object success{{"success", true}};

    const struct {
        AccessLevel level;
        bool seesSecrets;
        bool changes;
    } levels[] = {{AccessLevel::BlindAccess, false, false},
                  {AccessLevel::ReaderAccess, true, false},
                  {AccessLevel::EditorAccess, true, true}};
    for (const auto& level : levels) {
        SCOPED_TRACE(toName(level.level).toStdString());
        if (level.level != AccessLevel::BlindAccess) {
            runTask(a->sharing().updateRecipientsRightsOnSharedVault({bobId}, sv, level.level));
            runTask(b->synchro().launchFullSynchro());
        }
        ASSERT_EQ(b->accessLevel(accountId), level.level);

        const auto content = ask(*handler, {{"request", "getVaultListContent"}});
        const auto& pro = content.at("proVaults").as_array().at(0).as_object();
        EXPECT_EQ(pro.at("id"), vaultId);
        EXPECT_EQ(json::toQString(pro.at("userEmail").as_string()), kBob);
        EXPECT_EQ(pro.at("isLocked"), false);
        EXPECT_EQ(json::toQString(pro.at("bankName").as_string()), b->publicDescription().config.bankName);

        const auto item = sharedAccountItem(*handler);
        EXPECT_EQ(item.at("canSeeSecrets"), level.seesSecrets);
        EXPECT_EQ(item.at("canUpdateSecrets"), level.changes);
        EXPECT_EQ(item.at("passwordShield") == "unknown", !level.changes);
        EXPECT_EQ(item.at("hasTotp"), true);

        const auto credentials = ask(*handler, request("getAccountCredentials"));
        ASSERT_TRUE(credentials.contains("password")) << json::writeQString(credentials).toStdString();
        EXPECT_EQ(credentials.at("password"), "Team-pw-2026!x");
        EXPECT_EQ(credentials.at("login"), "team@corp.test");
        EXPECT_TRUE(ask(*handler, request("getAccountTotp")).contains("totp"));
        const auto basic = ask(*handler, request("getHttpBasicAuthenticatedUrl", {{"url", "https://team.example"}}));
        ASSERT_TRUE(basic.contains("authenticatedUrl"));
        EXPECT_TRUE(json::toQString(basic.at("authenticatedUrl").as_string())
                        .startsWith(QStringLiteral("https://team%40corp.test:Team-pw-2026!x@team.example")));
        const int copiesBefore = copies;
        EXPECT_EQ(ask(*handler, request("copyPassword")) == contractError, !level.seesSecrets);
        EXPECT_EQ(copies, copiesBefore + (level.seesSecrets ? 1 : 0));

        const QString login = QStringLiteral("login-as-") + toName(level.level);
        const auto update = ask(*handler, request("updateAccountInVault", {{"newLogin", login.toStdString()}}));
        const auto addUrl = ask(*handler, request("addUrlToAccount", {{"url", "https://team.example/x"}}));
        EXPECT_EQ(update, level.changes ? success : contractError);
        EXPECT_EQ(addUrl, level.changes ? success : contractError);
        EXPECT_EQ(b->unlockedState() && std::any_of(b->unlockedState()->internetAccounts.begin(),
                                                    b->unlockedState()->internetAccounts.end(),
                                                    [&](const auto& account) { return account->login == login; }),
                  level.changes);
        // A new account lands in the root of the user's own vault, whatever the shared level.
        EXPECT_EQ(ask(*handler, {{"request", "createAccountInVault"},
                                 {"vaultId", vaultId},
                                 {"url", "https://own-" + toName(level.level).toLower().toStdString() + ".example"}}),
                  success);
    }
}

}  // namespace
}  // namespace kelvaro::testing
