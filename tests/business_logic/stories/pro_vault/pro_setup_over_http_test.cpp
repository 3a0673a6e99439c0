// A device set up with the administrator's approval, then its master password reset with the
// administrator's approval, through the development server program over loopback HTTP.
#include "pro_setup_test_support.h"

#include "../../platform_and_web_services/perso_api/dev_server_process.h"
#include "../../platform_and_web_services/perso_api/loopback_http_companion.h"
#include "../engine_test_support.h"

#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "business_logic/stories/pro_vault/setup/pro_server_discovery.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace kelvaro::testing {
namespace {

// One device runs through its whole life against a server program of its own: the company address
// is looked up, a request for access waits for approval, the vault is opened for the first time,
// then locked and given a new password by a reset. The hooks posted to the server play the
// administrator, so each comes just before the step that depends on it. The vault index returned
// when the email is submitted ties the later calls to the same vault.
TEST(ProSetupOverHttp, AdminApprovedSetUpAndResetThroughTheDevelopmentServer) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    ProNetwork net;
    net.network.persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
    LoopbackHttpCompanion companion;  // replaces the in-memory transport for this test
    ProDevice laptop(net, QStringLiteral("laptop"));
    auto env = laptop.device.env;
    env->deviceMetadata = scriptedMetadata(env->reporter, QStringLiteral("laptop"));

    // Stays empty unless onSuccess runs, so the assertion below also fails when the lookup ends in
    // another way, and found can be dereferenced afterwards.
    std::optional<QString> found;
    CreateProVaultCallbacks callbacks;
    callbacks.onSuccess = [&](ProVaultConfig, QString url) { found = url; };
    runTask(storyCreateProVaultWithUrl(env, {}, server.proUrl(), callbacks));
    ASSERT_EQ(found, server.proUrl());

    // Must precede the submission: this mode is what makes the answer pending instead of
    // authorized.
    ASSERT_EQ(server.postHook("pro/set-device-access-mode", R"({"mode":"adminApproval"})"), 204);
    const auto submitted = runTask(ProVaultSetup::submitEmail(env, ProVaultConfig{QStringLiteral("Dev Company"), false},
                                                              server.companyUser(), *found));
    EXPECT_EQ(submitted.access, DeviceAccessRequestResult::pending);
    auto vault = laptop.vault(submitted.vaultIndex);
    const QString approve = QStringLiteral(R"({"deviceId":"%1"})").arg(vault->publicDescription().deviceId);
    ASSERT_EQ(server.postHook("pro/authorise-device", approve.toUtf8()), 204);
    runTask(ProVaultSetup::validateEmail(env, submitted.vaultIndex, QStringLiteral("approved")));
    EXPECT_TRUE(runTask(ProVaultSetup::firstUnlock(vault, kMasterPassword)).empty());
    ASSERT_TRUE(vault->isUnlocked());

    // The reset, approved by the administrator; the token arrives by "mail".
    ASSERT_EQ(server.postHook("pro/set-reset-needs-admin", R"({"needsAdmin":true})"), 204);
    // The new password is set further down from a locked vault, so the session opened above has to
    // end first.
    runTask(vault->lock());
    EXPECT_EQ(runTask(vault->password().requestPasswordReset()), PasswordResetRequestStatus::pendingAdminCheck);
    const QString grant = QStringLiteral(R"({"email":"%1"})").arg(server.companyUser());
    ASSERT_EQ(server.postHook("pro/grant-password-reset", grant.toUtf8()), 204);
    const auto mail = server.awaitLine(QRegularExpression(R"(^mail to \S+: password reset token: (\S+)$)"));
    ASSERT_TRUE(mail.has_value());
    // The first capture group of the pattern is the token alone, without the address or the
    // wording around it.
    runTask(vault->password().verifyResetToken(mail->captured(1)));
    const QString fresh = QStringLiteral("fresh password over http");
    runTask(vault->password().updateMasterPasswordFromLockedVault(fresh));
    EXPECT_TRUE(vault->isUnlocked());

    // The vault is open at this point; the helper locks it again, so both passwords are tried by a
    // new unlock and not against what is in memory.
    expectOpensOnlyWith(vault, kMasterPassword, fresh);
}

}  // namespace
}  // namespace kelvaro::testing
