/*
 * Checks how device, configuration and login challenge records are filled when the server leaves
 * keys out or sends older ones. A device takes its family from osFamily, or else from deviceType,
 * and its version from osNameAndVersion, or else from osVersion; when neither key of a pair is
 * usable, reading fails. The configuration needs only its bank name. The challenge is built
 * directly in C++ instead of from JSON, since the point there is the type and default of its
 * format field.
 */
#include "business_logic/external_models/pro_server/authentication_challenges.h"
#include "business_logic/external_models/pro_server/pro_authorized_device.h"
#include "business_logic/external_models/pro_server/pro_config_response.h"
// Only to check that the challenge carries the ciphers' own format type.
#include "business_logic/external_models/crypto/password_encrypted_data_format.h"
#include "business_logic/external_models/json_object.h"
#include "foundation/json_io.h"

#include <gtest/gtest.h>

namespace {

using namespace kelvaro;
using kelvaro::testing::obj;

TEST(ProAuthorizedDeviceRecord, FallsBackOnOlderKeys) {
    struct Case {
        const char* json;
        const char* osFamily;
        const char* deviceType;
        const char* os;
        InstallType install;
    };
    // First case: a null osFamily counts as absent, so "windows" comes from deviceType, and a
    // missing installType gives store. Second: osVersion fills in for the missing
    // osNameAndVersion, and a missing deviceType stays empty instead of borrowing the family.
    // Third: with both version keys present, "14" wins over "old", and a createdAt without a time
    // is accepted.
    const std::vector<Case> cases{
        {R"({"deviceName":"PC","deviceId":"d","createdAt":"2024-01-02T03:04:05Z","osFamily":null,"deviceType":"windows","osNameAndVersion":"Win 11","appVersion":"1"})",
         "windows", "windows", "Win 11", InstallType::store},
        {R"({"deviceName":"PC","deviceId":"d","createdAt":"2024-01-02T03:04:05Z","osFamily":"linux","osVersion":"Debian 12","installType":"msi","appVersion":"1"})",
         "linux", "", "Debian 12", InstallType::msi},
        {R"({"deviceName":"PC","deviceId":"d","createdAt":"2024-01-02","osFamily":"macos","deviceType":"laptop","osNameAndVersion":"14","osVersion":"old","installType":"store","appVersion":"1"})",
         "macos", "laptop", "14", InstallType::store},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto device = ProAuthorizedDevice::fromMap(obj(c.json));
        EXPECT_EQ(device.osFamily, QLatin1String(c.osFamily));
        EXPECT_EQ(device.deviceType, QLatin1String(c.deviceType));
        EXPECT_EQ(device.osNameAndVersion, QLatin1String(c.os));
        EXPECT_EQ(device.installType, c.install);
    }
}

TEST(ProAuthorizedDeviceRecord, FailsWithoutFamilyOrVersionOrDate) {
    // In order: no family from either key, no version from either key, an unreadable date, no
    // date, a family of the wrong type, no appVersion. The fifth matters most: osFamily 5 throws
    // even though deviceType is there, so the fallback covers null and absence but not a wrong
    // type.
    for (
        const char* bad : {
            R"({"deviceName":"PC","deviceId":"d","createdAt":"2024-01-02","osNameAndVersion":"x","appVersion":"1"})",
            R"({"deviceName":"PC","deviceId":"d","createdAt":"2024-01-02","osFamily":"w","appVersion":"1"})",
            R"({"deviceName":"PC","deviceId":"d","createdAt":"not a date","osFamily":"w","osVersion":"x","appVersion":"1"})",
            R"({"deviceName":"PC","deviceId":"d","osFamily":"w","osVersion":"x","appVersion":"1"})",
            R"({"deviceName":"PC","deviceId":"d","createdAt":"2024-01-02","osFamily":5,"deviceType":"w","osVersion":"x","appVersion":"1"})",
            R"({"deviceName":"PC","deviceId":"d","createdAt":"2024-01-02","osFamily":"w","osVersion":"x"})",
        }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ProAuthorizedDevice::fromMap(obj(bad)), JsonFormatError);
    }
}

TEST(ProAuthorizedDeviceRecord, TextForm) {
    const auto device = ProAuthorizedDevice::fromMap(obj(
        R"({"deviceName":"PC","deviceId":"d1","createdAt":"2024-01-02T03:04:05Z","osFamily":"windows","osNameAndVersion":"Win 11","installType":"msi","appVersion":"1.0"})"));
    // The seconds-only input date comes out with milliseconds, as 03:04:05.000Z, and the absent
    // deviceType prints as nothing between its colon and comma.
    EXPECT_EQ(device.toString(),
              QStringLiteral("ProAuthorizedDevice(deviceName: PC, deviceId: d1, createdAt: 2024-01-02T03:04:05.000Z, "
                             "deviceType: , osFamily: windows, osNameAndVersion: Win 11, installType: InstallType.msi, "
                             "appVersion: 1.0)"));
}

TEST(ProConfigResponseRecord, OptionalKeys) {
    const auto plain = ProConfigResponse::fromJson(obj(R"({"bankName":"Corp"})"));
    // An absent newUrl stays an empty optional, while an absent preventUpdatePopup becomes false;
    // the caller cannot tell a missing flag from a false one.
    EXPECT_EQ(plain.newUrl, std::nullopt);
    EXPECT_FALSE(plain.preventUpdatePopup);
    const auto moved = ProConfigResponse::fromJson(
        obj(R"({"bankName":"Corp","newUrl":"https://new.example","preventUpdatePopup":true})"));
    EXPECT_EQ(moved.newUrl, QStringLiteral("https://new.example"));
    EXPECT_TRUE(moved.preventUpdatePopup);
    // An explicit null must read like a missing key for both optional fields, without throwing.
    EXPECT_FALSE(ProConfigResponse::fromJson(obj(R"({"bankName":"Corp","newUrl":null,"preventUpdatePopup":null})"))
                     .preventUpdatePopup);
    // bankName has no fallback: both its absence and a number in its place are refused.
    EXPECT_THROW(ProConfigResponse::fromJson(obj(R"({"newUrl":"u"})")), JsonFormatError);
    EXPECT_THROW(ProConfigResponse::fromJson(obj(R"({"bankName":3})")), JsonFormatError);
}

TEST(AuthenticationChallengeRecords, CarryTheCiphersFormat) {
    // The fields are given by position, so reordering the members of the struct would change what
    // these values mean, and neighbours of the same type would swap without a compile error.
    const AuthenticationChallenges challenge = DeviceAndPasswordChallenge{QStringLiteral("dc"),
                                                                          QStringLiteral("pc"),
                                                                          QStringLiteral("salt"),
                                                                          PasswordEncryptedDataFormat::p003,
                                                                          QStringLiteral("argon2id13"),
                                                                          3,
                                                                          65536,
                                                                          true};
    // std::get throws std::bad_variant_access when another alternative is held, so this line also
    // checks which one the variant picked.
    const auto& full = std::get<DeviceAndPasswordChallenge>(challenge);
    EXPECT_EQ(full.dataFormat, PasswordEncryptedDataFormat::p003);
    // A challenge built without a format carries the deprecated one, so code that creates a newer
    // challenge must set dataFormat explicitly.
    EXPECT_EQ(DeviceAndPasswordChallenge{}.dataFormat, PasswordEncryptedDataFormat::deprecatedP002);
}

}  // namespace
