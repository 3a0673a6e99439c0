// The contact list rebuilt from the log, the pull of a contact's messages, invitations and the
// backups' hand-backs and forced refresh, against the fake personal server.
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/password_recovery_methods.h"
#include "business_logic/stories/trusted_contacts/contact_test_support.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// Reports are counted by this exact text, so it has to stay equal to the tag the pull reports
// under; otherwise the counts drop to zero.
const QString kPullTag = QStringLiteral("TrustedContactMethods._pullTrustedContactEvents");

// "id name [confirmed] [data] [password]" per contact, in list order.
QStringList summary(const std::vector<TrustedContactCache>& contacts) {
    // The marks are appended in a fixed order, so a contact's whole state can be compared as one
    // string, for example "r1 Ann confirmed password". A set serverId is what counts as confirmed.
    QStringList lines;
    for (const auto& c : contacts) {
        QString line = c.contactRelationshipID + " " + c.name;
        if (c.serverId) line += " confirmed";
        if (c.myDataBackup) line += " data";
        if (c.myPasswordBackup) line += " password";
        lines << line;
    }
    return lines;
}

// The order of the members matters: the devices are built on the network, the vaults on the
// devices, and the relationship from both vaults. Members are destroyed in reverse order, so the
// network outlives what refers to it.
struct Contacts {
    SimulatedNetwork network;
    SimulatedDevice x{network}, y{network};
    std::shared_ptr<PersoVaultOrchestrator> onX = x.createVault("Perso"), onY = y.createVault("Perso");
    QString relationship = makeContacts(onX, onY);

    // Sends a text as it stands, under X's own sync identity, so a test can put in front of Y a
    // message that the contact methods would not write. The vault must already have a sync id,
    // since it is dereferenced here.
    void sendRaw(const QString& text) {
        const auto& metadata = onX->rawContent()->metadata;
        runTask(x.env->api->sendMessageToTrustedContact(*metadata.syncID, metadata.syncAuthCode,
                                                        metadata.currentDeviceIndex, relationship, text));
    }
    // Encrypts with the key of X's first contact, so the message is one Y can open. It needs a
    // non-empty contact list whose first entry is the relationship, which no longer holds after a
    // revocation.
    void send(const QString& json) {
        const SecretBytes key = SecretBytes::fromBase64(onX->contacts().trustedContacts().front().secretKey);
        sendRaw(x.env->cryptography->encryptWithSecretKey(json, key));
    }
};

TEST(TrustedContactList, RebuiltFromTheLogWithBrokenEventsReportedAndSkipped) {
    auto add = [](const char* id, const char* name) {
        return KelvaroEvent(TrustedContactAdditionEvent{id, name, "a2V5"});
    };
    struct Case {
        const char* label;
        std::vector<KelvaroEvent> events;
        QStringList expected;
        int reports;
    };
    // In the second case the rename names r9, which is not in the list: it is reported, and the
    // events after it still mark r1. In the third the drop takes both r1 entries, so the backup
    // event that follows names a contact no longer there, while r2 keeps its data mark.
    const Case cases[] = {
        {"no contact event", {}, {}, 0},
        {"a rename without its contact",
         {add("r1", "Ann"), TrustedContactNameEditionEvent{"r9", "Zed"}, MyPasswordBackup{"r1"},
          TrustedContactConfirmationEvent{"r1", "v1"}},
         {"r1 Ann confirmed password"},
         1},
        {"a drop removes duplicates",
         {add("r1", "Ann"), add("r1", "Ann again"), add("r2", "Bob"), MyDataBackup{"r2"}, TrustedContactDropEvent{"r1"},
          ContactDataBackup{"r1"}},
         {"r2 Bob data"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SimulatedNetwork network;
        SimulatedDevice device(network);
        auto vault = device.createVault("Perso");
        // The events go straight into the queue, which allows sequences that the contact methods
        // would have no reason to write. The explicit refresh then rebuilds the list from them.
        for (const auto& event : c.events) vault->mutableRawContent().eventQueue.push_back(event);
        vault->contacts()._refreshTrustedContactList();
        EXPECT_EQ(summary(vault->contacts().trustedContacts()), c.expected);
        const QString tag =
            QStringLiteral("TrustedContactMethods._refreshTrustedContactList.handleTrustedContactEvents");
        ASSERT_EQ(reportsTagged(device, tag), c.reports);
        // This goes through all the reports, not just those under the tag, so an unrelated report
        // fails the case too.
        for (const auto& report : device.reporter->reports)
            EXPECT_TRUE(report.text.contains(QStringLiteral("Contact event parsing failed - ")))
                << report.text.toStdString();
    }
}

TEST(TrustedContactPull, PendingRevokedAndUnknownMessages) {
    {
        SCOPED_TRACE("the invited person has not accepted yet");
        SimulatedNetwork network;
        SimulatedDevice x(network);
        auto onX = x.createVault("Perso");
        runTask(onX->contacts().generateTrustedContactInvitation("Xavier", "Yvonne", false));
        // The inviter's list holds the contact as soon as the invitation is made, which is why
        // front() can be used here. A pull for a contact who has not accepted yet counts neither
        // as a change nor as an error.
        const auto [changed, error] = runTask(
            onX->contacts()._pullTrustedContactEvents(onX->contacts().trustedContacts().front().contactRelationshipID));
        EXPECT_FALSE(changed);
        EXPECT_FALSE(error);
        EXPECT_TRUE(x.reporter->reports.empty());
    }
    {
        SCOPED_TRACE("a message of no known kind, then a good one");
        Contacts people;
        // Both messages are encrypted under the right key, so the first one decrypts and fails on
        // its kind alone. That leads to a report, not to a returned error, and the message behind
        // it is still handled.
        people.send(R"({"T":"somethingNew"})");
        people.send(R"({"T":"dataBackup"})");
        const auto [changed, error] = runTask(people.onY->contacts()._pullTrustedContactEvents(people.relationship));
        EXPECT_TRUE(changed);
        EXPECT_FALSE(error);
        EXPECT_EQ(reportsTagged(people.y, kPullTag), 1);
        // The unknown message has left the server along with the good one, so a later pull does
        // not meet it again.
        EXPECT_TRUE(
            people.network.personalServer->pendingMessages(people.relationship, syncIdOf(people.onY)).isEmpty());
        EXPECT_TRUE(std::holds_alternative<ContactDataBackup>(people.onY->rawContent()->eventQueue.back().variant()));
    }
    {
        SCOPED_TRACE("revoked by the contact");
        Contacts people;
        runTask(people.onX->contacts().revokeTrustedContact(people.relationship));
        EXPECT_TRUE(people.onX->contacts().trustedContacts().empty());
        // The revocation reaches Y as an entry in the returned list of errors; the synchronisation
        // itself does not throw. Y's copy of the contact is removed in the same run.
        const auto errors = runTask(people.onY->synchro().launchFullSynchro());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(asKelvaroException(errors[0])->className(), std::string("RevokedContactException"));
        EXPECT_TRUE(people.onY->contacts().trustedContacts().empty());
        EXPECT_FALSE(people.network.personalServer->hasRelationship(people.relationship));
    }
}

TEST(TrustedContactInvitation, RefusedCodesAndNamesTouchNothing) {
    Contacts people;
    // Making the contacts has already produced traffic, so the record is emptied first; the checks
    // for no exchange then cover just the calls below.
    people.network.transport.clearExchanges();
    // With true the method looks for a pending contact of that name to invite again. There is no
    // "Nobody", so it fails before any request goes out and the list keeps its 1 contact.
    EXPECT_NE(failureClass(people.onX->contacts().generateTrustedContactInvitation("Xavier", "Nobody", true)), "");
    EXPECT_TRUE(people.network.transport.exchangesTo("create-trusted-contact-relationship").empty());
    EXPECT_EQ(people.onX->contacts().trustedContacts().size(), 1u);
    EXPECT_NE(failureClass(people.onY->contacts().retrieveContactDataFromPairingCode("invitation1-ABCDEFGH")), "");
    EXPECT_TRUE(people.network.transport.exchangesTo("get-contact-invitation-data").empty());

    // A re-invitation of a pending contact keeps its relationship and key, with a fresh code.
    const auto first = runTask(people.onX->contacts().generateTrustedContactInvitation("Xavier", "Zoe", false));
    people.network.transport.clearExchanges();
    const auto again = runTask(people.onX->contacts().generateTrustedContactInvitation("Xavier", "Zoe", true));
    EXPECT_NE(again.physicalTransferCodes, first.physicalTransferCodes);
    // The relationship on the server is reused: the second invitation made a new code without a
    // new creation request.
    EXPECT_TRUE(people.network.transport.exchangesTo("create-trusted-contact-relationship").empty());
    SimulatedDevice z(people.network);
    auto onZ = z.createVault("Perso");
    runTask(onZ->synchro().launchDeviceSynchro());
    const auto data = runTask(onZ->contacts().retrieveContactDataFromPairingCode(again.physicalTransferCodes));
    // Zoe was added after Yvonne and so stands last. The new code must lead to the same
    // relationship and key as her entry, while the name it carries is that of the person who
    // invites.
    const auto& zoe = people.onX->contacts().trustedContacts().back();
    EXPECT_EQ(zoe.name, QStringLiteral("Zoe"));
    EXPECT_EQ(data.contactRelationshipID, zoe.contactRelationshipID);
    EXPECT_EQ(data.secretKey, zoe.secretKey);
    EXPECT_EQ(data.name, QStringLiteral("Xavier"));
}

TEST(TrustedContactInvitation, AcceptanceOfflineIsConfirmedByALaterPull) {
    SimulatedNetwork network;
    SimulatedDevice x(network), y(network);
    auto onX = x.createVault("Perso");
    auto onY = y.createVault("Perso");
    runTask(onY->synchro().launchDeviceSynchro());
    const auto code = runTask(onX->contacts().generateTrustedContactInvitation("Xavier", "Yvonne", false));
    const auto data = runTask(onY->contacts().retrieveContactDataFromPairingCode(code.physicalTransferCodes));
    // The connection is dropped after the code has been read, so what fails is the lookup of the
    // other vault's id during the acceptance.
    network.transport.dropConnection("get-contact-vault-id");
    // Acceptance succeeds without the id: the contact is stored unconfirmed and the failure is
    // reported once. The full synchronisation below obtains the id and adds the confirmation.
    EXPECT_EQ(failureClass(onY->contacts().acceptTrustedContactRelationship(data, "Xavier")), "");
    EXPECT_EQ(summary(onY->contacts().trustedContacts()), QStringList{data.contactRelationshipID + " Xavier"});
    EXPECT_EQ(reportsTagged(y, "TrustedContactMethods.acceptTrustedContactRelationship"), 1);
    const auto errors = runTask(onY->synchro().launchFullSynchro());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(summary(onY->contacts().trustedContacts()),
              QStringList{data.contactRelationshipID + " Xavier confirmed"});
}

TEST(PasswordBackupHandBack, AllKeysOrTheNewestAlone) {
    Contacts people;
    for (const char* key : {"a2V5MQ==", "a2V5Mg==", "a2V5Mw=="})
        people.send(QStringLiteral(R"({"passwordBackupKey":"%1","T":"masterPasswordBackup"})").arg(key));
    // The drop message takes away none of the keys Y already holds: all three are still handed
    // back below.
    people.send(R"({"T":"dropMasterPasswordBackup"})");
    runTask(people.onY->synchro().launchFullSynchro());
    // All keys come back as a JSON array, oldest first, while the newest alone comes back as bare
    // text and not as an array of one. Handing keys back does not use them up, since the second
    // round still finds them.
    for (const auto& [allKeys, expected] : {std::pair{true, QStringLiteral(R"(["a2V5MQ==","a2V5Mg==","a2V5Mw=="])")},
                                            std::pair{false, QStringLiteral("a2V5Mw==")}}) {
        const auto code =
            runTask(people.onY->passwordBackups().sendContactMasterPasswordBackup(people.relationship, allKeys));
        EXPECT_EQ(runTask(readOneTimeTransfer(people.x.env, code.physicalTransferCodes,
                                              PhysicalDataTransferType::passwordRecovery)),
                  expected);
    }
    // Backups have gone from X to Y alone, so X holds nothing of Y's, and each kind of hand-back
    // fails with its own class.
    EXPECT_EQ(failureClass(people.onX->passwordBackups().sendContactMasterPasswordBackup(people.relationship, true)),
              "NoMasterPasswordBackupForThisContact");
    EXPECT_EQ(failureClass(people.onX->dataBackups().sendContactDataBackupToRestore(people.relationship)),
              "NoDataBackupForThisContact");
}

TEST(PasswordBackupForcedRefresh, ALockThatEndsTheRefreshLeavesTheFlagUnsetAndReportsNothing) {
    Contacts people;
    runTask(people.onX->passwordBackups().initMasterPasswordBackupWithTrustedContact(people.relationship));
    auto onX = people.onX;
    ShouldForceBackupUpdates flag(people.x.env->settings);
    const auto index = onX->publicDescription().index;
    // Storing no value makes the flag read as unset, so the refresh is due again. The name is
    // built from the vault's index, so index 1 would give "VAULT_1_" followed by kName.
    runTask(people.x.env->settings->set(QStringLiteral("VAULT_%1_").arg(index) + ShouldForceBackupUpdates::kName,
                                        std::nullopt));

    // The user locks while the refresh waits for the server.
    people.network.transport.delay("send-message-to-trusted-contact", std::chrono::seconds(1));
    // The task is kept and not awaited, so that the test can act while the refresh is under way.
    auto refresh = onX->synchro()._forceUpdateBackupsIfNeeded();
    // Waits until the request is really held in the transport. Locking earlier could stop the
    // refresh before it reached the server, which is a different case.
    ASSERT_TRUE(spinUntil([&] { return people.network.transport.pendingCount() > 0; }));
    onX->lock();
    // The simulated clock has to move after the lock: this lets the delayed request go on, and the
    // refresh resumes on a locked vault.
    people.network.timers->advance(std::chrono::seconds(1));
    runTask(std::move(refresh));

    // An unset flag means the refresh is still owed at a later synchronisation. A lock is an
    // ordinary end, so it leaves no report, unlike the server failure in the next test.
    EXPECT_FALSE(runTask(flag.getForced(index)));
    EXPECT_EQ(reportsTagged(people.x, "PersoSynchroMethods._forceUpdateBackupsIfNeeded"), 0);
}

TEST(PasswordBackupForcedRefresh, AFailureLeavesTheFlagUnsetAndTheWholeRefreshRunsAgain) {
    Contacts people;
    runTask(people.onX->passwordBackups().initMasterPasswordBackupWithTrustedContact(people.relationship));
    // Forget that the refresh ran, as on a device that never did it.
    auto onX = people.onX;
    ShouldForceBackupUpdates flag(people.x.env->settings);
    const auto index = onX->publicDescription().index;
    // Makes sure the flag was set to begin with; otherwise clearing it below would prove nothing.
    ASSERT_TRUE(runTask(flag.getForced(index)));
    runTask(people.x.env->settings->set(QStringLiteral("VAULT_%1_").arg(index) + ShouldForceBackupUpdates::kName,
                                        std::nullopt));
    ASSERT_FALSE(runTask(flag.getForced(index)));

    people.network.transport.forceStatus("send-message-to-trusted-contact", 500);
    // The failed refresh does not fail the synchronisation around it. What remains of it is the
    // unset flag and one report.
    EXPECT_EQ(failureClass(onX->synchro().launchDeviceSynchro()), "");
    EXPECT_FALSE(runTask(flag.getForced(index)));
    EXPECT_EQ(reportsTagged(people.x, "PersoSynchroMethods._forceUpdateBackupsIfNeeded"), 1);

    // Messages from the setup may already be waiting for Y, so the count is taken now and the
    // refresh is measured as a difference of one message.
    const auto before =
        people.network.personalServer->pendingMessages(people.relationship, syncIdOf(people.onY)).size();
    runTask(onX->synchro().launchDeviceSynchro());
    EXPECT_TRUE(runTask(flag.getForced(index)));
    EXPECT_EQ(people.network.personalServer->pendingMessages(people.relationship, syncIdOf(people.onY)).size(),
              before + 1);
    runTask(onX->synchro().launchDeviceSynchro());  // once only
    EXPECT_EQ(people.network.personalServer->pendingMessages(people.relationship, syncIdOf(people.onY)).size(),
              before + 1);
}

}  // namespace
