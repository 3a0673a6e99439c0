// Two people, three devices on the fake personal server: invitations, backups entrusted to a
// contact, the loss of every device, a forgotten master password and a malformed message.
#include "business_logic/business_to_ui_model/devices/device_states.h"
#include "business_logic/business_to_ui_model/flags/master_password_flags.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/password_recovery_methods.h"
#include "business_logic/stories/trusted_contacts/contact_test_support.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// Which of the two passwords opens a copy tells which of X's devices it was made for, once x1 has
// changed its password and x2 has not.
const QString kOldPassword = QStringLiteral("correct horse 1");
const QString kNewPassword = QStringLiteral("correct horse 2");

// X has x1 (password set, then x2 paired under it) and Y one device; they are contacts.
struct TwoPeople {
    SimulatedNetwork network;
    SimulatedDevice x1{network}, x2{network}, y{network};
    std::shared_ptr<PersoVaultOrchestrator> onX1, onX2, onY;
    QString relationship;

    // The order matters: the password is registered before x2 is paired, so that x2 joins under
    // it, and the contacts are made after the pairing. The closing synchronisation is how x2
    // learns of a contact that x1 made.
    TwoPeople() {
        onX1 = x1.createVault("Perso");
        runTask(onX1->password().registerPassword(kOldPassword));
        queue(onX1, accountCreation("1_0", "pw-a"));
        queue(onX1, accountCreation("1_1", "pw-b"));
        runTask(onX1->synchro().launchDeviceSynchroThenRefreshState());
        onX2 = pairDevice(x2, onX1, kOldPassword, 2);
        onY = y.createVault("Perso");
        relationship = makeContacts(onX1, onY);
        runTask(onX2->synchro().launchFullSynchro());
    }
    // Appends to the queue and nothing more. The caller has to run a synchronisation afterwards,
    // as the constructor does, for the event to go out and show in the unlocked state.
    static void queue(const std::shared_ptr<PersoVaultOrchestrator>& vault, KelvaroEvent event) {
        vault->mutableRawContent().eventQueue.push_back(std::move(event));
    }
    // Relies on X having its contact, and on that contact being the first in the list.
    QString contactKey() const { return onX1->contacts().trustedContacts().front().secretKey; }
    // Looks on the simulated network and not in Y's vault, so the copies can be checked before Y
    // has synchronised.
    QStringList copies() { return entrustedCopies(network, relationship, syncIdOf(onY), contactKey()); }
};

TEST(TrustedContactsEndToEnd, InvitationAcceptedAndConfirmedOnBothSides) {
    TwoPeople people;
    // Each row gives a vault, the vault at the other end and the name expected for it. x2 has a
    // row although it took no part in the invitation, which shows that the contact travels with
    // the vault.
    for (const auto& [vault, other, name] :
         {std::tuple{people.onX1, people.onY, "Yvonne"}, std::tuple{people.onX2, people.onY, "Yvonne"},
          std::tuple{people.onY, people.onX1, "Xavier"}}) {
        SCOPED_TRACE(name);
        // Stops the test before front() is called on an empty list.
        ASSERT_EQ(vault->contacts().trustedContacts().size(), 1u);
        EXPECT_EQ(vault->contacts().trustedContacts().front().name, QString::fromLatin1(name));
        EXPECT_EQ(vault->contacts().trustedContacts().front().serverId, syncIdOf(other));
        ASSERT_EQ(vault->unlockedState()->trustedContacts.size(), 1u);
        EXPECT_FALSE(vault->unlockedState()->trustedContacts.front().invitationPending);
    }
    // One addition and one confirmation each, however many synchronisations ran.
    auto count = [](const std::shared_ptr<PersoVaultOrchestrator>& vault) {
        int n = 0;
        for (const auto& event : vault->_allVaultEvents())
            n += std::holds_alternative<TrustedContactAdditionEvent>(event.variant()) ||
                 std::holds_alternative<TrustedContactConfirmationEvent>(event.variant());
        return n;
    };
    EXPECT_EQ(count(people.onX1), 2);
    EXPECT_EQ(count(people.onY), 2);
}

TEST(TrustedContactsEndToEnd, BackupsFollowThePasswordAndHoldNoCopyUnderTheBuiltInValue) {
    TwoPeople people;
    runTask(people.onX1->passwordBackups().initMasterPasswordBackupWithTrustedContact(people.relationship));
    runTask(people.onX1->dataBackups().initDataBackupWithTrustedContact(people.relationship));

    // x2 joined under the password: one copy, and it is not readable with the built-in value.
    QStringList copies = people.copies();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(opensWith(copies[0], kOldPassword));
    EXPECT_FALSE(opensWith(copies[0], noPasswordValue()));

    // Registering the password is enough to renew what the contact holds: no backup method is
    // called between this line and the next reading of the copies.
    runTask(people.onX1->password().registerPassword(kNewPassword));
    copies = people.copies();
    ASSERT_EQ(copies.size(), 2);  // x1's new password, then x2's, which did not change
    EXPECT_TRUE(opensWith(copies[0], kNewPassword));
    EXPECT_TRUE(opensWith(copies[1], kOldPassword));
    for (const auto& copy : copies) EXPECT_FALSE(opensWith(copy, noPasswordValue()));
    // The answer is given from x1's side, so it names x2 and leaves out x1 itself.
    EXPECT_EQ(people.onX1->passwordBackups().getDevicesHavingOtherMasterPassword(),
              std::vector<QString>{QStringLiteral("device 2")});
    // The vault's password page warns of them through the device's flags, and only this device
    // is this device while the vault is open.
    auto& device = *people.x1.env;
    // The flags follow the vault set as current, so it has to be set before they are read.
    device.roots->currentVault.setValue(CurrentVault{people.onX1->publicDescription().index, false});
    EXPECT_EQ(device.masterPasswordFlags->devicesWithDifferentMasterPasswordState.value(),
              QStringList{QStringLiteral("device 2")});
    const std::int64_t self = *people.onX1->currentDeviceIndex();
    EXPECT_TRUE(device.deviceStates->usePersoIsCurrentDevice(self)->value());
    EXPECT_FALSE(device.deviceStates->usePersoIsCurrentDevice(self + 1)->value());
    // Waits for the lock to finish, so that the states read next have settled. Once locked, the
    // vault has no current device and the list of differing devices is empty.
    runTask(people.onX1->lockAndWait());
    EXPECT_FALSE(device.deviceStates->usePersoIsCurrentDevice(self)->value());
    EXPECT_EQ(device.masterPasswordFlags->devicesWithDifferentMasterPasswordState.value(), QStringList());

    // Y's vault records what it keeps, once each.
    runTask(people.onY->synchro().launchFullSynchro());
    // The copies have changed since the backups were set up, yet Y's log must hold a single event
    // of each kind.
    int keys = 0, data = 0;
    for (const auto& event : people.onY->_allVaultEvents()) {
        keys += std::holds_alternative<ContactPasswordBackup>(event.variant());
        data += std::holds_alternative<ContactDataBackup>(event.variant());
    }
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(data, 1);
    const auto& contact = people.onY->unlockedState()->trustedContacts.front();
    EXPECT_TRUE(contact.iHaveHisDataBackup);
    EXPECT_TRUE(contact.iHaveHisMasterPasswordBackup);
}

TEST(TrustedContactsEndToEnd, ANewDeviceRestoresTheVaultThroughTheContact) {
    TwoPeople people;
    runTask(people.onX1->dataBackups().initDataBackupWithTrustedContact(people.relationship));
    // Changing x1's password after the data backup exists gives copies under both passwords. Y
    // synchronises after that, so what it hands back includes the change.
    runTask(people.onX1->password().registerPassword(kNewPassword));
    runTask(people.onY->synchro().launchFullSynchro());
    const QString vaultId = syncIdOf(people.onX1);

    // Every device of X is lost; Y hands the backup back.
    const PhysicalDataTransferDTO code =
        runTask(people.onY->dataBackups().sendContactDataBackupToRestore(people.relationship));
    // This device shares the network with the others and nothing else. What it knows of the vault
    // comes through the transfer code and a password.
    SimulatedDevice fresh(people.network);
    const QString text =
        runTask(readOneTimeTransfer(fresh.env, code.physicalTransferCodes, PhysicalDataTransferType::dataRecovery));
    // The transferred text is the JSON form of the backup. It carries the id of the vault as well
    // as the encrypted copies, so the new device learns from it which vault to ask for.
    const DataBackupToRestore handedBack =
        DataBackupToRestore::fromJson(json::asObject(json::parse(text.toStdString())));
    EXPECT_EQ(handedBack.contactSyncID, vaultId);
    // Only one of X's passwords is needed: here x2's, the older one.
    EXPECT_FALSE(runTask(openDataBackupWithPassword(handedBack, QStringLiteral("wrong"), fresh.reporter)).has_value());
    const auto secrets = runTask(openDataBackupWithPassword(handedBack, kOldPassword, fresh.reporter));
    ASSERT_TRUE(secrets.has_value());

    // The sync secrets from the opened copy are what gives access to the vault, and the accounts
    // queued at the start come back with it.
    auto restored = restoreOn(fresh, handedBack.contactSyncID, *secrets, kOldPassword);
    QStringList accounts;
    for (const auto& account : restored->unlockedState()->internetAccounts) accounts << account->id;
    // Sorted because the order of the accounts in the state is not what is being tested.
    accounts.sort();
    EXPECT_EQ(accounts, (QStringList{"1_0", "1_1"}));
    ASSERT_EQ(restored->contacts().trustedContacts().size(), 1u);
    EXPECT_EQ(restored->contacts().trustedContacts().front().serverId, syncIdOf(people.onY));
    // The transfer is read once only.
    EXPECT_NE(failureClass(
                  readOneTimeTransfer(fresh.env, code.physicalTransferCodes, PhysicalDataTransferType::dataRecovery)),
              "");
}

TEST(TrustedContactsEndToEnd, ForgottenPasswordIsReplacedWithTheKeysTheContactHandsBack) {
    TwoPeople people;
    runTask(people.onX1->passwordBackups().initMasterPasswordBackupWithTrustedContact(people.relationship));
    // Y has to pull the backup into its own vault before it can hand any key back.
    runTask(people.onY->synchro().launchFullSynchro());
    const std::int64_t index = people.onX1->publicDescription().index;
    people.onX1->lock();
    // Lets Qt deliver the events still queued by the lock before the state is checked.
    QCoreApplication::processEvents();
    ASSERT_FALSE(people.onX1->isUnlocked());

    const PhysicalDataTransferDTO code =
        runTask(people.onY->passwordBackups().sendContactMasterPasswordBackup(people.relationship, true));
    const QString keys = runTask(
        readOneTimeTransfer(people.x1.env, code.physicalTransferCodes, PhysicalDataTransferType::passwordRecovery));
    // Works on the locked vault's file, found by its index, with the contact's keys in place of
    // the password. The keys text may be an array or a single bare key.
    auto recovered =
        runTask(PasswordRecoveryStories::retrieveVaultDataFromPasswordBackupKey(people.x1.env, index, keys));
    // Besides encrypting the content under the new password, this leaves the vault unlocked, so no
    // separate login is needed before the checks below.
    runTask(PasswordRecoveryStories::encryptDataWithNewPassword(people.x1.env, index, recovered.vaultContentJson,
                                                                recovered.passwordBackupKey, kNewPassword));
    EXPECT_TRUE(people.onX1->isUnlocked());
    EXPECT_EQ(people.onX1->unlockedState()->internetAccounts.size(), 2u);

    people.onX1->lock();
    QCoreApplication::processEvents();
    // The refused password is tried first, while the vault is still locked; a successful login
    // would open it.
    EXPECT_EQ(failureClass(people.onX1->password().authWithPassword(kOldPassword)), "WrongMasterPasswordException");
    EXPECT_EQ(failureClass(people.onX1->password().authWithPassword(kNewPassword)), "");
    // The other devices learn of the change.
    runTask(people.onX2->synchro().launchFullSynchro());
    // The reverse of the earlier password test: seen from x2, the device that differs is x1, named
    // "device".
    EXPECT_EQ(people.onX2->passwordBackups().getDevicesHavingOtherMasterPassword(),
              std::vector<QString>{QStringLiteral("device")});
}

TEST(TrustedContactsEndToEnd, MalformedMessageIsReportedOnceAndSkipped) {
    TwoPeople people;
    const QString pullTag = QStringLiteral("TrustedContactMethods._pullTrustedContactEvents");
    // A text in no format of ours, one under another key, then a real message.
    auto api = people.x1.env->api;
    const auto& metadata = people.onX1->rawContent()->metadata;
    const SecretBytes otherKey = SecretBytes::fromBase64(people.x1.env->cryptography->generateRandomSecretKey());
    // The two texts fail in different ways. The first is not a ciphertext at all; the second is a
    // proper one holding a valid message, but under a key Y does not have.
    for (const QString& text : {QStringLiteral("not a ciphertext"),
                                people.x1.env->cryptography->encryptWithSecretKey("{\"T\":\"dataBackup\"}", otherKey)})
        runTask(api->sendMessageToTrustedContact(*metadata.syncID, metadata.syncAuthCode, metadata.currentDeviceIndex,
                                                 people.relationship, text));
    // The real message is sent last, so Y reaches it only if the two broken ones do not stop the
    // pull.
    runTask(people.onX1->passwordBackups().initMasterPasswordBackupWithTrustedContact(people.relationship));

    std::vector<std::exception_ptr> errors;
    // The list is declared outside the macro so that it can still be read after the check that
    // nothing was thrown.
    ASSERT_NO_THROW(errors = runTask(people.onY->synchro().launchFullSynchro()));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(asKelvaroException(errors[0])->className(), std::string("ContactMessageDecryptionException"));
    // The text in no format of ours is reported; the one under another key is the error given back.
    EXPECT_EQ(reportsTagged(people.y, pullTag), 1);
    EXPECT_TRUE(people.onY->unlockedState()->trustedContacts.front().iHaveHisMasterPasswordBackup);

    // Later synchronisations neither fail nor report it again.
    const auto again = runTask(people.onY->synchro().launchFullSynchro());
    EXPECT_TRUE(again.empty());
    // Reports add up over the whole test, so a count that is still 1 means the second
    // synchronisation added none.
    EXPECT_EQ(reportsTagged(people.y, pullTag), 1);
    int keys = 0;
    for (const auto& event : people.onY->_allVaultEvents())
        keys += std::holds_alternative<ContactPasswordBackup>(event.variant());
    // The second synchronisation must not record the same backup again either.
    EXPECT_EQ(keys, 1);
}

}  // namespace
