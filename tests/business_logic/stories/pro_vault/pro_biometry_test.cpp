// The biometric copy of a pro vault's master password: what each outcome of the system's
// prompt gives an unlock attempt, and which outcomes switch biometry off for the vault.
#include "pro_vault_test_support.h"

#include "../engine_test_support.h"

namespace kelvaro::testing {
namespace {

// Builds the scripted answer of one system prompt. Leaving out the value gives an ok prompt that
// carries no password, a case that both tests treat as a failure in its own right.
BiometryGetResult answer(BiometryGetStatus status, std::optional<QString> value = std::nullopt) {
    BiometryGetResult result;
    result.status = status;
    result.itemValue = std::move(value);
    result.error = QStringLiteral("platform text");
    return result;
}

class ProBiometryTest : public ::testing::Test {
protected:
    ProNetwork net;
    ProDevice laptop{net, QStringLiteral("laptop")};
    std::shared_ptr<ProVaultOrchestrator> vault = laptop.setUpNewUser(kAlice);
    // Bound to the laptop's fake, so it has to be declared after the laptop: members are
    // initialised in order of declaration, and the vault above also needs both net and laptop.
    FakeBiometry& biometry = *laptop.device.biometry;
};

TEST_F(ProBiometryTest, EachPromptOutcomeGivesItsResult) {
    using S = BiometryGetStatus;
    struct Case {
        BiometryGetResult prompt;
        BiometryAuthResult expected;
        bool staysSetUp;
    };
    // The last case must be one that switches biometry off: the checks after the loop rely on the
    // state it leaves behind.
    const std::vector<Case> cases{
        {answer(S::ok, kMasterPassword), BiometryAuthSuccess{kMasterPassword}, true},
        {answer(S::ok), BiometryAuthFail{S::ok}, true},
        {answer(S::cancelledByUser), BiometryAuthCancelled{}, true},
        {answer(S::failedAuth), BiometryAuthFail{S::failedAuth}, true},
        {answer(S::lockout), BiometryAuthFail{S::lockout}, true},
        {answer(S::missingDevice), BiometryAuthFail{S::missingDevice}, true},
        {answer(S::notEnrolled), BiometryAuthFail{S::notEnrolled}, false},
        {answer(S::disabledByPolicy), BiometryAuthFail{S::disabledByPolicy}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toName(c.prompt.status));
        // Set up afresh in every round, because a case such as notEnrolled leaves biometry off and
        // the next attempt would then be cancelled without a prompt.
        runTask(vault->biometry().setupAuthenticationWithBiometrics());
        biometry.script.push_back(c.prompt);
        EXPECT_EQ(runTask(vault->biometry().proAuthenticateWithBiometry(QStringLiteral("Unlock"), QStringLiteral("Cancel"))),
                  c.expected);
        EXPECT_EQ(runTask(vault->biometry().isBiometrySetup()), c.staysSetUp);
    }
    // Switched off: the next attempt asks nothing.
    const int prompts = biometry.prompts;
    EXPECT_EQ(runTask(vault->biometry().proAuthenticateWithBiometry(QStringLiteral("Unlock"), QStringLiteral("Cancel"))),
              BiometryAuthResult{BiometryAuthCancelled{}});
    EXPECT_FALSE(runTask(vault->biometry().checkAuthorizationWithBiometry(QStringLiteral("Confirm"), QStringLiteral("Cancel"))));
    // The unchanged count shows that both the unlock and the confirmation returned before
    // prompting, which their results alone would not prove.
    EXPECT_EQ(biometry.prompts, prompts);

    // The attempt above ended without a prompt, so biometry is set up again to let the scripted
    // otherError be reached. This status comes out as an exception, not as a BiometryAuthResult.
    runTask(vault->biometry().setupAuthenticationWithBiometrics());
    biometry.script.push_back(answer(S::otherError));
    EXPECT_EQ(failureClass(vault->biometry().proAuthenticateWithBiometry(QStringLiteral("Unlock"), QStringLiteral("Cancel"))),
              "BiometricOtherException");
}

TEST_F(ProBiometryTest, AConfirmationNeedsAValueAndALockedVaultCannotBeSetUp) {
    runTask(vault->biometry().setupAuthenticationWithBiometrics());
    EXPECT_EQ(biometry.copies.at(vault->publicDescription().index), kMasterPassword);
    biometry.script.push_back(answer(BiometryGetStatus::ok));
    EXPECT_FALSE(runTask(vault->biometry().checkAuthorizationWithBiometry(QStringLiteral("Confirm"), QStringLiteral("Cancel"))));
    // The scripted answer without a value was used up by the line before, so this confirmation
    // gets the fake's unscripted answer and passes.
    EXPECT_TRUE(runTask(vault->biometry().checkAuthorizationWithBiometry(QStringLiteral("Confirm"), QStringLiteral("Cancel"))));

    // Switching off removes the stored copy, and the update that follows must not bring it back;
    // the empty map checks both.
    runTask(vault->biometry().setupAuthenticationWithoutBiometrics());
    runTask(vault->biometry()._updateMasterPasswordInKeychain());  // not set up: stores nothing
    EXPECT_TRUE(biometry.copies.empty());
    runTask(vault->lock());
    EXPECT_EQ(failureClass(vault->biometry().setupAuthenticationWithBiometrics()), "VaultLockedException");
}

}  // namespace
}  // namespace kelvaro::testing
