// The master password of a pro vault end to end on the fake: a change that races another
// device's upload, the per-device backups, and the administrator-approved reset that opens
// the vault on both devices with the new password and never again with the old one.
#include "pro_setup_test_support.h"

#include "../engine_test_support.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/pro_vault/password_reset_stories.h"

namespace kelvaro::testing {
namespace {

const QString kProNewPassword = QStringLiteral("new staple battery horse");

class ProMasterPasswordTest : public ::testing::Test {
protected:
    ProNetwork net;
    ProDevice laptop{net, QStringLiteral("laptop")};
    ProDevice desktop{net, QStringLiteral("desktop")};
    std::shared_ptr<ProVaultOrchestrator> a;
    std::shared_ptr<ProVaultOrchestrator> b;

    void SetUp() override {
        a = laptop.setUpNewUser(kAlice);
        b = desktop.enrol(kAlice);
        desktop.unlockOnline(b);  // registers the desktop's backup
    }

    std::vector<QString> backupKeyDevices() {
        std::vector<QString> ids;
        const auto held = serverContent(*net.server, kAlice, kMasterPassword);
        if (held)
            for (const auto& entry : held->devicePasswordBackupPublicKeyList) ids.push_back(entry.deviceId);
        return ids;
    }
};

// The password a device's backup on the server opens to, with that device's own key.
QString backupPassword(ProDevice& device, std::int64_t index) {
    const auto sealed = device.net.server->passwordBackupOf(kAlice, device.deviceId);
    const auto pair = runTask(device.services()->passwordBackupKeyPairs->get(index));
    if (!sealed || !pair) return {};
    return KelvaroCryptographyV2::decryptWithPrivateKey(*sealed, *pair);
}

TEST_F(ProMasterPasswordTest, AChangeRacingAnotherUploadReloadsOnceAndKeepsBothChanges) {
    // The desktop uploads an account after the laptop loaded the vault.
    const QString id = b->mutableRawContent().nextElementID();
    b->queueEvent(accountCreation(id, QStringLiteral("pw-b")));
    runTask(b->synchro().launchProVaultSynchroThenRefreshState());
    const int uploads = net.server->requestCount(QStringLiteral("update-vault-data"));

    runTask(a->password().updateMasterPassword(kProNewPassword));
    // The outdated attempt, the reload's own attempt, the upload under the new password.
    EXPECT_EQ(net.server->requestCount(QStringLiteral("update-vault-data")), uploads + 3);
    EXPECT_FALSE(serverContent(*net.server, kAlice, kMasterPassword).has_value());
    const auto held = serverContent(*net.server, kAlice, kProNewPassword);
    ASSERT_TRUE(held.has_value());
    ASSERT_EQ(held->internetAccountList.size(), 1u);
    EXPECT_EQ(held->internetAccountList[0].id, id);
    EXPECT_TRUE(a->checkPassword(kProNewPassword));
    // Every device's backup is resealed with the new password.
    EXPECT_EQ(backupPassword(laptop, a->publicDescription().index), kProNewPassword);
    EXPECT_EQ(backupPassword(desktop, b->publicDescription().index), kProNewPassword);

    // The other device needs the new password from now on.
    expectOpensOnlyWith(b, kMasterPassword, kProNewPassword);
}

TEST_F(ProMasterPasswordTest, TheChangeKeepsTheOfflineCopyAndTheBiometricCopyInStep) {
    laptop.device.biometry->copies[a->publicDescription().index] = kMasterPassword;
    runTask(a->password().updateMasterPassword(kProNewPassword));
    EXPECT_EQ(laptop.device.biometry->copies.at(a->publicDescription().index), kProNewPassword);
    EXPECT_TRUE(desktop.device.biometry->copies.empty());
    runTask(a->lock());
    auto cache = runTask(laptop.services()->offlineCache->readOfflineCache(a->publicDescription().index));
    ASSERT_TRUE(cache.has_value());
    a->password().setMasterPassword(kProNewPassword);
    runTask(a->synchro().initVaultDataOffline(std::move(*cache)));
    EXPECT_TRUE(a->isUnlocked());
}

TEST_F(ProMasterPasswordTest, ABackupKeyThatAMergeDroppedIsPutBackAndTheKeysAreCheckedAtUnlock) {
    EXPECT_EQ(backupKeyDevices(), (std::vector<QString>{QStringLiteral("laptop"), QStringLiteral("desktop")}));
    // The laptop's content predates the desktop's key; its new key goes up through a merge
    // that adopts the desktop's copy and would lose the key if it were not put back.
    EXPECT_TRUE(runTask(a->password().hasMismatchedPublicPasswordBackupKey()) == false);
    runTask(a->password().registerPasswordBackupForCurrentDevice());
    EXPECT_EQ(backupKeyDevices(), (std::vector<QString>{QStringLiteral("desktop"), QStringLiteral("laptop")}));
    EXPECT_FALSE(runTask(a->password().hasMismatchedPublicPasswordBackupKey()));
    EXPECT_EQ(backupPassword(laptop, a->publicDescription().index), kMasterPassword);

    // Mismatches: the desktop's stored key differs from the listed one, or is missing.
    runTask(desktop.services()->passwordBackupKeyPairs->set(b->publicDescription().index,
                                                            KelvaroCryptographyV2::generateEncryptionKeyPair()));
    EXPECT_TRUE(runTask(b->password().hasMismatchedPublicPasswordBackupKey()));
    b->mutableRawContent().devicePasswordBackupPublicKeyList.clear();
    EXPECT_TRUE(runTask(b->password().hasMismatchedPublicPasswordBackupKey()));
}

TEST_F(ProMasterPasswordTest, TheFullResetOpensTheVaultWithTheNewPasswordOnBothDevices) {
    net.server->settings.passwordResetNeedsAdmin = true;
    runTask(a->lock());
    runTask(b->lock());
    EXPECT_EQ(runTask(a->password().requestPasswordReset()), PasswordResetRequestStatus::pendingAdminCheck);
    EXPECT_EQ(failureClass(a->password().verifyResetToken(QStringLiteral("guess"))),
              "PasswordResetRequestNotYetAuthorizedException");

    net.server->grantPasswordReset(kAlice);
    const auto token = net.server->resetTokenOf(kAlice);
    ASSERT_TRUE(token.has_value());
    EXPECT_EQ(failureClass(a->password().verifyResetToken(QStringLiteral("wrong"))),
              "PasswordResetRequestBadTokenException");
    runTask(a->password().verifyResetToken(*token));
    EXPECT_FALSE(a->isUnlocked());
    EXPECT_TRUE(runTask(a->password().updateMasterPasswordFromLockedVault(kProNewPassword)).empty());
    EXPECT_TRUE(a->isUnlocked());
    EXPECT_TRUE(a->checkPassword(kProNewPassword));

    // Both devices open with the new password, neither with the old one.
    for (const auto& vault : {a, b}) expectOpensOnlyWith(vault, kMasterPassword, kProNewPassword);
    EXPECT_EQ(backupPassword(desktop, b->publicDescription().index), kProNewPassword);
    // The token was used up.
    EXPECT_FALSE(failureClass(a->password().verifyResetToken(*token)).empty());
}

TEST_F(ProMasterPasswordTest, AResetWithoutTheDeviceKeyFailsAndTheHeldPasswordCanBeDropped) {
    runTask(a->lock());
    EXPECT_EQ(runTask(a->password().requestPasswordReset()), PasswordResetRequestStatus::mailSent);
    const auto token = net.server->resetTokenOf(kAlice);
    ASSERT_TRUE(token.has_value());
    runTask(a->password().verifyResetToken(*token));
    EXPECT_TRUE(a->proApi()->hasMasterPassword());
    a->password().clearHeldPassword();
    EXPECT_FALSE(a->proApi()->hasMasterPassword());

    // The desktop lost its backup key pair: its backup cannot be opened.
    runTask(b->lock());
    EXPECT_EQ(runTask(b->password().requestPasswordReset()), PasswordResetRequestStatus::mailSent);
    desktop.device.env->files->deleteAllFilesStartingWith(vaultFileStem(b->publicDescription().index) +
                                                          QStringLiteral(".devicePasswordBackupKeyPair"));
    EXPECT_EQ(failureClass(b->password().verifyResetToken(*net.server->resetTokenOf(kAlice))),
              "CannotDecryptBackupData");
    EXPECT_FALSE(b->proApi()->hasMasterPassword());
}

QCoro::Task<std::optional<QString>> give(std::optional<QString> password) {
    co_return password;
}

TEST_F(ProMasterPasswordTest, TheResetStoriesEndInTheRightCallbackEvenWhenTheBackupFails) {
    runTask(a->lock());
    std::vector<std::string> calls;
    // The reports already made when an error callback runs: the screen hears of a failure first.
    const auto& reports = laptop.device.reporter->reports;
    std::vector<std::size_t> reportsAtError;
    RequestMasterPasswordResetCallbacks request{[&](StoryFailure) {
                                                    calls.push_back("error");
                                                    reportsAtError.push_back(reports.size());
                                                },
                                                [&] { calls.push_back("mail"); }, [&] { calls.push_back("admin"); }};
    runTask(storyRequestMasterPasswordReset(laptop.device.env, a->publicDescription().index, request));
    EXPECT_EQ(calls, std::vector<std::string>{"mail"});
    const auto token = net.server->resetTokenOf(kAlice);
    ASSERT_TRUE(token.has_value());

    // The user gives up after a valid code: the vault stays locked, no password is kept.
    calls.clear();
    const auto callbacks = [&](std::optional<QString> password) {
        return VerifyMasterPasswordResetCodeCallbacks{[&](StoryFailure) {
                                                          calls.push_back("error");
                                                          reportsAtError.push_back(reports.size());
                                                      },
                                                      [&] { calls.push_back("success"); },
                                                      [password] { return give(password); },
                                                      [&] { calls.push_back("final"); }};
    };
    runTask(storyVerifyMasterPasswordResetCode(laptop.device.env, *token, a->publicDescription().index,
                                               callbacks(std::nullopt)));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(a->isUnlocked());
    EXPECT_FALSE(a->proApi()->hasMasterPassword());

    // Again, and the backups cannot be stored: the reset stands and the failure is reported.
    runTask(storyRequestMasterPasswordReset(laptop.device.env, a->publicDescription().index, request));
    net.network.transport.forceStatus("backup-password", 403);
    runTask(storyVerifyMasterPasswordResetCode(laptop.device.env, *net.server->resetTokenOf(kAlice),
                                               a->publicDescription().index, callbacks(kProNewPassword)));
    EXPECT_EQ(calls, (std::vector<std::string>{"mail", "success", "final"}));
    EXPECT_TRUE(a->isUnlocked());
    EXPECT_TRUE(serverContent(*net.server, kAlice, kProNewPassword).has_value());
    const auto current = laptop.device.env->roots->currentVault.value();
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(*current, (CurrentVault{a->publicDescription().index, true}));
    bool reported = false;
    for (const auto& report : laptop.device.reporter->reports)
        reported |= report.storyName == QLatin1String("storyVerifyMasterPasswordResetCode");
    EXPECT_TRUE(reported);

    // A wrong code: the error callback, and no password kept.
    calls.clear();
    runTask(a->lock());
    runTask(storyVerifyMasterPasswordResetCode(laptop.device.env, QStringLiteral("wrong"), a->publicDescription().index,
                                               callbacks(kProNewPassword)));
    EXPECT_EQ(calls, std::vector<std::string>{"error"});
    EXPECT_FALSE(a->proApi()->hasMasterPassword());
    ASSERT_EQ(reportsAtError.size(), 1u);
    ASSERT_EQ(reports.size(), reportsAtError.back() + 1);
    EXPECT_EQ(reports.back().storyName, "storyVerifyMasterPasswordResetCode");

    // The request refused by the server: the same order.
    calls.clear();
    net.network.transport.forceStatus("request-password-reset", 404);
    runTask(storyRequestMasterPasswordReset(laptop.device.env, a->publicDescription().index, request));
    EXPECT_EQ(calls, std::vector<std::string>{"error"});
    ASSERT_EQ(reportsAtError.size(), 2u);
    ASSERT_EQ(reports.size(), reportsAtError.back() + 1);
    EXPECT_EQ(reports.back().storyName, "storyRequestMasterPasswordReset");
}

}  // namespace
}  // namespace kelvaro::testing
