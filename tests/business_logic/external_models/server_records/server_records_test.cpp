/*
 * Checks how records from the server are parsed, compared and written: emergency messages, app
 * version data, install types, answer enums and website entries. Emergency messages pass through
 * two stages, a DTO that mirrors the JSON with optional fields and a message with defaults filled
 * in and dates parsed. The DTOs reject wrong types with JsonFormatError, whereas enum lookups
 * return an empty optional or a fallback for unknown texts. Where equality is custom, the tests
 * check hash() beside it, because equal values need equal hashes.
 */
#include "business_logic/external_models/json_object.h"
#include "business_logic/external_models/server_records/app_version_informations_dto.h"
#include "business_logic/external_models/server_records/emergency_message.h"
#include "business_logic/external_models/server_records/install_type.h"
#include "business_logic/external_models/server_records/server_answer_enums.h"
#include "business_logic/external_models/server_records/website_config.h"
#include "foundation/json_io.h"

#include <gtest/gtest.h>

namespace {

using namespace kelvaro;
using kelvaro::testing::obj;

// The frequency is held as a floating value but must arrive as a JSON integer: 30 is read as 30.0,
// while 30.0 in the document is refused like 30.5.
TEST(EmergencyMessageRecords, ResponseFrequencyMustBeAJsonInteger) {
    const auto none = EmergencyMessageResponseDto::fromJson(
        obj(R"({"emergencyMessage":null,"emergencyMessageCheckFrequencyMinutes":30})"));
    // A null message is valid and means there is none; the interval still has to come through,
    // since it is needed with or without a message.
    EXPECT_FALSE(none.emergencyMessageDto);
    EXPECT_EQ(none.emergencyMessageCheckFrequencyInMinutes, 30.0);
    const auto interval = EmergencyMessageWithCheckInterval::fromDTO(none);
    EXPECT_FALSE(interval.message);
    EXPECT_EQ(interval.checkIntervalInMinutes, 30.0);

    // Besides the number forms, these cover a missing frequency, a message that is not an object,
    // and wrongly typed fields inside the message, which must fail the whole response.
    for (const char* bad :
         {R"({"emergencyMessageCheckFrequencyMinutes":30.5})", R"({"emergencyMessageCheckFrequencyMinutes":30.0})",
          R"({"emergencyMessage":null})", R"({"emergencyMessage":"x","emergencyMessageCheckFrequencyMinutes":30})",
          R"({"emergencyMessage":{"hideWindows":"yes"},"emergencyMessageCheckFrequencyMinutes":1})",
          R"({"emergencyMessage":{"en":5},"emergencyMessageCheckFrequencyMinutes":1})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(EmergencyMessageResponseDto::fromJson(obj(bad)), JsonFormatError);
    }
}

// The key set and order are fixed: absent fields are written as null and the unknown key is
// dropped. Reading that output again must give an equal DTO, so null and absent mean the same
// here.
TEST(EmergencyMessageRecords, DtoWritesTwelveKeysInOrderWithNulls) {
    const auto dto = EmergencyMessageDto::fromJson(obj(R"({"en":"Hello","hideLinux":true,"unknown":1})"));
    EXPECT_EQ(json::write(dto.toJson()),
              R"({"publishDate":null,"maxDate":null,"minVersion":null,"maxVersion":null,"hideAndroid":null,)"
              R"("hideWindows":null,"hideIOS":null,"hideMacOS":null,"hideLinux":true,"link":null,"fr":null,)"
              R"("en":"Hello"})");
    EXPECT_EQ(EmergencyMessageDto::fromJson(dto.toJson()), dto);
}

// The message has both languages in a fixed order, fr then en, even when the server sent only one.
// Flags the DTO lacks become false, so a message is shown on a platform unless hidden there.
TEST(EmergencyMessageRecords, MessageFromAnEnglishOnlyDto) {
    const auto dto = EmergencyMessageDto::fromJson(obj(R"({"en":"Update now"})"));
    const auto message = EmergencyMessage::fromDTO(dto);
    ASSERT_EQ(message.texts.size(), 2u);
    // QString compares a null text equal to an empty one, so this line accepts either for the
    // missing French text.
    EXPECT_EQ(message.texts[0], std::make_pair(QStringLiteral("fr"), QString()));
    EXPECT_EQ(message.texts[1], std::make_pair(QStringLiteral("en"), QStringLiteral("Update now")));
    EXPECT_FALSE(message.publishDate);
    EXPECT_FALSE(message.maxDate);
    EXPECT_FALSE(message.hideAndroid || message.hideIOS || message.hideMacOS || message.hideWindows ||
                 message.hideLinux);

    // A second message built from the same JSON must match by value and hash; changing a single
    // flag must then break equality.
    const auto again = EmergencyMessage::fromDTO(EmergencyMessageDto::fromJson(obj(R"({"en":"Update now"})")));
    EXPECT_EQ(message, again);
    EXPECT_EQ(message.hash(), again.hash());

    auto shown = again;
    shown.hideWindows = true;
    EXPECT_NE(message, shown);
}

// 11:00 at +01:00 is 10:00 UTC, so a and b are the same instant and must also hash alike. The
// third date has no offset and is not UTC; the flag keeps it unequal even on a machine whose local
// zone is UTC, where the instants coincide.
TEST(EmergencyMessageRecords, DatesCompareByInstantAndUtcFlag) {
    const auto a =
        EmergencyMessage::fromDTO(EmergencyMessageDto::fromJson(obj(R"({"publishDate":"2024-03-05T10:00:00Z"})")));
    const auto b =
        EmergencyMessage::fromDTO(EmergencyMessageDto::fromJson(obj(R"({"publishDate":"2024-03-05T11:00:00+01:00"})")));
    const auto local =
        EmergencyMessage::fromDTO(EmergencyMessageDto::fromJson(obj(R"({"publishDate":"2024-03-05T10:00:00"})")));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_NE(a, local);
    // An unparsable date must surface as an error, not as a message without an end date.
    EXPECT_THROW(EmergencyMessage::fromDTO(EmergencyMessageDto::fromJson(obj(R"({"maxDate":"soon"})"))),
                 JsonFormatError);
}

// a and b differ in three ways that must not count: a null linux entry against none, another web
// version, and 360 against 360.0. Only the windows version sets c apart. The interval accepts a
// fractional form, unlike the emergency message frequency.
TEST(AppVersionInformations, EqualityLooksOnlyAtTheFivePlatforms) {
    const auto a = AppVersionInformationsDto::fromJson(obj(
        R"({"minimumAllowedAppVersion":"1.0.0","mostRecentVersionByPlatform":{"windows":"2.0.0","linux":null,"web":"9"},"appVersionCheckIntervalInMinutes":360})"));
    const auto b = AppVersionInformationsDto::fromJson(obj(
        R"({"minimumAllowedAppVersion":"1.0.0","mostRecentVersionByPlatform":{"windows":"2.0.0","web":"8"},"appVersionCheckIntervalInMinutes":360.0})"));
    const auto c = AppVersionInformationsDto::fromJson(obj(
        R"({"minimumAllowedAppVersion":"1.0.0","mostRecentVersionByPlatform":{"windows":"2.0.1"},"appVersionCheckIntervalInMinutes":360})"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_NE(a, c);
    EXPECT_EQ(a.appVersionCheckIntervalInMinutes, 360.0);
    // The web entry plays no part in equality but is still kept in the map, so two equal objects
    // may hold different web versions.
    EXPECT_EQ(a.mostRecentVersionByPlatform.value(QStringLiteral("web")), QStringLiteral("9"));

    // The cases are a missing minimum version, a version given as a number, a null platform map
    // and an interval given as text.
    for (
        const char* bad :
        {R"({"mostRecentVersionByPlatform":{},"appVersionCheckIntervalInMinutes":1})",
         R"({"minimumAllowedAppVersion":"1","mostRecentVersionByPlatform":{"ios":3},"appVersionCheckIntervalInMinutes":1})",
         R"({"minimumAllowedAppVersion":"1","mostRecentVersionByPlatform":null,"appVersionCheckIntervalInMinutes":1})",
         R"({"minimumAllowedAppVersion":"1","mostRecentVersionByPlatform":{},"appVersionCheckIntervalInMinutes":"6"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(AppVersionInformationsDto::fromJson(obj(bad)), JsonFormatError);
    }
}

// No value at all means store, but an empty text is a value and gives msi. The match is
// case-sensitive, so "Store" also falls through to msi.
TEST(InstallTypeTable, NoneAndStoreGiveStoreAnythingElseMsi) {
    const std::vector<std::pair<std::optional<QString>, InstallType>> cases{
        {std::nullopt, InstallType::store},
        {QStringLiteral("store"), InstallType::store},
        {QStringLiteral("msi"), InstallType::msi},
        {QStringLiteral("Store"), InstallType::msi},
        {QString(), InstallType::msi},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(installTypeFromJson(text), expected);
    }
    // toName gives the bare text, toString the form prefixed with the type name; the two are not
    // interchangeable.
    EXPECT_EQ(toName(InstallType::store), QStringLiteral("store"));
    EXPECT_EQ(toString(InstallType::msi), QStringLiteral("InstallType.msi"));
}

// The two enums spell their wire texts differently, MAIL_SENT for device access and mail_sent for
// password resets. Matching is exact, so each lookup refuses the other case and answers with an
// empty optional, leaving the caller to handle unknown texts.
TEST(ServerAnswerEnums, WireTextsMapBothWays) {
    EXPECT_EQ(deviceAccessRequestResultFromWire(QStringLiteral("MAIL_SENT")), DeviceAccessRequestResult::mailSent);
    EXPECT_EQ(deviceAccessRequestResultFromWire(QStringLiteral("AUTHORIZED")), DeviceAccessRequestResult::authorized);
    EXPECT_EQ(deviceAccessRequestResultFromWire(QStringLiteral("authorized")), std::nullopt);
    EXPECT_EQ(toString(DeviceAccessRequestResult::pending), QStringLiteral("DeviceAccessRequestResult.pending"));
    EXPECT_EQ(passwordResetRequestStatusFromWire(QStringLiteral("pending_admin_check")),
              PasswordResetRequestStatus::pendingAdminCheck);
    EXPECT_EQ(passwordResetRequestStatusFromWire(QStringLiteral("MAIL_SENT")), std::nullopt);
    EXPECT_EQ(toWire(PasswordResetRequestStatus::mailSent), QStringLiteral("mail_sent"));
}

// The input has url first, yet the output starts with name: the written order is fixed and does
// not follow the document. Both keys are required.
TEST(WebsiteConfigRecord, ReadsAndWritesBothKeys) {
    const auto site = WebsiteConfig::fromJson(obj(R"({"url":"https://a.example/login","name":"A"})"));
    EXPECT_EQ(json::write(site.toJson()), R"({"name":"A","url":"https://a.example/login"})");
    EXPECT_EQ(site.toString(), QStringLiteral("WebsiteConfig(name: A, url: https://a.example/login)"));
    EXPECT_THROW(WebsiteConfig::fromJson(obj(R"({"name":"A"})")), JsonFormatError);
}

}  // namespace
