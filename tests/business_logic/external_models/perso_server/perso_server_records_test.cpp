/*
 * Checks how the server and trusted-contact records are read from JSON, written back, compared and
 * shown as text. JSON literals go through obj() to become objects, or straight to the readers that
 * take text, and malformed input has to end in JsonFormatError. Written JSON is compared as exact
 * text, so key order is part of what is pinned. The tests share no state, and each builds its own
 * records.
 */
#include "business_logic/external_models/json_object.h"
#include "business_logic/external_models/perso_server/check_password_result.h"
#include "business_logic/external_models/perso_server/data_backup.h"
#include "business_logic/external_models/perso_server/device_dto.h"
#include "business_logic/external_models/perso_server/device_metadata.h"
#include "business_logic/external_models/perso_server/device_sync_status_response.h"
#include "business_logic/external_models/perso_server/encrypted_event.h"
#include "business_logic/external_models/perso_server/physical_data_transfer.h"
#include "business_logic/external_models/perso_server/trusted_contact_data.h"
#include "business_logic/external_models/perso_server/trusted_contact_message.h"
#include "foundation/json_io.h"

#include <gtest/gtest.h>

#include <concepts>

namespace {

using namespace kelvaro;
using kelvaro::testing::obj;

// The reader does not convert between types: an index has to be an integer in the JSON, and the
// date must parse.
TEST(PersoServerEvents, ServerEventReadingRules) {
    const auto ok = ServerEventResponse::fromMap(
        obj(R"({"eventIndex":5,"encryptedData":"formatK002-a-b","createdAt":"2024-03-05T10:00:00.000Z"})"));
    EXPECT_EQ(ok.eventIndex, 5);
    EXPECT_EQ(ok.encryptedData, QStringLiteral("formatK002-a-b"));

    // Each text breaks one rule: an index written as 5.0, a missing date, a date that does not
    // parse, a null where text is needed, and an index given as a string. The value 5.0 is refused
    // although it equals 5.
    for (const char* bad :
         {R"({"eventIndex":5.0,"encryptedData":"x","createdAt":"2024-03-05T10:00:00Z"})",
          R"({"eventIndex":5,"encryptedData":"x"})", R"({"eventIndex":5,"encryptedData":"x","createdAt":"yesterday"})",
          R"({"eventIndex":5,"encryptedData":null,"createdAt":"2024-03-05T10:00:00Z"})",
          R"({"eventIndex":"5","encryptedData":"x","createdAt":"2024-03-05T10:00:00Z"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ServerEventResponse::fromMap(obj(bad)), JsonFormatError);
    }
}

// Both lists may be empty, but both keys must be there. No partial result comes back: an error in
// one entry discards the entries that were read correctly.
TEST(PersoServerEvents, OneBadEntryFailsTheWholeAnswer) {
    const auto empty = PersoVaultEventsResponse::fromJson(R"({"events":[],"otherDevicesMissingEventIds":[]})");
    EXPECT_TRUE(empty.events.empty());
    EXPECT_TRUE(empty.otherDevicesMissingEventIds.empty());

    // A date without a time is accepted here, so the failures below do not come from the short
    // form.
    const auto some = PersoVaultEventsResponse::fromJson(
        R"({"events":[{"eventIndex":7,"encryptedData":"e","createdAt":"2024-01-01"}],"otherDevicesMissingEventIds":[3,4]})");
    ASSERT_EQ(some.events.size(), 1u);
    EXPECT_EQ(some.events[0].eventIndex, 7);
    EXPECT_EQ(some.otherDevicesMissingEventIds, (std::vector<std::int64_t>{3, 4}));

    // The first text has a good entry before the one lacking its date. The others hold a
    // fractional id, leave the id list out, spell its key differently, and put a number where an
    // event object belongs; a misspelt key counts as a missing one.
    for (
        const char* bad :
        {R"({"events":[{"eventIndex":7,"encryptedData":"e","createdAt":"2024-01-01"},{"eventIndex":8,"encryptedData":"e"}],"otherDevicesMissingEventIds":[]})",
         R"({"events":[],"otherDevicesMissingEventIds":[1.5]})", R"({"events":[]})",
         R"({"events":[],"otherDevicesMissingEventIndices":[]})",
         R"({"events":[3],"otherDevicesMissingEventIds":[]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(PersoVaultEventsResponse::fromJson(bad), JsonFormatError);
    }
}

TEST(PersoServerEvents, WritersAndSyncStatus) {
    // A tempId of 0 is an ordinary value and is written, not left out as if it were unset.
    EXPECT_EQ(json::write(EncryptedEventQueueItem{0, QStringLiteral("c")}.toJson()),
              R"({"tempId":0,"encryptedData":"c"})");
    EXPECT_EQ(json::write(EncryptedEvent{12, QStringLiteral("c")}.toJson()),
              R"({"eventIndex":12,"encryptedData":"c"})");

    const auto status = DeviceSyncStatusResponse::fromMap(obj(
        R"({"deviceIndex":2,"appVersion":"1.4.0","lastEventIndex":40,"missingEventIndices":[38],"createdAt":"2024-01-01T08:00:00Z","activeAt":"2024-02-01T08:00:00.250Z"})"));
    EXPECT_EQ(status.deviceIndex, 2);
    EXPECT_EQ(status.missingEventIndices, std::vector<std::int64_t>{38});
    // The Z must survive as UTC, and the fraction .250 must be read as 250 milliseconds.
    EXPECT_TRUE(status.activeAt.isUtc());
    EXPECT_EQ(status.activeAt.millisecond(), 250);
    // The other fields are well formed, so the fraction in lastEventIndex is the one reason to
    // throw; it is neither rounded nor cut to 40.
    EXPECT_THROW(
        DeviceSyncStatusResponse::fromMap(obj(
            R"({"deviceIndex":2,"appVersion":"1","lastEventIndex":40.5,"missingEventIndices":[],"createdAt":"2024-01-01","activeAt":"2024-01-01"})")),
        JsonFormatError);
}

TEST(TrustedContactRecords, DataWritesServerVaultIdButReadsServerVaultID) {
    const TrustedContactData invitation{QStringLiteral("S2V5"), QStringLiteral("Jo"), QStringLiteral("rel-1"),
                                        std::nullopt};
    // An absent vault id is written as an explicit null, so the key is present in either case.
    const auto written = invitation.toJson();
    EXPECT_EQ(json::write(written),
              R"({"secretKey":"S2V5","name":"Jo","contactRelationshipID":"rel-1","serverVaultId":null})");
    // This gives no id whichever spelling is looked up, because the written value is null; the two
    // checks on serverVaultID and serverVaultId below are what tell the spellings apart.
    EXPECT_EQ(TrustedContactData::fromJson(written).serverVaultID, std::nullopt);

    const auto confirmed = TrustedContactData::fromJson(
        obj(R"({"secretKey":"k","name":"n","contactRelationshipID":"r","serverVaultID":"vault-9"})"));
    EXPECT_EQ(confirmed.serverVaultID, QStringLiteral("vault-9"));
    // The lower-case spelling is what this program writes, not what it reads.
    EXPECT_EQ(TrustedContactData::fromJson(
                  obj(R"({"secretKey":"k","name":"n","contactRelationshipID":"r","serverVaultId":"v"})"))
                  .serverVaultID,
              std::nullopt);
    // Unlike the vault id, secretKey is required, and leaving it out is an error.
    EXPECT_THROW(TrustedContactData::fromJson(obj(R"({"name":"n","contactRelationshipID":"r"})")), JsonFormatError);

    const auto response = TrustedContactInvitationResponse::fromMap(
        obj(R"({"invitationId":"i","expirationDate":"2024-05-01T00:00:00Z"})"));
    EXPECT_EQ(response.invitationId, QStringLiteral("i"));
    EXPECT_THROW(TrustedContactInvitationResponse::fromMap(obj(R"({"invitationId":"i","expirationDate":"later"})")),
                 JsonFormatError);
}

// Turns the outcome of reading a message into text that can be compared. The marker for success
// differs from the expected messages, so an input that is wrongly accepted fails the comparison.
// Other exception types are not caught and fail the calling test.
std::string unionFailure(std::string_view text) {
    try {
        trustedContactMessageFromJson(obj(text));
    } catch (const JsonFormatError& e) {
        return e.what();
    }
    return "<no failure>";
}

// The literals are written as the writer orders them, with "T" after the fields. As the comparison
// is on text, a literal with "T" first would fail even if it were read correctly.
TEST(TrustedContactRecords, MessagesRoundTripByTag) {
    for (const char* text :
         {R"({"serverSharedVaultID":"sv1","sharedVaultSecret":"c2VjcmV0","T":"sharedVault"})", R"({"T":"dataBackup"})",
          R"({"T":"dropDataBackup"})", R"({"passwordBackupKey":"a2V5","T":"masterPasswordBackup"})",
          R"({"T":"dropMasterPasswordBackup"})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(json::write(toJson(trustedContactMessageFromJson(obj(text)))), text);
    }
    // Keys the message does not know are ignored, not refused.
    EXPECT_EQ(trustedContactMessageFromJson(obj(R"({"T":"dataBackup","extra":1})")),
              TrustedContactMessage(DataBackupMessage{}));
}

TEST(TrustedContactRecords, UnknownKindsFailWithTheUnionMessage) {
    // The message names the key first, then the expected type, then the union's own complaint.
    const std::string prefix = R"(JSON key "T": expected TrustedContactMessage: )";
    EXPECT_EQ(unionFailure(R"({"T":"shareVault"})"), prefix + R"(Invalid union type "shareVault"!)");
    // A missing tag and a null tag give the same message, and the number 3 below is shown as "3":
    // whatever stands in the place of the tag is turned into text for the message.
    EXPECT_EQ(unionFailure(R"({"serverSharedVaultID":"a","sharedVaultSecret":"b"})"),
              prefix + R"(Invalid union type "null"!)");
    EXPECT_EQ(unionFailure(R"({"T":null})"), prefix + R"(Invalid union type "null"!)");
    EXPECT_EQ(unionFailure(R"({"T":3})"), prefix + R"(Invalid union type "3"!)");
    // Callers can also get the key and the expected type from the exception without taking the
    // message apart. The failure line is reached only if nothing was thrown.
    try {
        trustedContactMessageFromJson(obj(R"({"T":"shareVault"})"));
        ADD_FAILURE() << "no failure";
    } catch (const JsonFormatError& e) {
        EXPECT_EQ(e.key(), "T");
        EXPECT_EQ(e.expected(), "TrustedContactMessage");
    }
    // A known kind with a missing field is a field error, not a union error.
    const std::string missing = unionFailure(R"({"T":"masterPasswordBackup"})");
    // Only the field name is looked for, which leaves the rest of the wording free to change.
    EXPECT_NE(missing.find("passwordBackupKey"), std::string::npos);
}

TEST(TrustedContactRecords, WhenCallsTheCaseWithItsFields) {
    const auto describe = [](const TrustedContactMessage& m) {
        // The position of a case decides which message it serves: shared vault, data backup,
        // dropped data backup, password backup, dropped password backup. Three of the cases take
        // no arguments, so swapping two of them would still compile and would be noticed only by
        // the texts they return.
        return when(
            m, [](const QString& id, const QString& secret) { return id + QLatin1Char('/') + secret; },
            [] { return QStringLiteral("data"); }, [] { return QStringLiteral("dropData"); },
            [](const QString& key) { return QStringLiteral("key:") + key; }, [] { return QStringLiteral("dropKey"); });
    };
    EXPECT_EQ(describe(SharedVaultMessage{QStringLiteral("sv"), QStringLiteral("s")}), QStringLiteral("sv/s"));
    EXPECT_EQ(describe(MasterPasswordBackupMessage{QStringLiteral("k")}), QStringLiteral("key:k"));
    EXPECT_EQ(describe(DropDataBackupMessage{}), QStringLiteral("dropData"));
    EXPECT_EQ(describe(DropMasterPasswordBackupMessage{}), QStringLiteral("dropKey"));
}

TEST(PersoServerRecords, ValueAndIdentityEquality) {
    const DataBackupToEncrypt a{QStringLiteral("k"), QStringLiteral("c")};
    const DataBackupToEncrypt b{QStringLiteral("k"), QStringLiteral("c")};
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    // Reading back what was written must give an equal record, so both fields have to pass through
    // JSON.
    EXPECT_EQ(DataBackupToEncrypt::fromJson(a.toJson()), a);
    EXPECT_EQ(json::write(a.toJson()), R"({"syncKey":"k","authCode":"c"})");

    const TrustedContactDTO contact{
        QStringLiteral("r"), QStringLiteral("n"), std::nullopt, true, false, false, false, false};
    // The only flag set to true is invitationPending, so clearing it on the copy changes that one
    // field, and both equality and hash must take it into account.
    auto confirmed = contact;
    confirmed.invitationPending = false;
    EXPECT_NE(contact, confirmed);
    EXPECT_NE(contact.hash(), confirmed.hash());

    // Identity records have no value equality at all.
    static_assert(!std::equality_comparable<SharedVaultDTO>);
    // These assertions stop the build if someone gives the type an equality operator; the
    // DeviceDTO line shows that the concept does hold for a record compared by value.
    static_assert(!std::equality_comparable<DataBackupToRestore>);
    static_assert(std::equality_comparable<DeviceDTO>);

    const SharedVaultDTO vault{QStringLiteral("Team"),
                               {PersoSharedVaultRecipient{1, QStringLiteral("Al"), QStringLiteral("s1")}}};
    // An argument that is left out keeps the field as it was, so the single recipient is carried
    // over.
    const auto renamed = vault.copyWith(QStringLiteral("Team 2"));
    EXPECT_EQ(renamed.name, QStringLiteral("Team 2"));
    EXPECT_EQ(renamed.recipients.size(), 1u);
    // std::nullopt means keep, while an empty vector is a value of its own and clears the
    // recipients. The vault itself stays unchanged, as its text form below shows.
    EXPECT_TRUE(vault.copyWith(std::nullopt, std::vector<PersoSharedVaultRecipient>{}).recipients.empty());
    EXPECT_EQ(
        vault.toString(),
        QStringLiteral(
            "SharedVaultDTO(name: Team, recipients: [PersoSharedVaultRecipient(idx: 1, name: Al, serverId: s1)])"));

    // The backup is a string that itself contains a JSON array. It must stay a string: the reader
    // does not open the inner array, and the writer escapes its quotes again.
    const auto restore =
        DataBackupToRestore::fromJson(obj(R"({"contactSyncID":"sync-1","encryptedDataBackup":"[\"formatP003-x\"]"})"));
    EXPECT_EQ(json::write(restore.toJson()),
              R"({"contactSyncID":"sync-1","encryptedDataBackup":"[\"formatP003-x\"]"})");
}

// Pairs each text form with the part that must not appear in it. DataBackupToEncrypt holds two
// secrets, SECRET-3 and SECRET-4, so their common beginning is searched for and one check covers
// both.
TEST(PersoServerRecords, TextFormsHideSecrets) {
    const std::vector<std::pair<QString, QString>> cases{
        {toString(SharedVaultMessage{QStringLiteral("sv1"), QStringLiteral("SECRET-1")}), QStringLiteral("SECRET-1")},
        {toString(MasterPasswordBackupMessage{QStringLiteral("SECRET-2")}), QStringLiteral("SECRET-2")},
        {DataBackupToEncrypt{QStringLiteral("SECRET-3"), QStringLiteral("SECRET-4")}.toString(),
         QStringLiteral("SECRET-")},
        {DataBackupToRestore{QStringLiteral("s"), QStringLiteral("formatP003-SECRET-5")}.toString(),
         QStringLiteral("SECRET-5")},
    };
    for (const auto& [text, secret] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(text.contains(secret));
        // Leaving a secret out is not enough: the placeholder has to show that a field is there.
        EXPECT_TRUE(text.contains(QStringLiteral("<hidden>")));
    }
    // The vault's id stays readable, and only the secret beside it is replaced.
    EXPECT_EQ(
        toString(SharedVaultMessage{QStringLiteral("sv1"), QStringLiteral("x")}),
        QStringLiteral("TrustedContactMessage.sharedVault(serverSharedVaultID: sv1, sharedVaultSecret: <hidden>)"));
    EXPECT_EQ(toString(DataBackupMessage{}), QStringLiteral("TrustedContactMessage.dataBackup()"));
}

TEST(PersoServerRecords, PhysicalTransfers) {
    const auto expiry = DateTime::utc(2024, 5, 1, 12);
    const auto dto = PhysicalDataTransferDTO::fromParts(QStringLiteral("id42"), QStringLiteral("AB12"),
                                                        QStringLiteral("CD34"), expiry);
    // The parts are joined in the order given, with "-" between them, and a reader gets them back
    // by splitting on it.
    EXPECT_EQ(dto.physicalTransferCodes, QStringLiteral("id42-AB12-CD34"));
    EXPECT_EQ(dto.physicalTransferCodes.split(QLatin1Char('-')).size(), 3);
    // A part holding "-" makes a code that no longer splits back into three parts.
    const auto odd =
        PhysicalDataTransferDTO::fromParts(QStringLiteral("id-42"), QStringLiteral("AB"), QStringLiteral("CD"), expiry);
    // For these parts the code is "id-42-AB-CD", which splits into four pieces.
    EXPECT_NE(odd.physicalTransferCodes.split(QLatin1Char('-')).size(), 3);

    const auto meta =
        PhysicalDataTransferServerMetadata::fromJson(R"({"syncId":"s","expirationDate":"2024-05-01T12:00:00.000Z"})");
    // The time is compared as a value: 12:00:00.000Z in the text is noon UTC, the same as the
    // expiry built above.
    EXPECT_EQ(meta.expirationDate, expiry);
    EXPECT_THROW(PhysicalDataTransferServerMetadata::fromJson(R"({"syncId":"s"})"), JsonFormatError);

    // The wire name need not resemble the enumerator: devicePairing is sent as NEW_DEVICE. The
    // text form further down uses the enumerator's own name, so the two must not be used in place
    // of each other.
    EXPECT_EQ(toWire(PhysicalDataTransferType::devicePairing), QStringLiteral("NEW_DEVICE"));
    EXPECT_EQ(toWire(PhysicalDataTransferType::dataRecovery), QStringLiteral("DATA_RECOVERY"));
    EXPECT_EQ(toString(PhysicalDataTransferType::passwordRecovery),
              QStringLiteral("PhysicalDataTransferType.passwordRecovery"));
    EXPECT_EQ(physicalDataTransferStatusFromWire(QStringLiteral("COMPLETE")), PhysicalDataTransferStatus::complete);
    // Matching is case-sensitive, and an unknown status gives an empty optional, where the JSON
    // readers above throw.
    EXPECT_EQ(physicalDataTransferStatusFromWire(QStringLiteral("complete")), std::nullopt);
    EXPECT_EQ(toString(PhysicalDataTransferStatus::expired), QStringLiteral("PhysicalDataTransferStatus.expired"));
}

// The fallback is a fixed description, question marks included, so any change to these values has
// to be made here as well.
TEST(PersoServerRecords, DeviceMetadataFallback) {
    const auto fallback = DeviceMetadata::fallback();
    EXPECT_EQ(fallback.osFamily, QStringLiteral("windows"));
    EXPECT_EQ(fallback.osNameAndVersion, QStringLiteral("Windows version ???"));
    EXPECT_EQ(fallback.deviceType, QStringLiteral("PC"));
    EXPECT_EQ(fallback.deviceName, QStringLiteral("Unknown PC"));
    EXPECT_EQ(fallback.installType, InstallType::msi);

    // The alternative converts to the result type without a cast, and callers find out which
    // outcome they hold by asking for its type.
    const CheckPasswordResult temporized = CheckPasswordTemporized{DateTime::utc(2024, 1, 1)};
    EXPECT_TRUE(std::holds_alternative<CheckPasswordTemporized>(temporized));
}

}  // namespace
