// The fake personal server refuses what the real one refuses, and the fake transport's faults
// behave as the network would: engine tests rely on both.
#include "support/fake_personal_server.h"
#include "api_test_support.h"
#include "support/fake_clock.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

namespace kelvaro {
namespace {

using ::testing::ElementsAre;
using testing::FakeClock;
using testing::outcomeOf;
using testing::runTask;
using testing::showBool;
using testing::showText;

// Drives a KelvaroApi client through an in-memory transport into a fake server, so a test sees the
// outcome a caller of the client would see. The fixture registers the server for the host the
// client is built with, and newVault() gives a test its vaults. Tests act through api, and where
// the answer alone proves too little they read the server's own state, such as eventsOf() or
// sharedVaultMembers(). Expiry follows clock and delayed answers follow timers; the two are
// advanced separately. Faults are armed before the call they are meant for, either on the server
// or on the transport.
class FakePersonalServerTest : public ::testing::Test {
protected:
    // The body runs once all members are initialised, so transport and server exist here although
    // they are declared further down. The host must match the one in api's base URL.
    FakePersonalServerTest() { transport.registerServer(QUrl("https://perso.test"), server); }

    // A registered vault with its first device.
    struct Device {
        QString vaultId;
        QString auth;
        std::int64_t index;
    };
    // Waits for the server to hand out the vault id, then keeps it with the code that created it,
    // since later calls need both. The index 1 is set here, not read from the answer.
    Device newVault(const QString& auth) { return {runTask(api.getVaultSyncID(auth)), auth, 1}; }

    // A fixed start lets the tests state expiry dates exactly. The server shares this object, so
    // advance() moves the server's idea of now as well.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::utc(2026, 1, 15, 10));
    std::shared_ptr<testing::FakeTimerFactory> timers = std::make_shared<testing::FakeTimerFactory>();
    // Members are initialised in declaration order, so timers has to stay above transport, and
    // clock above server.
    testing::FakeTransport transport{timers};
    // Keeps the transport installed while the fixture lives. Being declared after transport, it is
    // destroyed before it.
    std::unique_ptr<testing::FakeTransport::Installation> installation = transport.install();
    std::shared_ptr<testing::FakePersonalServer> server = std::make_shared<testing::FakePersonalServer>(clock);
    testing::ScopedRecordingReporter reporter;
    KelvaroApi api{"6.1.0", reporter.reporter, "https://perso.test/api"};
};

// The order matters: the minimum version is raised last, because from then on the fixture's own
// client, at 6.1.0, is refused.
TEST_F(FakePersonalServerTest, VaultsCheckTheirCodeDevicesAndTheAppVersion) {
    const auto a = newVault("auth-A");
    runTask(api.updateDeviceSyncStatus(a.vaultId, a.auth, 1, -1, {}));
    // Device 2 first appears with this report. Its last index of -1 lies just below the first
    // event index, 0, so it stands for a device that has read nothing yet.
    runTask(api.updateDeviceSyncStatus(a.vaultId, a.auth, 2, -1, {}));
    // A wrong code or an unknown vault has no error value of its own: the plain-text refusal is
    // told as the refusal it is, never a success.
    EXPECT_EQ(outcomeOf(api.getAllPersoVaultEvents(a.vaultId, "wrong"), [](const auto&) { return QString(); }),
              "UnexpectedApiResult");
    // The success formatter yields an empty text, so a call that got through would fail the
    // comparison.
    EXPECT_EQ(outcomeOf(api.getPersoVaultEvents("vault99", a.auth, -1, 1), [](const auto&) { return QString(); }),
              "UnexpectedApiResult");

    // Device 1 removes device 2, which is then refused everywhere and no longer listed.
    runTask(api.revokeDevice(1, 2, a.auth, a.vaultId));
    EXPECT_EQ(outcomeOf(api.getPersoVaultEvents(a.vaultId, a.auth, -1, 2), [](const auto&) { return QString(); }),
              "PersoDeviceRevokedException");
    // The write is refused like the read above, so revocation does not depend on the kind of call.
    EXPECT_EQ(outcomeOf(api.updateDeviceSyncStatus(a.vaultId, a.auth, 2, -1, {})), "PersoDeviceRevokedException");
    const auto statuses = runTask(api.listDeviceSyncStatuses(a.vaultId, a.auth, 1));
    // Asserted, not just expected, because the next lines index the first element.
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].deviceIndex, 1);
    EXPECT_EQ(statuses[0].createdAt, DateTime::utc(2026, 1, 15, 10));

    // Too old an app is refused, but may still learn which versions are allowed.
    server->setMinimumAllowedAppVersion("6.2.0");
    // This refused attempt must not use up a vault id: the same code gets "vault2" below, the next
    // after auth-A's vault.
    EXPECT_EQ(outcomeOf(api.getVaultSyncID("auth-B"), showText), "DeprecatedAppException");
    EXPECT_EQ(runTask(api.fetchAppVersionInformations()).minimumAllowedAppVersion, "6.2.0");
    // Versions have to be compared number by number: 10 is above 2, so 6.10.0 passes a minimum of
    // 6.2.0, while a plain text comparison would put it below.
    EXPECT_EQ(
        outcomeOf(KelvaroApi("6.10.0", reporter.reporter, "https://perso.test/api").getVaultSyncID("auth-B"), showText),
        "vault2");
}

TEST_F(FakePersonalServerTest, ServiceQuestions) {
    // Registered with a trailing slash and asked about without one; the partner is done the other
    // way round. Both must match, so the slash makes no difference in either direction.
    server->registerProServer("https://pro.example/");
    server->registerPartner("https://partner.example");
    server->setEmergencyMessage(boost::json::object{{"en", "Update now"}}, 30);
    EXPECT_EQ(outcomeOf(api.checkIsPro("https://pro.example"), showBool), "true");
    // An unknown address is a plain "false", not an exception.
    EXPECT_EQ(outcomeOf(api.checkIsPro("https://other.example"), showBool), "false");
    EXPECT_EQ(outcomeOf(api.checkIsPartner("https://partner.example/"), showBool), "true");
    EXPECT_EQ(outcomeOf(api.checkIsPartner("https://other.example"), showBool), "false");
    const auto message = runTask(api.getEmergencyMessage());
    EXPECT_EQ(message.emergencyMessageDto->en, "Update now");
    EXPECT_EQ(message.emergencyMessageCheckFrequencyInMinutes, 30);
}

// The calls that must fail come before the good fetch, which proves that a wrong code, id or type
// does not consume the transfer.
TEST_F(FakePersonalServerTest, OneTimeTransfersServeOnceBeforeTheyExpire) {
    const auto a = newVault("auth-A");
    const auto pairing = PhysicalDataTransferType::devicePairing;
    const auto sent = runTask(api.sendPhysicalTransferEncryptedData("secret", "halfA", pairing, 1, a.auth, a.vaultId));
    // Fifteen minutes after the clock's 10:00.
    EXPECT_EQ(sent.expirationDate, DateTime::utc(2026, 1, 15, 10, 15));
    const auto status = [&](const QString& id) {
        return outcomeOf(api.getPhysicalTransferStatus(id, "halfA"),
                         [](PhysicalDataTransferStatus s) { return toName(s); });
    };
    const auto fetch = [&](const QString& id, const QString& code, PhysicalDataTransferType type) {
        return outcomeOf(api.getPhysicalTransferEncryptedData(id, code, type), showText);
    };
    EXPECT_EQ(status(sent.syncId), "pending");
    EXPECT_EQ(fetch(sent.syncId, "halfB", pairing), "PhysicalTransferBadCode");
    EXPECT_EQ(fetch("transfer99", "halfA", pairing), "PhysicalTransferBadId");
    // Right id and code but another transfer type: answered as an unknown id, not as a bad code.
    EXPECT_EQ(fetch(sent.syncId, "halfA", PhysicalDataTransferType::dataRecovery), "PhysicalTransferBadId");
    // This fetch consumes the transfer, so the status turns to complete and the identical call
    // below is refused.
    EXPECT_EQ(fetch(sent.syncId, "halfA", pairing), "secret");
    EXPECT_EQ(status(sent.syncId), "complete");
    EXPECT_EQ(fetch(sent.syncId, "halfA", pairing), "PhysicalTransferAlreadyConsumed");

    // A recovery is asked about as a pairing, as the client always does.
    const auto later = runTask(api.sendPhysicalTransferEncryptedData(
        "other", "halfA", PhysicalDataTransferType::passwordRecovery, 1, a.auth, a.vaultId));
    // One minute past the fifteen-minute lifetime. The transfer was made at 10:00, expires at
    // 10:15 and is asked about at 10:16.
    clock->advance(std::chrono::minutes(16));
    EXPECT_EQ(status(later.syncId), "expired");
    EXPECT_EQ(fetch(later.syncId, "halfA", PhysicalDataTransferType::passwordRecovery), "PhysicalTransferExpired");
    // Cancelling still works after expiry. Afterwards the id is no longer reported as expired; the
    // status call has no error of its own for that.
    runTask(api.cancelPhysicalTransfer(later.syncId, "halfA"));
    EXPECT_EQ(status(later.syncId), "UnexpectedApiResult");
    EXPECT_EQ(outcomeOf(api.sendPhysicalTransferEncryptedData("x", "y", pairing, 1, "wrong", a.vaultId),
                        [](const auto& m) { return m.syncId; }),
              "UnexpectedApiResult");

    // A request over the servers' 16 MiB is refused unread, as the HTTP host refuses it, also when
    // it comes through the in-memory transport; a transfer just under it is taken.
    const qsizetype envelope = 400;
    // The first size leaves 400 characters for the other JSON fields and stays under the limit. In
    // the second the payload alone equals the limit, so those fields push the body over it.
    for (const qsizetype size : {testing::FakePersonalServer::kMaxRequestBodyBytes - envelope,
                                 testing::FakePersonalServer::kMaxRequestBodyBytes}) {
        SCOPED_TRACE(size);
        // Counted anew in each round, since earlier transfers may still be held; only the
        // difference shows whether this one was stored.
        const int before = server->transferCount();
        const auto outcome = outcomeOf(api.sendPhysicalTransferEncryptedData(QString(size, QLatin1Char('x')), "halfA",
                                                                             pairing, 1, a.auth, a.vaultId),
                                       [](const auto&) { return QStringLiteral("sent"); });
        const bool fits = size < testing::FakePersonalServer::kMaxRequestBodyBytes;
        EXPECT_EQ(outcome, fits ? "sent" : "UnexpectedApiResult");
        EXPECT_EQ(server->transferCount(), before + (fits ? 1 : 0));
    }
}

// Vault a invites, b accepts and c stays outside, so each answer can be checked from both sides
// and from a stranger's.
TEST_F(FakePersonalServerTest, TrustedContactsInviteMessageAndBackUp) {
    const auto a = newVault("auth-A");
    const auto b = newVault("auth-B");
    const auto c = newVault("auth-C");
    const QString rel = runTask(api.createTrustedContactRelationship(a.vaultId, a.auth, 1));
    const auto invitation = runTask(api.generateContactInvitation(a.vaultId, a.auth, 1, "contact-data", "halfA", rel));
    // Seven days after the clock's start on 15 January.
    EXPECT_EQ(invitation.expirationDate, DateTime::utc(2026, 1, 22, 10));
    // Reuses the one invitation made above with a chosen vault and code, so the order of the
    // accept() calls below decides who gets it.
    const auto accept = [&](const Device& d, const QString& code) {
        return outcomeOf(api.getContactInvitationData(d.vaultId, d.auth, 1, invitation.invitationId, code), showText);
    };
    const auto vaultIdFor = [&](const Device& d) {
        return outcomeOf(api.getContactVaultId(rel, d.vaultId, d.auth, 1), showText);
    };
    const auto messagesFor = [&](const Device& d) {
        return outcomeOf(api.getContactMessages(rel, d.vaultId, d.auth, 1),
                         [](const QStringList& l) { return l.join('|'); });
    };

    EXPECT_EQ(vaultIdFor(a), "PendingInvitationException");
    // Sent while nobody has accepted yet. The message must wait and reach b first, as
    // "early|second" checks below.
    runTask(api.sendMessageToTrustedContact(a.vaultId, a.auth, 1, rel, "early"));
    EXPECT_EQ(accept(a, "halfA"), "SelfInvitationException");
    // Neither a's own attempt nor this wrong code uses up the invitation, since b still accepts it
    // next. A wrong code is told the same way as an invitation already taken, which c meets below.
    EXPECT_EQ(accept(b, "halfX"), "ContactInvitationRevokedException");
    EXPECT_EQ(accept(b, "halfA"), "contact-data");
    EXPECT_EQ(accept(c, "halfA"), "ContactInvitationRevokedException");
    EXPECT_EQ(vaultIdFor(a), b.vaultId);
    EXPECT_EQ(vaultIdFor(b), a.vaultId);
    EXPECT_EQ(vaultIdFor(c), "UnexpectedApiResult");  // not a party: refused in plain text

    runTask(api.sendMessageToTrustedContact(a.vaultId, a.auth, 1, rel, "second"));
    EXPECT_EQ(messagesFor(b), "early|second");
    // The sender does not get its own messages back.
    EXPECT_EQ(messagesFor(a), "");
    runTask(api.cleanUpContactMessages(rel, b.vaultId, b.auth, 1));
    EXPECT_EQ(messagesFor(b), "");

    // A entrusts its backup to B: B holds it, A does not.
    runTask(api.entrustContactWithDataBackups(rel, a.vaultId, a.auth, 1, "a-backup"));
    EXPECT_EQ(runTask(api.getContactDataBackups(rel, b.vaultId, b.auth, 1)), "a-backup");
    EXPECT_EQ(runTask(api.getContactDataBackups(rel, a.vaultId, a.auth, 1)), std::nullopt);
    runTask(api.stopTrustingContactWithDataBackups(rel, a.vaultId, a.auth, 1));
    // Asks the server itself, so the copy is known to be gone and not merely withheld from b.
    EXPECT_EQ(server->dataBackupHeldBy(rel, b.vaultId), std::nullopt);

    // Once revoked, the relationship only answers "revoked" until a side cleans it up.
    runTask(api.revokeContactRelationship(rel, a.vaultId, a.auth, 1));
    EXPECT_EQ(messagesFor(b), "RevokedContactException");
    // Vault a did the revoking, yet b is bound by it too.
    EXPECT_EQ(outcomeOf(api.sendMessageToTrustedContact(b.vaultId, b.auth, 1, rel, "late")), "RevokedContactException");
    runTask(api.cleanupContactRelationship(rel, b.vaultId, b.auth, 1));
    EXPECT_FALSE(server->hasRelationship(rel));
    // The relationship is gone from the server, but a former party still hears "revoked", unlike c
    // above, which was never a party and got a plain refusal.
    EXPECT_EQ(vaultIdFor(a), "RevokedContactException");
}

TEST_F(FakePersonalServerTest, SharedVaultsAnswerTheirMembersOnly) {
    const auto a = newVault("auth-A");
    const auto b = newVault("auth-B");
    const QString shared = runTask(api.createSharedVault(a.vaultId, a.auth, 1));
    runTask(api.updateSharedVaultEvents(a.vaultId, a.auth, 1, shared, {{0, "s0"}, {1, "s1"}}, {}));
    // Reads from the start, as -1 lies below the first index, and joins the payloads so that
    // content and order are compared together.
    const auto eventsFor = [&](const Device& d, const QString& id) {
        return outcomeOf(api.getSharedVaultEvents(d.vaultId, d.auth, -1, 1, id), [](const PersoVaultEventsResponse& r) {
            QStringList texts;
            for (const auto& e : r.events) texts << e.encryptedData;
            return texts.join(',');
        });
    };
    // An existing vault that b may not read and an id that does not exist give different errors.
    EXPECT_EQ(eventsFor(b, shared), "SharedVaultAccessRevokedException");
    EXPECT_EQ(eventsFor(a, "shared99"), "SharedVaultMissingException");

    const QString rel = runTask(api.createTrustedContactRelationship(a.vaultId, a.auth, 1));
    EXPECT_EQ(outcomeOf(api.inviteContactToSharedVault(a.vaultId, a.auth, 1, shared, rel, {})),
              "PendingInvitationException");
    const auto invitation = runTask(api.generateContactInvitation(a.vaultId, a.auth, 1, "data", "half", rel));
    // Called for its effect: reading the invitation data is what accepts it.
    runTask(api.getContactInvitationData(b.vaultId, b.auth, 1, invitation.invitationId, "half"));
    // The relationship now holds, but b is not a member of the shared vault, and only that
    // membership entitles it to invite.
    EXPECT_EQ(outcomeOf(api.inviteContactToSharedVault(b.vaultId, b.auth, 1, shared, rel, {})),
              "SharedVaultAccessRevokedException");
    runTask(api.inviteContactToSharedVault(a.vaultId, a.auth, 1, shared, rel, {{0, "s0"}, {1, "s1"}}));
    EXPECT_THAT(server->sharedVaultMembers(shared), ElementsAre(a.vaultId, b.vaultId));
    EXPECT_EQ(eventsFor(b, shared), "s0,s1");

    // Revoking the contact cuts the member it let in; removal ends the membership.
    runTask(api.revokeContactRelationship(rel, a.vaultId, a.auth, 1));
    // The error changes with the cause: first the broken relationship, then, after the removal
    // below, the lost access.
    EXPECT_EQ(eventsFor(b, shared), "RevokedContactException");
    runTask(api.removeRecipientFromSharedVault(a.vaultId, a.auth, 1, shared, b.vaultId));
    EXPECT_EQ(eventsFor(b, shared), "SharedVaultAccessRevokedException");
    EXPECT_EQ(outcomeOf(api.updateSharedVaultDeviceSyncStatus(b.vaultId, b.auth, shared, 1, 1, {})),
              "SharedVaultAccessRevokedException");
    // Vault b confirms its own removal; afterwards the member list holds only a.
    runTask(api.acknowledgeSharedVaultRevocation(b.vaultId, b.auth, 1, shared));
    EXPECT_THAT(server->sharedVaultMembers(shared), ElementsAre(a.vaultId));
}

TEST_F(FakePersonalServerTest, AShortenedMapStillStoresEveryEvent) {
    const auto a = newVault("auth-A");
    server->shortenNextInsertedEventIdsMap();
    const auto inserted =
        runTask(api.updatePersoVaultEvents(a.vaultId, a.auth, 1, {{0, "e0"}, {1, "e1"}, {2, "e2"}}, {}));
    // Temporary ids map to stored indexes. Three events went up and only two are told; the entry
    // for temporary id 2 is left out although its event was stored.
    EXPECT_EQ(inserted, (std::map<std::int64_t, std::int64_t>{{0, 0}, {1, 1}}));
    EXPECT_EQ(server->eventsOf(a.vaultId).size(), 3u);
    // The shortening applies to one answer only: one event sent, one entry back.
    EXPECT_EQ(runTask(api.updatePersoVaultEvents(a.vaultId, a.auth, 1, {{0, "e3"}}, {})).size(), 1u);
}

TEST_F(FakePersonalServerTest, ResentEventsGoOnlyWhereADeviceReportedAGapAndFetchFaultsLeaveTheLogIntact) {
    const auto a = newVault("auth-A");
    runTask(api.updatePersoVaultEvents(a.vaultId, a.auth, 1, {{0, "e0"}, {1, "e1"}, {2, "e2"}}, {}));
    // Reads the server's log directly, so faults that touch only an answer do not show here.
    const auto stored = [&] {
        QStringList texts;
        for (const auto& e : server->eventsOf(a.vaultId))
            texts << QString::number(e.eventIndex) + "=" + e.encryptedData;
        return texts;
    };
    server->loseStoredEvent(a.vaultId, 1);
    server->loseStoredEvent(a.vaultId, 2);
    // Device 2 claims to have read up to index 2 but to miss 1. Index 2 is lost as well, yet
    // nobody reports it.
    runTask(api.updateDeviceSyncStatus(a.vaultId, a.auth, 2, 2, {1}));
    // Only the reported index takes a copy sent again: the hole is filled, and while the device
    // still reports it (it could not read the copy) a later copy replaces it. Other stored events,
    // unreported holes and indexes never given out are left alone.
    runTask(api.updatePersoVaultEvents(a.vaultId, a.auth, 1, {}, {{0, "x0"}, {1, "e1"}, {2, "x2"}, {7, "x7"}}));
    EXPECT_THAT(stored(), ElementsAre("0=e0", "1=e1"));
    runTask(api.updatePersoVaultEvents(a.vaultId, a.auth, 1, {}, {{1, "r1"}}));
    EXPECT_THAT(stored(), ElementsAre("0=e0", "1=r1"));
    // An empty list withdraws the report, so the next copy for index 1 is ignored and "r1" stays.
    runTask(api.updateDeviceSyncStatus(a.vaultId, a.auth, 2, 2, {}));
    runTask(api.updatePersoVaultEvents(a.vaultId, a.auth, 1, {}, {{1, "x1"}}));
    EXPECT_THAT(stored(), ElementsAre("0=e0", "1=r1"));

    const auto fetched = [&] {
        QStringList texts;
        for (const auto& e : runTask(api.getPersoVaultEvents(a.vaultId, a.auth, -1, 1)).events)
            texts << QString::number(e.eventIndex) + "=" + e.encryptedData;
        return texts;
    };
    server->dropFromNextFetch({0});
    // Both faults act on the same next fetch: event 0 is left out and event 1 altered. The fetch
    // after it is whole again.
    server->damageInNextFetch(1, "damaged");
    EXPECT_THAT(fetched(), ElementsAre("1=damaged"));
    EXPECT_THAT(fetched(), ElementsAre("0=e0", "1=r1"));

    // A dropped answer: the server stored the event, the caller never learns its index.
    server->dropNextAnswer("update-perso-vault-events");
    EXPECT_EQ(outcomeOf(api.updatePersoVaultEvents(a.vaultId, a.auth, 1, {{0, "e3"}}, {}),
                        [](const auto&) { return QString(); }),
              "HttpTransportException");
    // Events 0 and 1 plus the new one, stored although the caller got an exception.
    EXPECT_EQ(stored().size(), 3);
}

TEST_F(FakePersonalServerTest, TransportFaultsActLikeTheNetwork) {
    const auto a = newVault("auth-A");
    // Builds a new request on each call, so every fault below meets an upload of its own.
    const auto upload = [&] { return api.updatePersoVaultEvents(a.vaultId, a.auth, 1, {{0, "e"}}, {}); };

    // A lost answer: the server stored the event, the caller never learns its index.
    transport.loseAnswer("update-perso-vault-events");
    EXPECT_EQ(outcomeOf(upload(), [](const auto&) { return QString(); }), "HttpTransportException");
    EXPECT_EQ(server->eventsOf(a.vaultId).size(), 1u);
    // A dropped connection: the server saw nothing.
    transport.dropConnection("update-perso-vault-events");
    EXPECT_EQ(outcomeOf(upload(), [](const auto&) { return QString(); }), "HttpTransportException");
    EXPECT_EQ(server->eventsOf(a.vaultId).size(), 1u);
    // To the caller a lost answer and a dropped connection look the same; only the transport's
    // record tells whether the server was reached.
    EXPECT_FALSE(transport.exchangesTo("update-perso-vault-events").back().reachedServer);

    // A delay holds the answer until the test's timers reach it; even an undelayed answer
    // comes on a later turn of the event loop.
    transport.delay("get-perso-vault-events", std::chrono::seconds(5));
    auto fetch = api.getPersoVaultEvents(a.vaultId, a.auth, -1, 1);
    auto quick = api.listDeviceSyncStatuses(a.vaultId, a.auth, 1);
    // Both requests are under way before either result is awaited.
    EXPECT_EQ(transport.pendingCount(), 2);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(transport.pendingCount(), 1);
    EXPECT_EQ(runTask(std::move(quick)).size(), 1u);
    // Four of the five seconds: the answer must still be held. One more second reaches the delay
    // exactly and releases it.
    timers->advance(std::chrono::seconds(4));
    EXPECT_EQ(transport.pendingCount(), 1);
    timers->advance(std::chrono::seconds(1));
    EXPECT_EQ(transport.pendingCount(), 0);
    EXPECT_EQ(runTask(std::move(fetch)).events.size(), 1u);
}

}  // namespace
}  // namespace kelvaro
