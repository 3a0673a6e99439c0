/*
 * Takes a vault through its password life on a simulated device: unlocking by password or
 * biometry, and registering, replacing and removing the password. A change touches the encrypted
 * file and its backup line, the has-password setting, the event queue and the biometric copy, and
 * the tests check that these agree after success, failure and races. Asynchronous calls are run to
 * their end with runTask, or turned by failureClass into the name of their failure, where an empty
 * name means success. A vault without a user password is encrypted under noPasswordValue(), so the
 * same checks serve both kinds.
 */
#include "business_logic/external_models/perso_vault/perso_data_file_content.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_vault_file.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/simulated_device.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

struct Auth : ::testing::Test {
    // Declared before the device, which is built on it and must be destroyed first.
    SimulatedNetwork network;
    SimulatedDevice device{network};

    // A vault saved and locked, as found at start-up.
    std::shared_ptr<PersoVaultOrchestrator> lockedVault(std::optional<QString> password) {
        auto vault = device.createVault("Perso", password);
        // The event goes straight into the raw queue, so it has to be persisted before the lock,
        // which drops the raw content.
        vault->mutableRawContent().eventQueue.push_back(accountCreation("1_0", "account-pw"));
        runTask(vault->file().persist());
        vault->lock();
        return vault;
    }
    std::int64_t indexOf(const std::shared_ptr<PersoVaultOrchestrator>& vault) const {
        return vault->publicDescription().index;
    }
    // Asks the setting stored outside the vault file, so a test can compare it with what the vault
    // object believes.
    bool settingSaysPassword(const std::shared_ptr<PersoVaultOrchestrator>& vault) {
        return runTask(device.env->hasPasswordPersistor->hasPassword(indexOf(vault)));
    }
    void writeVaultFile(std::int64_t index, const QString& text) {
        runTask(device.vaultFiles->write(index, text.toUtf8()));
    }
    // A missing file reads as an empty string, the same as an empty file.
    QString vaultFile(std::int64_t index) { return runTask(device.vaultFiles->read(index)).value_or(QString()); }
    // Whether the file opens with the password, checked by a fresh orchestrator.
    std::string openWith(std::int64_t index, const QString& password) {
        // The probe shares the vault's index but none of its memory, so only what is on disk
        // decides. The result is empty when the file opens.
        auto probe = device.env->newPersoVaultOrchestrator({index, "probe"});
        return failureClass(probe->password().authWithPassword(password));
    }
    // Queued or already sent by the synchronisation that ends a change.
    std::size_t eventCount(const std::shared_ptr<PersoVaultOrchestrator>& vault) {
        return vault->_allVaultEvents().size();
    }
};

// Looks at both the published state and the raw content, since a vault that shows itself locked
// could still hold its decrypted data.
bool isLocked(const PersoVaultOrchestrator& vault) {
    return std::holds_alternative<std::shared_ptr<const PersoVaultStateLocked>>(vault.value()) && !vault.rawContent();
}

}  // namespace

TEST_F(Auth, UnlockPathsAndTheirFailures) {
    auto withoutPassword = lockedVault(std::nullopt);
    auto withPassword = lockedVault(QStringLiteral("Correct-Horse-1"));

    runTask(withoutPassword->password().authWithoutPassword());
    EXPECT_TRUE(withoutPassword->isUnlocked());
    EXPECT_FALSE(withoutPassword->password().hasPassword());
    ASSERT_TRUE(withoutPassword->unlockedState());
    // The one account comes from the event that lockedVault saved, so the file was really read and
    // decrypted.
    EXPECT_EQ(withoutPassword->unlockedState()->internetAccounts.size(), 1u);

    // A vault with a user password refuses before its file is read.
    const int reads = device.vaultFiles->reads;
    // The refusal must come from the has-password knowledge alone, which the unchanged read count
    // proves.
    EXPECT_EQ(failureClass(withPassword->password().authWithoutPassword()), "WrongMasterPasswordException");
    EXPECT_EQ(device.vaultFiles->reads, reads);

    // The right password stands last because it leaves the vault open, and the earlier cases
    // expect it locked. The first case differs from it only in capitals.
    struct Case {
        const char* name;
        QString password;
        std::string failure;
    } cases[] = {
        {"wrong password", "correct-horse-1", "WrongMasterPasswordException"},
        {"the built-in value", noPasswordValue(), "WrongMasterPasswordException"},
        {"right password", "Correct-Horse-1", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureClass(withPassword->password().authWithPassword(c.password)), c.failure) << c.name;
        EXPECT_EQ(withPassword->isUnlocked(), c.failure.empty()) << c.name;
        EXPECT_EQ(isLocked(*withPassword), !c.failure.empty()) << c.name;
    }
    EXPECT_TRUE(withPassword->password().hasPassword());
    // A wrong password is the user's mistake, so none of the attempts may produce a report.
    EXPECT_TRUE(device.reporter->reports.empty());
}

TEST_F(Auth, DamagedFilesFailWithTheirOwnErrorAndLoadNothing) {
    auto vault = lockedVault(QStringLiteral("pw"));
    const auto index = indexOf(vault);
    const QString good = vaultFile(index);
    // Splits a sound file into its two lines, from which the damaged ones are put together.
    const auto parts = PersoDataFileContent::fromString(good);
    // Encrypted under the right password, so decryption succeeds and the failure comes only when
    // the plain text is parsed.
    const QString notJson = runTask(device.env->cryptography->encryptWithPassword("not json", "pw", false));

    // A damaged or missing file is the user's news, not a fault of the program: nothing is
    // reported, and the failure is one the screens can name.
    struct Case {
        const char* name;
        std::optional<QString> file;
        std::string failure;
        bool logged;
    } cases[] = {
        {"no file", std::nullopt, "EmptyVaultDataException", false},
        {"empty file", QString(), "CorruptedVaultDataException", false},
        {"one line", parts.encryptedVaultContent, "CorruptedVaultDataException", false},
        {"three lines", good + "\nmore", "CorruptedVaultDataException", false},
        {"content that is not the vault's JSON", notJson + "\n" + parts.encryptedMasterPasswordBackup,
         "CorruptedVaultDataException", true},
    };
    // The password is right in every case, so each failure is due to the file alone.
    for (const auto& c : cases) {
        // Removes what the previous case wrote. Without this, the "no file" case would find a
        // file.
        QFile::remove(device.env->files->getFile(QStringLiteral("vault%1.DATA.txt").arg(index)));
        if (c.file) writeVaultFile(index, *c.file);
        device.reporter->reports.clear();
        device.reporter->logs.clear();
        EXPECT_EQ(failureClass(vault->password().authWithPassword("pw")), c.failure) << c.name;
        EXPECT_TRUE(isLocked(*vault)) << c.name;
        EXPECT_TRUE(device.reporter->reports.empty()) << c.name;
        // Only the case that gets past decryption logs this message. The others fail before there
        // is any content to read.
        EXPECT_EQ(device.reporter->logs.filter("the vault content cannot be read").size(), c.logged ? 1 : 0) << c.name;
    }
}

// The file is read, checked and decrypted as its bytes: a byte past 127 where base64 stands is
// damage, whether it is a whole UTF-8 character or a byte alone, never a wrong password.
TEST_F(Auth, BytesPast127InTheFileAreDamageNotAWrongPassword) {
    auto vault = lockedVault(QStringLiteral("pw"));
    const auto index = indexOf(vault);
    const QByteArray good = vaultFile(index).toUtf8();
    // The break between the two lines is the fixed point from which the damaged positions are
    // measured.
    const qsizetype lineBreak = good.indexOf('\n');
    // The last '-' of the first line ends the nonce, whose text is 32 characters long, so this is
    // the nonce's first character.
    const qsizetype nonce = good.lastIndexOf('-', lineBreak) - 32;
    struct Case {
        const char* name;
        // Each replacement is as long as what it replaces, two bytes for two or one for one. The
        // file keeps its length and its separators, and only the bytes past 127 can give the
        // damage away.
        qsizetype at;
        qsizetype replaced;
        QByteArray by;
    } cases[] = {
        {"a character in the ciphertext", lineBreak - 12, 2, "\xc3\xa9"},
        {"a byte alone in the ciphertext", lineBreak - 12, 1, "\xe9"},
        {"a character in the nonce", nonce, 2, "\xc3\xa9"},
        {"a byte alone in the backup line", lineBreak + 5, 1, "\xe9"},
    };
    // Checks the computed position before it is used: the nonce must follow a separator, or the
    // case would damage some other field.
    ASSERT_EQ(good.at(nonce - 1), '-');
    for (const auto& c : cases) {
        // Damages a fresh copy each time, so the cases do not add up and the sound bytes stay at
        // hand for the end.
        runTask(device.vaultFiles->write(index, QByteArray(good).replace(c.at, c.replaced, c.by)));
        device.reporter->reports.clear();
        device.reporter->logs.clear();
        EXPECT_EQ(failureClass(vault->password().authWithPassword("pw")), "CorruptedVaultDataException") << c.name;
        EXPECT_TRUE(isLocked(*vault)) << c.name;
        EXPECT_TRUE(device.reporter->reports.empty()) << c.name;
        EXPECT_EQ(device.reporter->logs.filter("The vault file is damaged").size(), 1) << c.name;
    }
    // With the sound bytes back, the same password opens the vault, so the failures above came
    // from the replaced bytes.
    runTask(device.vaultFiles->write(index, good));
    runTask(vault->password().authWithPassword("pw"));
    EXPECT_TRUE(vault->isUnlocked());
}

// A large vault's file is megabytes of text: the worker that checks it hands its first line
// back in the file text's own buffer, held by nothing else, so that cutting it never copies the
// text on the UI thread.
TEST_F(Auth, TheCheckedFileIsCutInItsOwnBuffer) {
    const QString good = vaultFile(indexOf(lockedVault(QStringLiteral("pw"))));
    QByteArray file = good.toUtf8();
    // Remembered before the move below. Moving a QByteArray hands over its buffer, so the address
    // can be compared afterwards.
    const char* buffer = file.constData();
    const SoundVaultFile lines = runTask(readSoundVaultFile(std::move(file), device.reporter));
    const PersoDataFileContent parts = PersoDataFileContent::fromString(good);
    EXPECT_EQ(QString::fromLatin1(lines.encryptedVaultContent), parts.encryptedVaultContent);
    EXPECT_EQ(lines.encryptedMasterPasswordBackup, parts.encryptedMasterPasswordBackup);
    // The same address means the first line was cut in place and not copied.
    EXPECT_EQ(lines.encryptedVaultContent.constData(), buffer);
    // Being the only holder matters because a QByteArray that shares its buffer copies it on the
    // first change.
    EXPECT_TRUE(lines.encryptedVaultContent.isDetached());

    // A single line is refused here already, before any password comes into play.
    EXPECT_EQ(failureClass(readSoundVaultFile(parts.encryptedVaultContent.toUtf8(), device.reporter)),
              "CorruptedVaultDataException");
}

TEST_F(Auth, RegisterThenRemovePassword) {
    auto vault = device.createVault("Perso");
    // Stands for a vault whose biometry was set up without a password, so that the copy has
    // something to follow.
    device.biometry->copies[indexOf(vault)] = noPasswordValue();
    // Changes are measured against this count, because a new vault already has events of its own.
    const auto queued = eventCount(vault);

    runTask(vault->password().registerPassword("New-Password-1"));
    EXPECT_TRUE(vault->password().hasPassword());
    EXPECT_TRUE(settingSaysPassword(vault));
    EXPECT_EQ(device.biometry->copies[indexOf(vault)], "New-Password-1");  // the copy follows the password
    ASSERT_EQ(eventCount(vault), queued + 1);
    // Kept in a local, because the pointer taken below refers into this list.
    const auto events = vault->_allVaultEvents();
    const auto* update = std::get_if<MasterPasswordUpdate>(&events.back().variant());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->masterPwd, "New-Password-1");
    EXPECT_EQ(update->deviceIndex, 1);
    EXPECT_EQ(update->date, device.clock->now());
    // The file must open with the new password and no longer with the built-in value, or the vault
    // would still be open to everyone.
    EXPECT_EQ(openWith(indexOf(vault), "New-Password-1"), "");
    EXPECT_EQ(openWith(indexOf(vault), noPasswordValue()), "WrongMasterPasswordException");

    // Line 2 holds the new password under the newest backup key.
    const auto key = SecretBytes::fromBase64(vault->password()._getLastPasswordBackupKey());
    const auto line2 = PersoDataFileContent::fromString(vaultFile(indexOf(vault))).encryptedMasterPasswordBackup;
    // Decrypting with the key from the events shows that the password can be recovered from the
    // file's second line without knowing it.
    EXPECT_EQ(KelvaroCryptographyV2::decryptWithSecretKey(line2, key).value, "New-Password-1");

    runTask(vault->password().removePassword());
    QCoreApplication::processEvents();  // the biometric copy goes without being awaited
    EXPECT_FALSE(vault->password().hasPassword());
    EXPECT_FALSE(settingSaysPassword(vault));
    EXPECT_FALSE(device.biometry->copies.count(indexOf(vault)));
    // Locks first, so that the next unlock has to read the file and the setting as the removal
    // left them.
    vault->lock();
    runTask(vault->password().authWithoutPassword());  // no prompt needed
    EXPECT_TRUE(vault->isUnlocked());
    // Registering and removing queue one event each, and the lock and unlock add none.
    EXPECT_EQ(eventCount(vault), queued + 2);
}

TEST_F(Auth, AFailedPasswordChangeLeavesTheOldPasswordEverywhere) {
    // The places where a change can break off: writing the vault file, writing the setting, or
    // finding no key for the backup line.
    enum class Fault { vaultFile, setting, noBackupKey };
    const std::optional<QString> oldPassword = QStringLiteral("Old-Password-1");
    struct Case {
        const char* name;
        Fault fault;
        bool registering;
        std::optional<QString> oldPassword;
    } cases[] = {
        {"register, vault file not written", Fault::vaultFile, true, oldPassword},
        // The setting changes only for a vault that had no password: a vault whose password is
        // replaced writes no setting.
        {"register on a vault without a password, setting not written", Fault::setting, true, std::nullopt},
        {"remove, vault file not written", Fault::vaultFile, false, oldPassword},
        {"remove, setting not written", Fault::setting, false, oldPassword},
        {"register without a backup key", Fault::noBackupKey, true, oldPassword},
    };
    for (const auto& c : cases) {
        // A device of its own for each case keeps one case's broken files and counters away from
        // the next.
        SimulatedDevice d{network};
        auto vault = d.createVault("Perso", c.oldPassword);
        const auto index = vault->publicDescription().index;
        // The backup line from before the change, which a failed change must leave as it was.
        const QString backup = vault->password().encryptedMasterPasswordBackup();
        const QString settingsPath = d.env->files->getFile("settings.json");
        switch (c.fault) {
            case Fault::vaultFile:
                // Makes one write fail, so a later write can succeed again.
                d.vaultFiles->failWrites = 1;
                break;
            case Fault::setting:
                // A directory where the settings file goes: the store's next write fails.
                ASSERT_TRUE(QFile::rename(settingsPath, settingsPath + ".aside"));
                ASSERT_TRUE(QDir().mkpath(settingsPath));
                break;
            case Fault::noBackupKey:
                // The first event of the new vault's queue is the one that brings the backup key.
                vault->mutableRawContent().eventQueue.erase(vault->mutableRawContent().eventQueue.begin());
                break;
        }
        // Counted after the fault is set up, since the case without a backup key has just removed
        // an event itself.
        const auto queuedNow = vault->rawContent()->eventQueue.size();
        auto change =
            c.registering ? vault->password().registerPassword("New-Password-2") : vault->password().removePassword();
        // Any failure will do here: what counts is the state it leaves behind.
        EXPECT_NE(failureClass(std::move(change)), "") << c.name;
        // Puts the real settings file back before the restart, so the reopened vault reads what
        // was stored before the change and not the obstacle.
        if (c.fault == Fault::setting) {
            QDir(settingsPath).removeRecursively();
            QFile::rename(settingsPath + ".aside", settingsPath);
        }

        // First the vault still in memory: password, flag, queue and backup line must all be the
        // old ones.
        EXPECT_TRUE(vault->password().checkPassword(c.oldPassword.value_or(noPasswordValue()))) << c.name;
        EXPECT_EQ(vault->password().hasPassword(), c.oldPassword.has_value()) << c.name;
        EXPECT_EQ(vault->rawContent()->eventQueue.size(), queuedNow) << c.name;
        EXPECT_EQ(vault->password().encryptedMasterPasswordBackup(), backup) << c.name;
        // Then the disk: after a restart nothing of the first vault object can hide a file or
        // setting that was half changed.
        d.restart();
        auto reopened = d.vault(index);
        if (c.oldPassword) {
            // This refusal checks the setting and the next line the file. If only one of them had
            // changed, the user would be shut out or asked for a password that does not exist.
            EXPECT_EQ(failureClass(reopened->password().authWithoutPassword()), "WrongMasterPasswordException")
                << c.name;
            EXPECT_EQ(failureClass(reopened->password().authWithPassword(*c.oldPassword)), "") << c.name;
        } else {
            EXPECT_EQ(failureClass(reopened->password().authWithoutPassword()), "") << c.name;
        }
    }
}

TEST_F(Auth, ASynchronisationRacingAPasswordChangeSavesUnderTheNewPassword) {
    struct Case {
        const char* name;
        std::optional<QString> oldPassword;
        QString newPassword;
    };
    // Both directions are raced. Removing a password counts as a change to the built-in value, so
    // the checks below need no special case.
    const Case cases[] = {
        {"register", std::nullopt, QStringLiteral("New-Password-1")},
        {"remove", QStringLiteral("Old-Password-1"), noPasswordValue()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto vault = device.createVault("Perso", c.oldPassword);
        const auto index = vault->publicDescription().index;
        // One synchronisation runs to its end first, and the account queued after it gives the
        // racing one something to upload.
        runTask(vault->synchro().launchDeviceSynchro());
        vault->events().addEvent(accountCreation("1_0", "account-pw"));

        // The change holds the vault file while its write waits; meanwhile a synchronisation
        // uploads the queue and waits to save it.
        device.vaultFiles->holdWrites();
        auto change =
            c.oldPassword ? vault->password().removePassword() : vault->password().registerPassword(c.newPassword);
        // Waits until the change has reached its file write, so that the synchronisation surely
        // starts in the middle of it.
        ASSERT_TRUE(spinUntil([&] { return device.vaultFiles->heldWrites() == 1; }));
        // Forgets the earlier exchanges, or the wait below could take an old upload for the new
        // one.
        network.transport.clearExchanges();
        auto synchro = vault->synchro().launchDeviceSynchro();
        // The upload must have been answered, not just sent: from then on the synchronisation has
        // a result to save.
        ASSERT_TRUE(spinUntil([&] {
            const auto uploads = network.transport.exchangesTo("update-perso-vault-events");
            return !uploads.empty() && uploads.back().response;
        }));
        QCoreApplication::processEvents();
        // Still pending although its upload is over, so it is waiting for the file that the change
        // holds.
        ASSERT_FALSE(synchro.isReady());
        // Releasing lets the change write first and the synchronisation save after it. That second
        // save is the one that could put the old password back.
        device.vaultFiles->releaseWrites();
        runTask(std::move(change));
        runTask(std::move(synchro));

        // The last save decides how the file is encrypted, so it must open with the new password
        // and refuse the old one.
        EXPECT_EQ(openWith(index, c.newPassword), "");
        EXPECT_EQ(openWith(index, c.oldPassword.value_or(noPasswordValue())), "WrongMasterPasswordException");
        // True after registering and false after removing, in step with the file.
        EXPECT_EQ(runTask(device.env->hasPasswordPersistor->hasPassword(index)), c.newPassword != noPasswordValue());
        // Nothing of the queue was lost on the way.
        device.restart();
        auto reopened = device.vault(index);
        runTask(reopened->password().authWithPassword(c.newPassword));
        // The account was queued before the race, uploaded during it and saved after it, and must
        // be there exactly once.
        EXPECT_EQ(reopened->unlockedState()->internetAccounts.size(), 1u);
    }
}

TEST_F(Auth, ALockDuringAnOperationWinsAndChangesNothing) {
    auto vault = lockedVault(QStringLiteral("pw"));
    // The unlock is overtaken by a lock while it reads the file.
    auto unlock = vault->password().authWithPassword("pw");
    // The unlock has started but was not awaited, so the lock overtakes it. The overtaken call
    // must fail instead of opening the vault afterwards.
    vault->lock();
    EXPECT_EQ(failureClass(std::move(unlock)), "VaultLockedException");
    EXPECT_TRUE(isLocked(*vault));

    // A locked vault refuses a password change and keeps its file.
    const QString before = vaultFile(indexOf(vault));
    EXPECT_EQ(failureClass(vault->password().registerPassword("x")), "VaultLockedException");
    EXPECT_EQ(failureClass(vault->password().removePassword()), "VaultLockedException");
    // A refused change must not have written anything, so the file is compared whole.
    EXPECT_EQ(vaultFile(indexOf(vault)), before);
    EXPECT_TRUE(settingSaysPassword(vault));
}

TEST_F(Auth, CheckPasswordComparesExactly) {
    auto vault = device.createVault("Perso", QStringLiteral("Secret-Pass-1"));
    struct Case {
        // Case, a trailing space and an empty entry all count as differences: nothing is trimmed
        // or folded before comparing.
        const char* given;
        bool matches;
    } cases[] = {{"Secret-Pass-1", true}, {"secret-pass-1", false}, {"Secret-Pass-1 ", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(vault->password().checkPassword(c.given), c.matches) << c.given;
    vault->lock();
    // Once locked there is no password to compare with, so even the right one gives false, and an
    // empty one must not pass as equal to nothing.
    EXPECT_FALSE(vault->password().checkPassword(""));
    EXPECT_FALSE(vault->password().checkPassword("Secret-Pass-1"));
}

TEST_F(Auth, BiometricUnlockOutcomes) {
    auto vault = lockedVault(QStringLiteral("Bio-Password-1"));
    const auto index = indexOf(vault);
    // No copy is stored yet. The last argument decides how that is told: as biometry not in use,
    // or as a cancelled prompt.
    EXPECT_EQ(failureClass(vault->password().authenticateWithBiometry("p", "c", false)), "BiometryNotUsedException");
    EXPECT_EQ(failureClass(vault->password().authenticateWithBiometry("p", "c", true)),
              "BiometricCancelledByUserException");

    struct Case {
        BiometryGetStatus status;
        std::string failure;
        // Passing troubles such as a cancelled prompt or a busy device keep the stored copy. Only
        // the two statuses under which biometry cannot be used at all remove it.
        bool keepsSetup;
    } cases[] = {
        {BiometryGetStatus::cancelledByUser, "BiometricCancelledByUserException", true},
        {BiometryGetStatus::failedAuth, "BiometricFailedAuthException", true},
        {BiometryGetStatus::lockout, "BiometricLockoutException", true},
        {BiometryGetStatus::securityUpdateRequired, "BiometricSecurityUpdateRequiredException", true},
        {BiometryGetStatus::deviceBusy, "BiometricDeviseBusyException", true},
        {BiometryGetStatus::missingDevice, "BiometricMissingDeviceException", true},
        {BiometryGetStatus::otherError, "BiometricOtherException", true},
        {BiometryGetStatus::notEnrolled, "BiometricNotEnrolledException", false},
        {BiometryGetStatus::disabledByPolicy, "BiometricDisabledByPolicyException", false},
    };
    for (const auto& c : cases) {
        // Stored anew for each case, because the cases that drop the setup delete it.
        device.biometry->copies[index] = "Bio-Password-1";
        // Queues the answer that the next biometric prompt gives.
        device.biometry->script.push_back(BiometryGetResult{c.status, std::nullopt, QStringLiteral("driver")});
        EXPECT_EQ(failureClass(vault->password().authenticateWithBiometry("p", "c", false)), c.failure)
            << toName(c.status);
        EXPECT_EQ(device.biometry->copies.count(index) == 1, c.keepsSetup) << toName(c.status);
        EXPECT_TRUE(isLocked(*vault));
    }
    // The last case removed the copy, so the vault behaves again as if biometry had never been set
    // up.
    EXPECT_EQ(failureClass(vault->password().authenticateWithBiometry("p", "c", false)), "BiometryNotUsedException");

    device.biometry->copies[index] = "Bio-Password-1";
    // With no scripted answer left, the prompt hands out the stored copy, and that password opens
    // the vault.
    runTask(vault->password().authenticateWithBiometry("p", "c", false));
    EXPECT_TRUE(vault->isUnlocked());
    EXPECT_TRUE(vault->password().checkPassword("Bio-Password-1"));
}

TEST_F(Auth, AStaleBiometricCopyIsReplacedByTheNextPasswordUnlock) {
    auto vault = lockedVault(QStringLiteral("First-Password-1"));
    const auto index = indexOf(vault);
    // The password was changed elsewhere; this device's copy is the old one.
    runTask(vault->password().authWithPassword("First-Password-1"));
    runTask(vault->password().registerPassword("Second-Password-2"));
    vault->lock();
    // Planted after the lock, because registering makes an existing copy follow the new password.
    device.biometry->copies[index] = "First-Password-1";

    // The prompt itself succeeds but its password no longer opens the file. The failure has a name
    // of its own, so it is not taken for a mistyped password.
    EXPECT_EQ(failureClass(vault->password().authenticateWithBiometry("p", "c", false)),
              "BiometricFailedDecryptionException");
    // The vault remembers that its copy is stale, so that the next unlock by password can replace
    // it.
    EXPECT_TRUE(vault->password().biometrySetupPending());
    EXPECT_TRUE(isLocked(*vault));

    // A copy that cannot be stored fails the unlock after the password was accepted.
    device.biometry->failNextSetup = true;
    EXPECT_EQ(failureClass(vault->password().authWithPassword("Second-Password-2")), "BiometrySetupException");
    EXPECT_TRUE(isLocked(*vault));

    // The renewal was still due after the failed attempt, so this unlock stores the copy and
    // clears the mark.
    runTask(vault->password().authWithPassword("Second-Password-2"));
    EXPECT_FALSE(vault->password().biometrySetupPending());
    EXPECT_EQ(device.biometry->copies[index], "Second-Password-2");
    vault->lock();
    // Shows that the renewed copy really opens the vault, not just that it has the right text.
    runTask(vault->password().authenticateWithBiometry("p", "c", false));
    EXPECT_TRUE(vault->isUnlocked());
}

TEST_F(Auth, BiometricConfirmationAndSetUp) {
    auto vault = device.createVault("Perso", QStringLiteral("Confirm-1"));
    // Without a setup the confirmation simply answers false. It does not throw as a biometric
    // unlock does.
    EXPECT_FALSE(runTask(vault->biometry().checkAuthorizationWithBiometry("p", "c")));
    EXPECT_FALSE(runTask(vault->biometry().isBiometrySetup()));
    runTask(vault->biometry().setupAuthenticationWithBiometrics());
    // No password is passed in: the copy is taken from the open vault.
    EXPECT_EQ(device.biometry->copies[indexOf(vault)], "Confirm-1");
    EXPECT_TRUE(runTask(vault->biometry().isBiometrySetup()));
    EXPECT_TRUE(runTask(vault->biometry().checkAuthorizationWithBiometry("p", "c")));
    // A failed prompt is also a plain false here, since the vault is already open and only a yes
    // or no is wanted.
    device.biometry->script.push_back(BiometryGetResult{BiometryGetStatus::failedAuth, std::nullopt, std::nullopt});
    EXPECT_FALSE(runTask(vault->biometry().checkAuthorizationWithBiometry("p", "c")));
    // Must delete the stored copy as well, or the password would stay behind after biometry is
    // turned off.
    runTask(vault->biometry().setupAuthenticationWithoutBiometrics());
    EXPECT_FALSE(device.biometry->copies.count(indexOf(vault)));
    EXPECT_FALSE(runTask(vault->biometry().isBiometrySetup()));
}
