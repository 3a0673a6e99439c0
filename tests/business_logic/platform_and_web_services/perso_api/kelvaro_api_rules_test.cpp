// Every endpoint of the personal server client against a scripted server: the path and body it
// posts, the result it reads, its reading rule and the error values it maps.
#include "api_test_support.h"

#include <gmock/gmock.h>

namespace kelvaro {
namespace {

using testing::outcomeOf;
using testing::ScriptedServerTest;
using testing::showBool;
using testing::showText;

// Checks each client call against an answer the test scripts itself. endpoints() is a table giving
// every regular call its path, expected body, reading rule, own error values and a good answer,
// and three tests walk it: one for bodies and results, one for error values, one for status and
// body rules. Calls that read their answers differently have case lists of their own, and the last
// tests cover transport faults and very long answers. answer() sets what the server replies until
// it is called again, and requests collects what was posted. outcomeOf() turns a result or an
// exception into text, so every outcome is compared as a string.
const QString V = QStringLiteral("vault1");
const QString C = QStringLiteral("code1");
const QString S = QStringLiteral("shared1");
const QString R = QStringLiteral("rel1");

// Shows both lists of the response, so a mistake in reading either one changes the text. One event
// 3 with data x3 and one missing index 1 give "events 3:x3 missing 1".
QString showEvents(const PersoVaultEventsResponse& r) {
    QStringList parts;
    for (const auto& e : r.events) parts << QString::number(e.eventIndex) + QLatin1Char(':') + e.encryptedData;
    QStringList missing;
    for (const auto i : r.otherDevicesMissingEventIds) missing << QString::number(i);
    return QStringLiteral("events ") + parts.join(QLatin1Char(',')) + QStringLiteral(" missing ") +
           missing.join(QLatin1Char(','));
}
// The map is ordered by its numeric keys, so the text does not depend on the order in the JSON: an
// answer of {"1":8,"0":7} shows as "0->7 1->8". An empty map gives an empty text.
QString showMap(const std::map<std::int64_t, std::int64_t>& m) {
    QStringList parts;
    for (const auto& [k, v] : m) parts << QString::number(k) + QStringLiteral("->") + QString::number(v);
    return parts.join(QLatin1Char(' '));
}
QString showServerEvents(const std::vector<ServerEventResponse>& events) {
    QStringList parts;
    for (const auto& e : events) parts << QString::number(e.eventIndex);
    return parts.join(QLatin1Char(','));
}
// Shows only the device index and version; the other fields in the answer must still be there to
// be read, but their values are not compared.
QString showStatuses(const std::vector<DeviceSyncStatusResponse>& statuses) {
    QStringList parts;
    for (const auto& s : statuses) parts << QString::number(s.deviceIndex) + QLatin1Char('@') + s.appVersion;
    return parts.join(QLatin1Char(','));
}
// Prints the date after it has been parsed, so the expected text also checks that milliseconds and
// the UTC mark survive.
QString showInvitation(const TrustedContactInvitationResponse& r) {
    return r.invitationId + QLatin1Char(' ') + r.expirationDate.toIso();
}
QString showList(const QStringList& l) {
    return l.join(QLatin1Char('|'));
}
// Gives an absent value a visible text, so that it differs from an empty string.
QString showOptional(const std::optional<QString>& s) {
    return s.value_or(QStringLiteral("none"));
}

// When a call looks into the answer's body. With always it does so at any status and needs a JSON
// object; with non2xx only when the status lies outside 200 to 299; with nonEmpty whenever there
// is a body, whatever the status. EachRuleJudgesTheStatusAndTheBody spells out the cases for each.
enum class Rule { always, non2xx, nonEmpty };

// One row of the table. Rows are filled by position, so moving a field means reordering every row.
struct Endpoint {
    QString path;
    Rule rule;
    std::vector<std::pair<QString, QString>> ownErrors;  // value, exception class, in mapping order
    // Takes the client as an argument, so the table can be built without a fixture. The text it
    // returns is either the shown result or the name of the exception.
    std::function<QString(const KelvaroApi&)> call;
    // Compared as raw text: the order of the fields and the spacing count, not only the values.
    QString expectedBody;
    QString okBody;    // a success answer (rule always), answered 200
    QString okResult;  // what the call makes of it
};

// Shared by the personal and the shared vault fetch, which read the same response shape.
const QString kEvents =
    R"({"events":[{"eventIndex":3,"encryptedData":"x3","createdAt":"2026-01-15T10:00:00.000Z"}],"otherDevicesMissingEventIds":[1]})";

// Built afresh on each call. Rows that use queue or missing capture them by copy, because these
// locals are gone by the time a test runs the row; capturing by reference would leave them
// dangling. V, C, S and R live at namespace scope and need no capture.
std::vector<Endpoint> endpoints() {
    // New events carry a temporary id, for which the answer's map gives the stored index: 0
    // becomes 57 and 1 becomes 58 in the personal vault row.
    const std::vector<EncryptedEventQueueItem> queue{{0, "e0"}, {1, "e1"}};
    // Events sent again already have their final index and so use a different field name in the
    // body.
    const std::vector<EncryptedEvent> missing{{4, "m4"}};
    return {
        {"/api2/create-perso-vault",
         Rule::always,
         {},
         [](const KelvaroApi& api) { return outcomeOf(api.getVaultSyncID(C), showText); },
         R"({"appVersion":"6.1.0","syncAuthCode":"code1"})",
         R"({"vaultSyncId":"vault9"})",
         "vault9"},
        {"/api2/get-perso-vault-events",
         Rule::always,
         {},
         [](const KelvaroApi& api) { return outcomeOf(api.getPersoVaultEvents(V, C, 7, 2), showEvents); },
         R"({"appVersion":"6.1.0","vaultSyncId":"vault1","syncAuthCode":"code1","deviceIndex":2,"lastEventIndex":7})",
         kEvents,
         "events 3:x3 missing 1"},
        {"/api2/update-perso-vault-events",
         Rule::always,
         {},
         [=](const KelvaroApi& api) { return outcomeOf(api.updatePersoVaultEvents(V, C, 2, queue, missing), showMap); },
         R"({"appVersion":"6.1.0","vaultSyncId":"vault1","syncAuthCode":"code1","deviceIndex":2,)"
         R"("encryptedEventsQueue":[{"tempId":0,"encryptedData":"e0"},{"tempId":1,"encryptedData":"e1"}],)"
         R"("encryptedMissingEvents":[{"eventIndex":4,"encryptedData":"m4"}]})",
         R"({"insertedEventIdsMap":{"0":57,"1":58}})",
         "0->57 1->58"},
        {"/api2/get-device-sync-statuses",
         Rule::always,
         {},
         [](const KelvaroApi& api) { return outcomeOf(api.listDeviceSyncStatuses(V, C, 2), showStatuses); },
         R"({"appVersion":"6.1.0","vaultSyncId":"vault1","syncAuthCode":"code1","deviceIndex":2})",
         R"({"devices":[{"deviceIndex":1,"appVersion":"6.0.0","lastEventIndex":3,"missingEventIndices":[2],)"
         R"("createdAt":"2026-01-01T00:00:00.000Z","activeAt":"2026-01-15T10:00:00.000Z"}]})",
         "1@6.0.0"},
        {"/api2/update-device-sync-status",
         Rule::nonEmpty,
         {},
         [](const KelvaroApi& api) {
             // The only row with the nonEmpty rule, so the cases for that rule are tried on this
             // call alone. Here 2 is the device, 7 the last event read and 5 and 6 the indexes it
             // misses.
             return outcomeOf(api.updateDeviceSyncStatus(V, C, 2, 7, {5, 6}));
         },
         R"({"appVersion":"6.1.0","vaultSyncId":"vault1","syncAuthCode":"code1","deviceIndex":2,"lastEventIndex":7,"missingEventIds":[5,6]})",
         "",
         "ok"},
        {"/api2/get-all-perso-vault-events",
         Rule::always,
         {},
         [](const KelvaroApi& api) { return outcomeOf(api.getAllPersoVaultEvents(V, C), showServerEvents); },
         R"({"appVersion":"6.1.0","vaultSyncId":"vault1","syncAuthCode":"code1"})",
         R"({"allEvents":[{"eventIndex":0,"encryptedData":"a","createdAt":"2026-01-15T10:00:00.000Z"},)"
         R"({"eventIndex":1,"encryptedData":"b","createdAt":"2026-01-15T10:00:00.000Z"}]})",
         "0,1"},
        {"/api2/revoke-device",
         Rule::non2xx,
         {},
         [](const KelvaroApi& api) { return outcomeOf(api.revokeDevice(2, 3, C, V)); },
         R"({"appVersion":"6.1.0","vaultId":"vault1","syncAuthCode":"code1","deviceIndex":2,"deviceToRevokeIndex":3})",
         "",
         "ok"},
        {"/api2/create-shared-vault",
         Rule::always,
         {},
         [](const KelvaroApi& api) { return outcomeOf(api.createSharedVault(V, C, 2), showText); },
         R"({"appVersion":"6.1.0","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2})",
         R"({"sharedVaultId":"shared9"})",
         "shared9"},
        {"/api2/get-shared-vault-events",
         Rule::always,
         {{"revoked", "RevokedContactException"},
          {"shared_vault_access_revoked", "SharedVaultAccessRevokedException"},
          {"shared_vault_missing_error", "SharedVaultMissingException"}},
         [](const KelvaroApi& api) { return outcomeOf(api.getSharedVaultEvents(V, C, 7, 2, S), showEvents); },
         R"({"appVersion":"6.1.0","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2,"lastSharedEventIndex":7,"sharedVaultId":"shared1"})",
         kEvents,
         "events 3:x3 missing 1"},
        {"/api2/update-shared-vault-events",
         Rule::always,
         {{"shared_vault_access_revoked", "SharedVaultAccessRevokedException"}},
         [=](const KelvaroApi& api) {
             // The answer lists its keys in reverse, which shows that the result is ordered by
             // temporary id and not by arrival.
             return outcomeOf(api.updateSharedVaultEvents(V, C, 2, S, queue, missing), showMap);
         },
         R"({"appVersion":"6.1.0","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2,"sharedVaultId":"shared1",)"
         R"("encryptedEventsQueue":[{"tempId":0,"encryptedData":"e0"},{"tempId":1,"encryptedData":"e1"}],)"
         R"("encryptedMissingEvents":[{"eventIndex":4,"encryptedData":"m4"}]})",
         R"({"insertedEventIdsMap":{"1":8,"0":7}})",
         "0->7 1->8"},
        {"/api2/update-shared-vault-device-sync-status",
         Rule::non2xx,
         {{"shared_vault_access_revoked", "SharedVaultAccessRevokedException"}},
         [](const KelvaroApi& api) { return outcomeOf(api.updateSharedVaultDeviceSyncStatus(V, C, S, 2, 7, {3})); },
         R"({"appVersion":"6.1.0","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2,"sharedVaultId":"shared1","lastEventIndex":7,"missingEventIds":[3]})",
         "",
         "ok"},
        {"/api2/acknowledge-shared-vault-revocation",
         Rule::non2xx,
         {},
         [](const KelvaroApi& api) { return outcomeOf(api.acknowledgeSharedVaultRevocation(V, C, 2, S)); },
         R"({"appVersion":"6.1.0","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2,"sharedVaultId":"shared1"})",
         "",
         "ok"},
        {"/api2/invite-contact-to-shared-vault",
         Rule::non2xx,
         {{"contact_relationship_revoked", "RevokedContactException"},
          {"pending_invitation", "PendingInvitationException"},
          {"shared_vault_access_revoked", "SharedVaultAccessRevokedException"}},
         [=](const KelvaroApi& api) { return outcomeOf(api.inviteContactToSharedVault(V, C, 2, S, R, missing)); },
         R"({"appVersion":"6.1.0","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2,"sharedVaultId":"shared1",)"
         R"("contactRelationshipId":"rel1","allVaultEvents":[{"eventIndex":4,"encryptedData":"m4"}]})",
         "",
         "ok"},
        {"/api2/remove-recipient-from-shared-vault",
         Rule::non2xx,
         {},
         [](const KelvaroApi& api) { return outcomeOf(api.removeRecipientFromSharedVault(V, C, 2, S, "vault5")); },
         R"({"appVersion":"6.1.0","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2,"sharedVaultId":"shared1","recipientVaultId":"vault5"})",
         "",
         "ok"},
        {"/api2/generate-contact-invitation",
         Rule::always,
         {},
         [](const KelvaroApi& api) {
             // The invitation's code and the vault's code are separate fields in the body: "halfA"
             // protects the invitation, code1 proves who is asking.
             return outcomeOf(api.generateContactInvitation(V, C, 2, "secret-data", "halfA", R), showInvitation);
         },
         R"({"appVersion":"6.1.0","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2,"encryptedContactData":"secret-data",)"
         R"("invitationAuthCode":"halfA","contactRelationshipId":"rel1"})",
         R"({"invitationId":"inv1","expirationDate":"2026-01-22T10:00:00.000Z"})",
         "inv1 2026-01-22T10:00:00.000Z"},
        {"/api2/get-contact-invitation-data",
         Rule::always,
         {{"cannot_self_accept_invitation", "SelfInvitationException"},
          {"bad_sync_id", "ContactInvitationRevokedException"}},
         [](const KelvaroApi& api) {
             // The same error value can mean different things: "bad_sync_id" is a revoked
             // invitation here, while fetching a one-time transfer turns it into
             // PhysicalTransferBadId.
             return outcomeOf(api.getContactInvitationData(V, C, 2, "inv1", "halfA"), showText);
         },
         R"({"appVersion":"6.1.0","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2,"invitationId":"inv1","invitationAuthCode":"halfA"})",
         R"({"encryptedContactData":"secret-data"})",
         "secret-data"},
        {"/api2/get-contact-vault-id",
         Rule::always,
         {{"revoked", "RevokedContactException"}, {"pending_invitation", "PendingInvitationException"}},
         [](const KelvaroApi& api) { return outcomeOf(api.getContactVaultId(R, V, C, 2), showText); },
         R"({"appVersion":"6.1.0","contactRelationshipId":"rel1","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2})",
         R"({"contactVaultId":"vault5"})",
         "vault5"},
        {"/api2/create-trusted-contact-relationship",
         Rule::always,
         {},
         [](const KelvaroApi& api) { return outcomeOf(api.createTrustedContactRelationship(V, C, 2), showText); },
         R"({"appVersion":"6.1.0","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2})",
         R"({"contactRelationshipId":"rel9"})",
         "rel9"},
        {"/api2/clean-up-contact-relationship",
         Rule::non2xx,
         {},
         [](const KelvaroApi& api) { return outcomeOf(api.cleanupContactRelationship(R, V, C, 2)); },
         R"({"appVersion":"6.1.0","contactRelationshipId":"rel1","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2})",
         "",
         "ok"},
        {"/api2/revoke-contact-relationship",
         Rule::non2xx,
         {},
         [](const KelvaroApi& api) { return outcomeOf(api.revokeContactRelationship(R, V, C, 2)); },
         R"({"appVersion":"6.1.0","contactRelationshipId":"rel1","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2})",
         "",
         "ok"},
        {"/api2/send-message-to-trusted-contact",
         Rule::non2xx,
         {{"revoked", "RevokedContactException"}},
         [](const KelvaroApi& api) { return outcomeOf(api.sendMessageToTrustedContact(V, C, 2, R, "msg")); },
         R"({"appVersion":"6.1.0","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2,"contactRelationshipId":"rel1","encryptedMessage":"msg"})",
         "",
         "ok"},
        {"/api2/get-contact-messages",
         Rule::always,
         {{"revoked", "RevokedContactException"}, {"pending_invitation", "PendingInvitationException"}},
         [](const KelvaroApi& api) { return outcomeOf(api.getContactMessages(R, V, C, 2), showList); },
         R"({"appVersion":"6.1.0","contactRelationshipId":"rel1","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2})",
         R"({"messages":["m1","m2"]})",
         "m1|m2"},
        {"/api2/clean-up-contact-messages",
         Rule::non2xx,
         {{"revoked", "RevokedContactException"}},
         [](const KelvaroApi& api) { return outcomeOf(api.cleanUpContactMessages(R, V, C, 2)); },
         R"({"appVersion":"6.1.0","contactRelationshipId":"rel1","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2})",
         "",
         "ok"},
        {"/api2/entrust-contact-with-data-backups",
         Rule::non2xx,
         {{"revoked", "RevokedContactException"}, {"pending_invitation", "PendingInvitationException"}},
         [](const KelvaroApi& api) { return outcomeOf(api.entrustContactWithDataBackups(R, V, C, 2, "backup")); },
         R"({"appVersion":"6.1.0","contactRelationshipId":"rel1","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2,"encryptedDeviceBackups":"backup"})",
         "",
         "ok"},
        {"/api2/get-contact-data-backups",
         Rule::always,
         {{"revoked", "RevokedContactException"}, {"pending_invitation", "PendingInvitationException"}},
         [](const KelvaroApi& api) { return outcomeOf(api.getContactDataBackups(R, V, C, 2), showOptional); },
         R"({"appVersion":"6.1.0","contactRelationshipId":"rel1","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2})",
         R"({"backups":"held"})",
         "held"},
        {"/api2/stop-trusting-contact-with-data-backups",
         Rule::non2xx,
         {{"revoked", "RevokedContactException"}, {"pending_invitation", "PendingInvitationException"}},
         [](const KelvaroApi& api) { return outcomeOf(api.stopTrustingContactWithDataBackups(R, V, C, 2)); },
         R"({"appVersion":"6.1.0","contactRelationshipId":"rel1","vaultId":"vault1","vaultAuthCode":"code1","deviceIndex":2})",
         "",
         "ok"},
    };
}

// Every error value the personal server speaks besides the two that every rule maps.
const QStringList kSpecificErrors{"revoked",
                                  "contact_relationship_revoked",
                                  "pending_invitation",
                                  "shared_vault_access_revoked",
                                  "shared_vault_missing_error",
                                  "cannot_self_accept_invitation",
                                  "bad_sync_id",
                                  "expired",
                                  "already_consumed",
                                  "bad_sync_code",
                                  "unregistered_pro"};

// Puts the value between quotes without escaping it, so it suits only values free of quotes and
// backslashes.
QString errorBody(const QString& value) {
    return QStringLiteral(R"({"error":")") + value + QStringLiteral(R"("})");
}

class KelvaroApiRulesTest : public ScriptedServerTest {
protected:
    // The version appears in every expected body, so changing it means changing the whole table.
    // The base address ends in /api, yet the rows of endpoints() expect /api2 on the same host:
    // the client chooses between the two for each call.
    KelvaroApi api{QStringLiteral("6.1.0"), reporter.reporter, QStringLiteral("https://perso.test/api")};
};

TEST_F(KelvaroApiRulesTest, EveryEndpointPostsItsBodyToItsPathAndReadsItsResult) {
    for (const auto& e : endpoints()) {
        // Requests pile up across calls, so they are cleared to make the count below speak of this
        // endpoint only.
        requests.clear();
        answer(200, e.okBody);
        EXPECT_EQ(e.call(api), e.okResult) << e.path.toStdString();
        // Stops the test when nothing was posted, since the lines below read the first request.
        // Exactly one also means that the client did not repeat the call.
        ASSERT_EQ(requests.size(), 1u) << e.path.toStdString();
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].url.toString(), "https://perso.test" + e.path);
        EXPECT_EQ(requests[0].body, e.expectedBody) << e.path.toStdString();
    }
}

// A mapping that leaks from one endpoint to another is caught here: each row is tried with its own
// values and then with every value that belongs only to others.
TEST_F(KelvaroApiRulesTest, EveryEndpointMapsItsOwnErrorValuesAndNoOther) {
    for (const auto& e : endpoints()) {
        // Status 403 with a body is the one setting in which all three rules look at the error
        // value; with a 200 the non2xx rows would report success.
        const auto at = [&](const QString& body) {
            answer(403, body);
            return e.call(api);
        };
        const std::string name = e.path.toStdString();
        // These two values are mapped for every row, whatever its rule, which is why they appear
        // in neither ownErrors nor kSpecificErrors.
        EXPECT_EQ(at(errorBody("deprecated_app")), "DeprecatedAppException") << name;
        EXPECT_EQ(at(errorBody("device_revoked")), "PersoDeviceRevokedException") << name;
        QStringList own;
        for (const auto& [value, exception] : e.ownErrors) {
            EXPECT_EQ(at(errorBody(value)), exception) << name << " " << value.toStdString();
            // Collected so that the loop below can skip the values this endpoint does map.
            own << value;
        }
        for (const auto& value : kSpecificErrors) {
            if (own.contains(value)) continue;
            // A value known elsewhere must not be half understood: "revoked" sent to
            // create-perso-vault, for example, has no meaning there and ends as the general
            // refusal.
            EXPECT_EQ(at(errorBody(value)), "UnexpectedApiResult") << name << " " << value.toStdString();
        }
        // Compared exactly, and only as texts.
        for (const auto* body :
             {R"({"error":"DEVICE_REVOKED"})", R"({"error":"unknown"})", R"({"error":5})", R"({"error":null})"})
            EXPECT_EQ(at(body), "UnexpectedApiResult") << name << " " << body;
    }
}

// Every endpoint is run through all the cases of its rule, so a row given the wrong rule fails
// here even if its result and its error values are right.
TEST_F(KelvaroApiRulesTest, EachRuleJudgesTheStatusAndTheBody) {
    struct Case {
        int status;
        const char* body;
        const char* outcome;  // null: the endpoint's success
    };
    // The edges of the 2xx range are tried on purpose: 299 is still inside, so its body is not
    // read even though it is no JSON, while 300 is outside and its error value counts. At 199 the
    // body is read, but "{}" names no error and the call succeeds. A JSON object without an error
    // value is likewise a success at 403, whereas an empty body there is not. Under nonEmpty an
    // empty body is a success even at 403.
    const std::map<Rule, std::vector<Case>> cases{
        {Rule::always,
         {{200, R"({"error":"deprecated_app"})", "DeprecatedAppException"},
          {201, R"({"error":"device_revoked"})", "PersoDeviceRevokedException"},
          {200, "", "JsonFormatError"},
          {200, "[]", "JsonFormatError"},
          {200, "<html>", "JsonFormatError"},
          // A refusal of who asks, in plain text, is told as such.
          {401, "Unauthorized", "UnexpectedApiResult"},
          {403, "Forbidden", "UnexpectedApiResult"}}},
        {Rule::non2xx,
         {{200, R"({"error":"device_revoked"})", nullptr},
          {204, "", nullptr},
          {299, "not json", nullptr},
          {403, "{}", nullptr},
          {409, R"({"detail":"x"})", nullptr},
          {199, "{}", nullptr},
          {300, R"({"error":"device_revoked"})", "PersoDeviceRevokedException"},
          {403, "", "UnexpectedApiResult"},
          {400, R"({"error":"x"})", "UnexpectedApiResult"}}},
        {Rule::nonEmpty,
         {{200, "", nullptr},
          {403, "", nullptr},
          {200, "{}", nullptr},
          {403, R"({"other":1})", nullptr},
          {200, R"({"error":"device_revoked"})", "PersoDeviceRevokedException"},
          {200, "x", "JsonFormatError"}}},
    };
    for (const auto& e : endpoints()) {
        // at() throws for a rule without cases, so a new Rule value needs a list of its own above.
        for (const auto& c : cases.at(e.rule)) {
            answer(c.status, c.body);
            // A null outcome stands for the row's okResult. The list for always has none, since a
            // success there needs a body made for the endpoint, which the first test already
            // supplies.
            EXPECT_EQ(e.call(api), c.outcome ? QString::fromLatin1(c.outcome) : e.okResult)
                << e.path.toStdString() << " " << c.status << " " << c.body;
        }
    }
}

// The endpoints that read their answers by their own rules, and result readings worth a case.
TEST_F(KelvaroApiRulesTest, OwnRulesAndResultReadings) {
    const auto isPro = [](const KelvaroApi& api) { return outcomeOf(api.checkIsPro("https://pro.example"), showBool); };
    // Shows the id and the parsed date, so a success proves that both were read.
    const auto send = [](const KelvaroApi& api) {
        return outcomeOf(
            api.sendPhysicalTransferEncryptedData("data", "halfA", PhysicalDataTransferType::devicePairing, 2, C, V),
            [](const PhysicalDataTransferServerMetadata& m) { return m.syncId + ' ' + m.expirationDate.toIso(); });
    };
    // Asks for a password recovery; the type affects only what is posted, as the scripted answer
    // does not depend on it.
    const auto fetch = [](const KelvaroApi& api) {
        return outcomeOf(
            api.getPhysicalTransferEncryptedData("T1", "halfA", PhysicalDataTransferType::passwordRecovery), showText);
    };
    const auto status = [](const KelvaroApi& api) {
        return outcomeOf(api.getPhysicalTransferStatus("T1", "halfA"),
                         [](PhysicalDataTransferStatus s) { return toName(s); });
    };
    const auto cancel = [](const KelvaroApi& api) { return outcomeOf(api.cancelPhysicalTransfer("T1", "halfA")); };
    // A platform that is null and one that is absent both show as "null". The interval may have a
    // fraction, as the 90.5 case shows, unlike the emergency message's frequency, where 30.5 is a
    // format error.
    const auto versions = [](const KelvaroApi& api) {
        return outcomeOf(api.fetchAppVersionInformations(), [](const AppVersionInformationsDto& d) {
            return d.minimumAllowedAppVersion + ' ' + d.mostRecentVersionByPlatform.value("linux").value_or("null") +
                   ' ' + QString::number(d.appVersionCheckIntervalInMinutes);
        });
    };
    // Tells three states apart: no message at all is "none", a message without an English text is
    // "?", and otherwise the text itself is shown.
    const auto emergency = [](const KelvaroApi& api) {
        return outcomeOf(api.getEmergencyMessage(), [](const EmergencyMessageResponseDto& d) {
            return (d.emergencyMessageDto ? d.emergencyMessageDto->en.value_or("?") : QStringLiteral("none")) + ' ' +
                   QString::number(d.emergencyMessageCheckFrequencyInMinutes);
        });
    };
    const auto shared = [](const KelvaroApi& api) { return outcomeOf(api.createSharedVault(V, C, 2), showText); };
    // Sends empty lists, because only the reading of the answer's map is of interest here.
    const auto upload = [](const KelvaroApi& api) {
        return outcomeOf(api.updatePersoVaultEvents(V, C, 2, {}, {}), showMap);
    };
    const auto backups = [](const KelvaroApi& api) {
        return outcomeOf(api.getContactDataBackups(R, V, C, 2), showOptional);
    };
    const auto messages = [](const KelvaroApi& api) { return outcomeOf(api.getContactMessages(R, V, C, 2), showList); };

    // Unlike the cases above, each one names its call and its full outcome, since no common rule
    // covers these endpoints.
    struct Case {
        std::function<QString(const KelvaroApi&)> call;
        int status;
        QString body;
        QString outcome;
    };
    // A complete answer to a sent transfer. The cases below use it with 201, which is accepted,
    // and with 200, which is refused although the body is the same.
    const QString meta = R"({"syncId":"T1","expirationDate":"2026-01-15T10:15:00.000Z"})";
    // For checkIsPro the status comes first: 408 is a timeout even with a known error value in the
    // body, and 204 is true without the body being read, while a 200 with "{}" is false. For a
    // transfer's status an error field counts by being present, so even a null one refuses the
    // answer. Keys of the inserted map must be whole numbers without stray characters: "-1" is
    // taken, "1 " and "a" are not. Missing backups and null ones both mean none, but a number
    // there is a format error.
    const std::vector<Case> cases{
        {isPro, 408, errorBody("unregistered_pro"), "TimeOutAPIException"},
        {isPro, 404, "", "ProServerNotFoundException"},
        {isPro, 204, "not read", "true"},
        {isPro, 200, "{}", "false"},
        {isPro, 403, errorBody("unregistered_pro"), "false"},
        {isPro, 200, errorBody("deprecated_app"), "UnexpectedApiResult"},
        {isPro, 200, R"({"error":null})", "UnexpectedApiResult"},
        {isPro, 200, "", "JsonFormatError"},
        {send, 201, meta, "T1 2026-01-15T10:15:00.000Z"},
        {send, 200, meta, "UnexpectedApiResult"},
        {send, 201, "{}", "JsonFormatError"},
        {send, 201, R"({"syncId":"T1","expirationDate":"soon"})", "JsonFormatError"},
        {fetch, 200, R"({"data":"D"})", "D"},
        {fetch, 404, errorBody("bad_sync_id"), "PhysicalTransferBadId"},
        {fetch, 410, errorBody("expired"), "PhysicalTransferExpired"},
        {fetch, 410, errorBody("already_consumed"), "PhysicalTransferAlreadyConsumed"},
        {fetch, 403, errorBody("bad_sync_code"), "PhysicalTransferBadCode"},
        // Its four values only: others are answers without data.
        {fetch, 403, errorBody("device_revoked"), "JsonFormatError"},
        {fetch, 403, errorBody("deprecated_app"), "JsonFormatError"},
        {fetch, 200, "", "JsonFormatError"},
        {status, 200, R"({"syncStatus":"PENDING"})", "pending"},
        {status, 200, R"({"syncStatus":"COMPLETE"})", "complete"},
        {status, 200, R"({"syncStatus":"EXPIRED"})", "expired"},
        {status, 200, R"({"syncStatus":"pending"})", "error: Unknown TransferStatus pending"},
        {status, 404, errorBody("bad_sync_id"), "UnexpectedApiResult"},
        {status, 200, R"({"error":null,"syncStatus":"PENDING"})", "UnexpectedApiResult"},
        {cancel, 200, "", "ok"},
        {cancel, 404, "", "ok"},
        {cancel, 200, "{}", "ok"},
        {cancel, 404, errorBody("bad_sync_id"), "UnexpectedApiResult"},
        {cancel, 200, "nope", "JsonFormatError"},
        {versions, 200,
         R"({"minimumAllowedAppVersion":"5.0.0","mostRecentVersionByPlatform":{"linux":"6.2.0","windows":null},"appVersionCheckIntervalInMinutes":90.5})",
         "5.0.0 6.2.0 90.5"},
        {versions, 403, errorBody("deprecated_app"), "JsonFormatError"},
        {emergency, 200, R"({"emergencyMessage":null,"emergencyMessageCheckFrequencyMinutes":60})", "none 60"},
        {emergency, 200, R"({"emergencyMessage":{"en":"Update now"},"emergencyMessageCheckFrequencyMinutes":30})",
         "Update now 30"},
        {emergency, 200, R"({"emergencyMessageCheckFrequencyMinutes":30.5})", "JsonFormatError"},
        {shared, 408, R"({"sharedVaultId":"shared9"})", "TimeOutAPIException"},
        {upload, 200, R"({"insertedEventIdsMap":{}})", ""},
        {upload, 200, R"({"insertedEventIdsMap":{"-1":3,"12":4}})", "-1->3 12->4"},
        {upload, 200, R"({"insertedEventIdsMap":{"a":1}})", "JsonFormatError"},
        {upload, 200, R"({"insertedEventIdsMap":{"1 ":1}})", "JsonFormatError"},
        {upload, 200, R"({"insertedEventIdsMap":{"0":1.5}})", "JsonFormatError"},
        {upload, 200, "{}", "JsonFormatError"},
        {backups, 200, R"({"backups":null})", "none"},
        {backups, 200, "{}", "none"},
        {backups, 200, R"({"backups":5})", "JsonFormatError"},
        {messages, 200, R"({"messages":[]})", ""},
        {messages, 200, R"({"messages":["a",1]})", "JsonFormatError"},
    };
    // The cases do not depend on each other: each sets its own answer first, so they can be
    // reordered or extended freely.
    for (const auto& c : cases) {
        requests.clear();
        answer(c.status, c.body);
        EXPECT_EQ(c.call(api), c.outcome) << c.status << " " << c.body.toStdString();
    }
}

TEST_F(KelvaroApiRulesTest, OwnRuleEndpointsPostTheirBodies) {
    // One answer serves all the calls in the first loop, because only what they post is checked.
    // Many of them fail on it, which does no harm, as their outcomes are not looked at.
    answer(404, "");
    struct Case {
        std::function<QString(const KelvaroApi&)> call;
        QString path;
        QString body;
    };
    // Addresses are posted as they were given, including the trailing slash of the partner's. The
    // paths are split between /api and /api2, so each case states its own in full.
    const std::vector<Case> cases{
        {[](const KelvaroApi& api) { return outcomeOf(api.checkIsPro("https://pro.example"), showBool); },
         "/api/checkIsPro", R"({"appVersion":"6.1.0","proUrl":"https://pro.example"})"},
        {[](const KelvaroApi& api) { return outcomeOf(api.checkIsPartner("https://partner.example/api/"), showBool); },
         "/api/checkPartner",
         R"({"appVersion":"6.1.0","dataReceiverUrl":"https://partner.example/api/","baseVersion":"6.1.0"})"},
        {[](const KelvaroApi& api) {
             // Without a vault id the field is still posted, as null, and the code and device
             // index are kept.
             return outcomeOf(api.sendPhysicalTransferEncryptedData(
                                  "data", "halfA", PhysicalDataTransferType::dataRecovery, 2, C, std::nullopt),
                              [](const auto&) { return QString(); });
         },
         "/api2/sendEncryptedDataForOneTimeSync",
         R"({"appVersion":"6.1.0","encryptedData":"data","syncCode":"halfA","syncType":"DATA_RECOVERY","vaultSyncId":null,"vaultAuthCode":"code1","deviceIndex":2})"},
        {[](const KelvaroApi& api) {
             // The transfer type goes out as the server's own word: passwordRecovery becomes
             // PASSWORD_RECOVERY.
             return outcomeOf(
                 api.getPhysicalTransferEncryptedData("T1", "halfA", PhysicalDataTransferType::passwordRecovery),
                 showText);
         },
         "/api/getEncryptedDataForOneTimeSync",
         R"({"appVersion":"6.1.0","syncId":"T1","syncCode":"halfA","syncType":"PASSWORD_RECOVERY"})"},
        // A transfer's status and cancellation always speak of a pairing.
        {[](const KelvaroApi& api) {
             // The caller passes no type here; the client fills in the one for a pairing.
             return outcomeOf(api.getPhysicalTransferStatus("T1", "halfA"), [](auto) { return QString(); });
         },
         "/api/getOneTimeSyncStatus",
         R"({"appVersion":"6.1.0","syncId":"T1","syncCode":"halfA","syncType":"NEW_DEVICE"})"},
        {[](const KelvaroApi& api) { return outcomeOf(api.cancelPhysicalTransfer("T1", "halfA")); },
         "/api/cancelOneTimeSync",
         R"({"appVersion":"6.1.0","syncId":"T1","syncCode":"halfA","syncType":"NEW_DEVICE"})"},
        {[](const KelvaroApi& api) {
             // Nothing but the version is posted; the same holds for the emergency message below.
             return outcomeOf(api.fetchAppVersionInformations(), [](const auto&) { return QString(); });
         },
         "/api2/get-app-versions", R"({"appVersion":"6.1.0"})"},
        {[](const KelvaroApi& api) {
             return outcomeOf(api.getEmergencyMessage(), [](const auto&) { return QString(); });
         },
         "/api2/get-emergency-message", R"({"appVersion":"6.1.0"})"},
    };
    for (const auto& c : cases) {
        requests.clear();
        // The returned text is dropped on purpose: the call runs to its end, and its request is
        // then examined.
        c.call(api);
        ASSERT_EQ(requests.size(), 1u) << c.path.toStdString();
        EXPECT_EQ(requests[0].url.toString(), "https://perso.test" + c.path);
        EXPECT_EQ(requests[0].body, c.body) << c.path.toStdString();
    }
    // Only 204 names a partner.
    for (const int status : {204, 200, 201, 404}) {
        answer(status, "");
        EXPECT_EQ(outcomeOf(api.checkIsPartner("https://partner.example"), showBool), status == 204 ? "true" : "false");
    }
}

// Each fault is armed for one call, so the order here is strict: three calls meet a fault each,
// and the fourth finds the way clear.
TEST_F(KelvaroApiRulesTest, TransportFailuresReachTheCallerUnchanged) {
    // Scripted up front and left standing; only the last call gets to see it.
    answer(200, R"({"vaultSyncId":"vault9"})");
    transport.answerHtml("create-perso-vault");
    EXPECT_EQ(outcomeOf(api.getVaultSyncID(C), showText), "ServerInternalErrorException");
    // The body holds an error value that this endpoint maps, but a 503 is a server failure first,
    // so the value must not turn it into DeprecatedAppException.
    transport.forceStatus("create-perso-vault", 503, R"({"error":"deprecated_app"})");
    EXPECT_EQ(outcomeOf(api.getVaultSyncID(C), showText), "ServerInternalErrorException");
    transport.dropConnection("create-perso-vault");
    EXPECT_EQ(outcomeOf(api.getVaultSyncID(C), showText), "HttpTransportException");
    // None of the three failed calls got as far as the scripted server.
    EXPECT_TRUE(requests.empty());
    // The faults are used up, so the answer set at the start now comes through.
    EXPECT_EQ(outcomeOf(api.getVaultSyncID(C), showText), "vault9");
}

// The events of a long absence make an answer of megabytes, read away from the caller's thread:
// it reads as a short one does, its error values and its faults alike.
TEST_F(KelvaroApiRulesTest, ALongAnswerOfEventsReadsAsAShortOne) {
    QStringList events;
    // Each event takes more than 100 characters, so 2000 of them make a body of over 200,000.
    for (int i = 0; i < 2000; ++i)
        events << QStringLiteral(R"({"eventIndex":%1,"encryptedData":"%2","createdAt":"2026-01-15T10:00:00.000Z"})")
                      .arg(i)
                      .arg(QString(40, QLatin1Char('x')));
    const QString body =
        QStringLiteral(R"({"events":[)") + events.join(',') + QStringLiteral(R"(],"otherDevicesMissingEventIds":[1]})");
    // Makes the error answers long too; a bare error body would be far too short for this test.
    const QString padding(70'000, QLatin1Char('p'));
    // Sums up the response rather than listing it: the count, the last event's index and data
    // length, and the first missing index. It runs only for a success, so the lists it reads from
    // are filled.
    const auto show = [](const PersoVaultEventsResponse& r) {
        return QStringLiteral("%1 events, last %2:%3, missing %4")
            .arg(r.events.size())
            .arg(r.events.back().eventIndex)
            .arg(r.events.back().encryptedData.size())
            .arg(r.otherDevicesMissingEventIds.at(0));
    };
    // Besides the success there are two error answers, one with a value this endpoint maps and one
    // with a value it does not. The last two bodies are damaged at their very end: one loses its
    // closing two characters, the other has text in place of a number in event 1999. Both must
    // fail as a whole and not yield the events read before the damage.
    const struct {
        int status;
        QString body;
        QString outcome;
    } cases[] = {
        {200, body, "2000 events, last 1999:40, missing 1"},
        {403, QStringLiteral(R"({"error":"device_revoked","detail":")") + padding + QStringLiteral(R"("})"),
         "PersoDeviceRevokedException"},
        {200, QStringLiteral(R"({"error":"bad_sync_id","detail":")") + padding + QStringLiteral(R"("})"),
         "UnexpectedApiResult"},
        {200, body.left(body.size() - 2), "JsonFormatError"},
        {200, QString(body).replace(QStringLiteral(R"("eventIndex":1999)"), QStringLiteral(R"("eventIndex":"1999")")),
         "JsonFormatError"},
    };
    for (const auto& c : cases) {
        // Guards the test itself: should someone shorten the data, a case of 65,536 characters or
        // fewer stops the test instead of silently checking a short answer.
        ASSERT_GT(c.body.size(), 64 * 1024);
        answer(c.status, c.body);
        EXPECT_EQ(outcomeOf(api.getPersoVaultEvents(V, C, 7, 2), show), c.outcome) << c.outcome.toStdString();
    }
}

}  // namespace
}  // namespace kelvaro
