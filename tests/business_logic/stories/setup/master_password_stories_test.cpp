// Defining, removing and confirming the master password of an open personal vault.
#include "business_logic/business_state/flags/biometry_flags.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/setup/master_password_stories.h"
#include "support/simulated_device.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// Completes with the given value without waiting on anything, so a lambda can stand in for a
// password dialog; nullopt plays the user cancelling.
QCoro::Task<std::optional<QString>> typed(std::optional<QString> value) { co_return value; }

// Each test builds its own vault, open and protected by "pw-1". The network is declared before the
// device because the device is constructed from it, and members are destroyed in reverse order.
struct PasswordVault {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;

    // The vault is made current because the stories receive only the device's environment, never
    // the vault itself. The simulated availability is set before the fetch, as the fetch is what
    // carries it into the biometry flags.
    explicit PasswordVault(bool biometryAvailable = true) {
        device.env->indicators->syncLoaderSuccess();
        vault = device.createVault("Perso", QStringLiteral("pw-1"));
        runTask(vault->synchro().launchDeviceSynchro());
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
        device.biometry->available = biometryAvailable;
        runTask(device.env->biometryFlags->fetchBiometryAvailability());
    }

    // Goes through the environment like the stories do, so it tests the current vault. A result
    // other than CheckPasswordSuccess counts as a refusal.
    bool accepts(const QString& candidate) {
        return std::holds_alternative<CheckPasswordSuccess>(runTask(checkPassword(device.env, candidate)));
    }
};

}  // namespace

TEST(MasterPasswordStories, DefiningAPasswordReplacesItAndSuggestsBiometryOnlyWhenAvailable) {
    for (const bool available : {true, false}) {
        SCOPED_TRACE(available);
        PasswordVault o(available);
        // Stays empty if the story never asks for a password, which a plain bool could not tell
        // from being asked with false.
        std::optional<bool> special;
        int successes = 0, suggestions = 0, errors = 0;
        DefineMasterPasswordCallbacks cb{[&](bool s) {
                                             special = s;
                                             return typed(QStringLiteral("new-pw"));
                                         },
                                         [&] { ++successes; }, [&] { ++suggestions; },
                                         [&](StoryFailure) { ++errors; }};
        runTask(storyDefineMasterPassword(o.device.env, cb));
        ASSERT_TRUE(special.has_value());
        EXPECT_FALSE(*special);
        EXPECT_EQ(successes, 1);
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(suggestions, available ? 1 : 0);
        EXPECT_TRUE(o.accepts(QStringLiteral("new-pw")));
        // Refusing the old value shows that the password was replaced, not that a second one was
        // added.
        EXPECT_FALSE(o.accepts(QStringLiteral("pw-1")));
        EXPECT_FALSE(o.device.env->indicators->loadingStateNotifier().value().loading);
    }
}

TEST(MasterPasswordStories, CancellingTheDialogKeepsThePassword) {
    PasswordVault o;
    int calls = 0;
    // The success, suggestion and error callbacks share one counter, so zero proves that a
    // cancelled dialog ends the story silently.
    runTask(storyDefineMasterPassword(o.device.env, {[](bool) { return typed(std::nullopt); }, [&] { ++calls; },
                                                     [&] { ++calls; }, [&](StoryFailure) { ++calls; }}));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(o.accepts(QStringLiteral("pw-1")));
}

TEST(MasterPasswordStories, RemovingThePasswordFallsBackToNoneAndTurnsBiometryOff) {
    PasswordVault o;
    // Seeds a biometric copy under the vault's index; without it the final count of zero would
    // hold even if the story removed nothing.
    o.device.biometry->copies[o.vault->publicDescription().index] = QStringLiteral("pw-1");
    int successes = 0, errors = 0;
    runTask(storyRemoveMasterPassword(o.device.env, {[&] { ++successes; }, [&](StoryFailure) { ++errors; }}));
    // Delivers the Qt events still queued after the story before its effects are examined.
    QCoreApplication::processEvents();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(errors, 0);
    // A vault without a master password still answers to a value, the one from noPasswordValue(),
    // so the ordinary check applies to it.
    EXPECT_TRUE(o.accepts(noPasswordValue()));
    EXPECT_FALSE(o.accepts(QStringLiteral("pw-1")));
    EXPECT_EQ(o.device.biometry->copies.count(o.vault->publicDescription().index), 0u);
}

TEST(MasterPasswordStories, ConfirmingTheUserFallsBackToTheCheckedPasswordDialog) {
    PasswordVault o;
    // No biometric copy: the dialog opens, its check tells right from wrong.
    std::vector<bool> checks;
    // Plays two attempts within one opening of the dialog: each candidate goes through the check
    // supplied by the story, giving false then true, and the accepted password is returned.
    AskCheckedPassword dialog = [&](PasswordCheck check) -> QCoro::Task<std::optional<QString>> {
        for (const QString& candidate : {QStringLiteral("wrong"), QStringLiteral("pw-1")}) {
            auto checking = check(candidate);
            const CheckPasswordResult result = co_await std::move(checking);
            checks.push_back(std::holds_alternative<CheckPasswordSuccess>(result));
        }
        co_return QStringLiteral("pw-1");
    };
    EXPECT_TRUE(runTask(storyAuthenticateToUpdateMasterPassword(o.device.env, "Cancel", "reason", dialog)));
    EXPECT_EQ(checks, (std::vector<bool>{false, true}));
    EXPECT_EQ(o.device.biometry->prompts, 0);

    // Still no biometric copy here, so the dialog is reached, and giving it up yields false rather
    // than a failure.
    AskCheckedPassword cancelled = [](PasswordCheck) { return typed(std::nullopt); };
    EXPECT_FALSE(runTask(storyAuthenticateToUpdateMasterPassword(o.device.env, "Cancel", "reason", cancelled)));

    // With a biometric copy the prompt alone confirms.
    o.device.biometry->copies[o.vault->publicDescription().index] = QStringLiteral("pw-1");
    bool asked = false;
    // Would make the story return false if it were consulted, so both the result and the flag
    // reveal a needless dialog.
    AskCheckedPassword unused = [&](PasswordCheck) {
        asked = true;
        return typed(std::nullopt);
    };
    EXPECT_TRUE(runTask(storyAuthenticateToUpdateMasterPassword(o.device.env, "Cancel", "reason", unused)));
    EXPECT_FALSE(asked);
    EXPECT_EQ(o.device.biometry->prompts, 1);
}
