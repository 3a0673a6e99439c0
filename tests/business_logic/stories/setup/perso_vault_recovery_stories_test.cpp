// A trusted contact hands back what X entrusted to him: the data backup that restores X's vault
// on a new device, or the keys that replace X's forgotten master password; through the stories
// the recovery pages call.
#include "business_logic/stories/setup/perso_vault_recovery_stories.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/setup/scripted_password_dialog.h"
#include "business_logic/stories/trusted_contacts/contact_test_support.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

const QString kRecoveryOldPassword = QStringLiteral("correct horse 1");
const QString kRecoveryNewPassword = QStringLiteral("correct horse 2");

// Finishes at once with the given answer; nullopt plays a user who gives up the dialog.
QCoro::Task<std::optional<QString>> answerText(std::optional<QString> value) { co_return value; }

// X (with or without a password) and Y are trusted contacts; X's vault holds two accounts.
struct RecoveryContacts {
    SimulatedNetwork network;
    SimulatedDevice x{network}, y{network};
    std::shared_ptr<PersoVaultOrchestrator> onX, onY;
    QString relationship;

    // The two accounts enter X's event queue as creation events, and the synchronisation with
    // refresh turns them into state, with the ids "1_0" and "1_1" checked later. The contacts are
    // made last because both vaults must exist. The returned relationship is used from X's side to
    // create backups and from Y's side to send them back.
    explicit RecoveryContacts(std::optional<QString> password) {
        x.env->indicators->syncLoaderSuccess();
        onX = x.createVault("Perso", password);
        onX->mutableRawContent().eventQueue.push_back(accountCreation("1_0", "pw-a"));
        onX->mutableRawContent().eventQueue.push_back(accountCreation("1_1", "pw-b"));
        runTask(onX->synchro().launchDeviceSynchroThenRefreshState());
        onY = y.createVault("Perso");
        relationship = makeContacts(onX, onY);
    }
};

// What the restore page saw.
struct RestorePage {
    // The created callback passes a name only, so the tests find the restored vault through the
    // device's vault list.
    QStringList taken, created;
    int leaves = 0, errors = 0, unexpected = 0;
    ScriptedPasswordDialog dialog;

    // Captures this, so the page must outlive the story. Counts add up over successive submissions
    // with the same page.
    SubmitPersoVaultRecoveryCodeCallbacks callbacks() {
        SubmitPersoVaultRecoveryCodeCallbacks cb;
        cb.nameTaken = [this](QString name) { taken << name; };
        cb.askPassword = dialog.ask();
        cb.leave = [this] { ++leaves; };
        cb.created = [this](QString name) { created << name; };
        cb.onError = [this](StoryFailure) { ++errors; };
        cb.onUnexpectedError = [this] { ++unexpected; };
        return cb;
    }
};

// The vault must be unlocked, as its unlocked state is dereferenced without a check. Sorting makes
// the comparison independent of the order in which the accounts are held.
QStringList accountIds(const PersoVaultOrchestrator& vault) {
    QStringList ids;
    for (const auto& account : vault.unlockedState()->internetAccounts) ids << account->id;
    ids.sort();
    return ids;
}

}  // namespace

TEST(PersoVaultRecoveryStories, ANewDeviceRestoresTheVaultTheContactHandsBack) {
    struct Case {
        const char* name;
        std::optional<QString> password;  // X's master password; none: the built-in one
        QStringList typed;
        bool restored;
        int dialogs;
    };
    // In the last row the script holds only "wrong": once it runs out the dialog is given up, so
    // it was shown once and nothing is restored.
    const Case cases[] = {
        {"no password: no dialog", std::nullopt, {}, true, 0},
        {"wrong, then right password", kRecoveryOldPassword, {"wrong", kRecoveryOldPassword}, true, 1},
        {"dialog given up", kRecoveryOldPassword, {"wrong"}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecoveryContacts t(c.password);
        // X creates the backup first and Y synchronises afterwards; in the other order Y would not
        // yet have received anything to hand back.
        runTask(t.onX->dataBackups().initDataBackupWithTrustedContact(t.relationship));
        runTask(t.onY->synchro().launchFullSynchro());
        // Every device of X is lost; Y hands the backup back to a new one.
        const QString code =
            runTask(t.onY->dataBackups().sendContactDataBackupToRestore(t.relationship)).physicalTransferCodes;
        // Joins the same network but starts without vaults, so whatever its list holds at the end
        // comes from the story.
        SimulatedDevice fresh(t.network);
        RestorePage page;
        page.dialog.typed = c.typed;
        runTask(storySubmitPersoVaultRecoveryCode(fresh.env, code, QStringLiteral("Restored"), page.callbacks()));
        QCoreApplication::processEvents();

        EXPECT_EQ(page.dialog.shown, c.dialogs);
        // The page is left exactly once in every row, including the one where the dialog is given
        // up.
        EXPECT_EQ(page.leaves, 1);
        EXPECT_EQ(page.errors + page.unexpected, 0);
        EXPECT_FALSE(fresh.env->indicators->loadingStateNotifier().value().loading);
        const auto& listed = fresh.env->vaultListOrchestrator->rawVaultList().persoVaultList;
        if (!c.restored) {
            EXPECT_TRUE(page.created.isEmpty());
            EXPECT_TRUE(listed.empty());
            continue;
        }
        EXPECT_EQ(page.created, QStringList{"Restored"});
        ASSERT_EQ(listed.size(), 1u);
        auto restored = fresh.vault(listed.front().index);
        EXPECT_EQ(accountIds(*restored), (QStringList{"1_0", "1_1"}));
        // The restored vault keeps X's synchronisation id, so it continues the same vault instead
        // of starting a separate one.
        EXPECT_EQ(*restored->synchro().syncId(), syncIdOf(t.onX));
        // A row without a password expects the built-in value to open the vault, the others X's
        // own password.
        EXPECT_TRUE(restored->password().checkPassword(c.password.value_or(noPasswordValue())));
        const auto current = fresh.env->roots->currentVault.value();
        ASSERT_TRUE(current.has_value());
        EXPECT_EQ(current->index, listed.front().index);
    }
}

TEST(PersoVaultRecoveryStories, ATakenNameOrAnUsedTransferRestoresNothing) {
    RecoveryContacts t(kRecoveryOldPassword);
    runTask(t.onX->dataBackups().initDataBackupWithTrustedContact(t.relationship));
    runTask(t.onY->synchro().launchFullSynchro());
    const QString code =
        runTask(t.onY->dataBackups().sendContactDataBackupToRestore(t.relationship)).physicalTransferCodes;
    SimulatedDevice fresh(t.network);
    fresh.createVault("Mine");
    // Brings "Mine" into the vault list, where the name must be found as taken.
    fresh.env->vaultListOrchestrator->recomputeState();
    RestorePage page;
    page.dialog.typed = {kRecoveryOldPassword};
    runTask(storySubmitPersoVaultRecoveryCode(fresh.env, code, QStringLiteral("Mine"), page.callbacks()));
    EXPECT_EQ(page.taken, QStringList{"Mine"});
    // No download took place, so the refused name did not use up the transfer and the same code
    // works below.
    EXPECT_TRUE(t.network.transport.exchangesTo(QStringLiteral("getEncryptedDataForOneTimeSync")).empty());

    runTask(storySubmitPersoVaultRecoveryCode(fresh.env, code, QStringLiteral("Restored"), page.callbacks()));
    ASSERT_EQ(page.created, QStringList{"Restored"});
    // The transfer was read once: a second use is the server's refusal, shown as an error.
    runTask(storySubmitPersoVaultRecoveryCode(fresh.env, code, QStringLiteral("Again"), page.callbacks()));
    // The page served all three submissions, so a total of one also shows that the first two
    // raised no error.
    EXPECT_EQ(page.errors, 1);
    // "Mine" and "Restored"; the refused third attempt leaves no half-made vault named "Again".
    EXPECT_EQ(fresh.env->vaultListOrchestrator->rawVaultList().persoVaultList.size(), 2u);
    EXPECT_FALSE(fresh.env->indicators->loadingStateNotifier().value().loading);
}

TEST(PersoVaultRecoveryStories, AForgottenPasswordIsReplacedWithTheKeysTheContactHandsBack) {
    for (const bool givesUp : {true, false}) {
        SCOPED_TRACE(givesUp ? "gives up" : "new password");
        RecoveryContacts t(kRecoveryOldPassword);
        // The backup is made while X's vault is still open and reaches Y through the
        // synchronisation that follows.
        runTask(t.onX->passwordBackups().initMasterPasswordBackupWithTrustedContact(t.relationship));
        runTask(t.onY->synchro().launchFullSynchro());
        const std::int64_t index = t.onX->publicDescription().index;
        // Locks the vault as for a user who forgot the password, so that finding it unlocked later
        // can only be the story's work.
        t.onX->lock();
        QCoreApplication::processEvents();

        const QString code = runTask(t.onY->passwordBackups().sendContactMasterPasswordBackup(t.relationship, true))
                                 .physicalTransferCodes;
        int updated = 0, opened = 0, errors = 0;
        // Both failure callbacks feed the same counter, while updated and opened stay separate to
        // show that a new password is saved and the vault opened, once each.
        SubmitPersoPasswordForgottenCodeCallbacks cb{
            [givesUp] { return answerText(givesUp ? std::nullopt : std::optional(kRecoveryNewPassword)); },
            [&] { ++updated; }, [&] { ++opened; }, [&](StoryFailure) { ++errors; }, [&] { ++errors; }};
        runTask(storySubmitPersoPasswordForgottenCode(t.x.env, code, index, cb));
        QCoreApplication::processEvents();
        EXPECT_EQ(errors, 0);
        EXPECT_FALSE(t.x.env->indicators->loadingStateNotifier().value().loading);
        EXPECT_EQ(updated, givesUp ? 0 : 1);
        EXPECT_EQ(opened, givesUp ? 0 : 1);
        EXPECT_EQ(t.onX->isUnlocked(), !givesUp);
        if (!givesUp) {
            EXPECT_EQ(accountIds(*t.onX), (QStringList{"1_0", "1_1"}));
            EXPECT_EQ(t.x.env->roots->currentVault.value()->index, index);
        }
        // Closes the vault that the story opened, so the attempts below have to authenticate from
        // a locked state.
        t.onX->lock();
        QCoreApplication::processEvents();
        // The password that must fail is tried first, then the one that must work, for which
        // failureClass gives an empty string. After giving up, the new password fails and the old
        // one opens; after a replacement it is the reverse.
        EXPECT_EQ(
            failureClass(t.onX->password().authWithPassword(givesUp ? kRecoveryNewPassword : kRecoveryOldPassword)),
            "WrongMasterPasswordException");
        EXPECT_EQ(
            failureClass(t.onX->password().authWithPassword(givesUp ? kRecoveryOldPassword : kRecoveryNewPassword)),
            "");
    }
}
