/*
 * Feeds literal JSON answers to the professional server records and checks which inputs are
 * tolerated and which raise JsonFormatError. Access levels are lenient about missing, null or
 * unknown names, which fall back to BlindAccess, while ids, flags and delays are strict about
 * their type. The shared vault constant is parsed alone first and then embedded in a full data
 * answer, so a change to it affects both tests. The recipient records are held to the same id and
 * access level rules.
 */
#include "business_logic/external_models/pro_server/pro_data_response.h"
#include "business_logic/external_models/json_object.h"
#include "business_logic/external_models/pro_server/pro_shared_vault_recipient.h"
#include "foundation/json_io.h"

#include <gtest/gtest.h>

namespace {

using namespace kelvaro;
using kelvaro::testing::obj;

// Keys stand in the order toJson writes them, with no spaces, because the round trip compares the
// text as it is. Reordering or reformatting this literal breaks that comparison.
constexpr std::string_view kSharedVault =
    R"({"id":12,"name":"Team","accessLevel":"editor","encryptedData":"formatK002-a-b","encryptedKey":"c2VhbGVk","lastUpdatedAt":"2024-03-05T10:00:00.000Z"})";

TEST(ProSharedVaultRemoteDataRecord, AccessLevelDefaultsToBlind) {
    const auto vault = ProSharedVaultRemoteData::fromJson(obj(kSharedVault));
    EXPECT_EQ(vault.accessLevel, AccessLevel::EditorAccess);
    EXPECT_EQ(json::write(vault.toJson()), kSharedVault);

    // The four spliced fragments are key absent, null, unknown name and wrong case. "Owner" falls
    // back too, so level names match by exact spelling.
    for (const char* level :
         {R"()", R"("accessLevel":null,)", R"("accessLevel":"admin",)", R"("accessLevel":"Owner",)"}) {
        SCOPED_TRACE(level);
        const std::string text = std::string(R"({"id":1,"name":"-",)") + level +
                                 R"("encryptedData":"d","encryptedKey":"k","lastUpdatedAt":"t"})";
        const auto blind = ProSharedVaultRemoteData::fromJson(obj(text));
        EXPECT_EQ(blind.accessLevel, AccessLevel::BlindAccess);
        // The writer puts "accessLevel":"blind" after the name even when the input had no such
        // key, so a fallback becomes explicit once written.
        EXPECT_EQ(
            json::write(blind.toJson()),
            R"({"id":1,"name":"-","accessLevel":"blind","encryptedData":"d","encryptedKey":"k","lastUpdatedAt":"t"})");
    }

    // Strictness starts at the JSON type: 1.0 is refused as an id although it is a whole number,
    // and accessLevel 3 throws, whereas an unknown string would only fall back.
    for (const char* bad :
         {R"({"id":1.0,"name":"n","encryptedData":"d","encryptedKey":"k","lastUpdatedAt":"t"})",
          R"({"id":"1","name":"n","encryptedData":"d","encryptedKey":"k","lastUpdatedAt":"t"})",
          R"({"id":1,"name":"n","encryptedData":"d","lastUpdatedAt":"t"})",
          R"({"id":1,"name":"n","accessLevel":3,"encryptedData":"d","encryptedKey":"k","lastUpdatedAt":"t"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ProSharedVaultRemoteData::fromJson(obj(bad)), JsonFormatError);
    }
}

TEST(ProDataResponseRecord, ReadsTheVaultDataAnswer) {
    // The trailing "other" key shows that unknown keys are ignored, and defaultAutolockDelay is
    // left out on purpose to reach the empty optional below.
    const std::string answer =
        std::string(R"({"encryptedData":"formatP003-x","lastUpdatedAt":"stamp-1","sharedVaults":[)") +
        std::string(kSharedVault) +
        R"(],"allowedToExport":true,"allowedOffline":false,"maxAutolockDelay":900,"needsPasswordBackup":false,"other":1})";
    const auto response = ProDataResponse::fromMap(obj(answer));
    // "stamp-1" is no date, so this passes only while lastUpdatedAt is kept as plain text and not
    // parsed.
    EXPECT_EQ(response.lastUpdatedAt, QStringLiteral("stamp-1"));
    ASSERT_EQ(response.sharedVaults.size(), 1u);
    EXPECT_EQ(response.sharedVaults[0].id, 12);
    EXPECT_TRUE(response.allowedToExport);
    EXPECT_FALSE(response.allowedOffline);
    EXPECT_EQ(response.defaultAutolockDelay, std::nullopt);
    EXPECT_EQ(response.maxAutolockDelay, 900);

    // Has no opening brace and ends with a comma, so a case becomes valid JSON only after "{" is
    // put before it and the remaining keys behind it.
    const std::string base = R"("encryptedData":"e","lastUpdatedAt":"s","sharedVaults":[],"allowedToExport":true,)";
    for (
        const std::string& bad : {
            // The explicit std::string gives the braced list one element type; a bare literal
            // beside the concatenated strings would stop the loop from compiling.
            std::string(
                R"({"encryptedData":"e","lastUpdatedAt":"s","sharedVaults":[],"allowedToExport":true,"needsPasswordBackup":false})"),
            "{" + base + R"("allowedOffline":"yes","needsPasswordBackup":false})",
            "{" + base + R"("allowedOffline":true,"needsPasswordBackup":false,"defaultAutolockDelay":60.5})",
            std::string(
                R"({"encryptedData":"e","lastUpdatedAt":"s","sharedVaults":[1],"allowedToExport":true,"allowedOffline":true,"needsPasswordBackup":false})"),
            std::string(
                R"({"encryptedData":"e","lastUpdatedAt":"s","allowedToExport":true,"allowedOffline":true,"needsPasswordBackup":false})"),
        }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ProDataResponse::fromMap(obj(bad)), JsonFormatError);
    }
}

TEST(ProSharedVaultRecipients, ReadIdsStrictly) {
    const auto withEmail =
        ProSharedVaultRecipientWithEmail::fromMap(obj(R"({"id":4,"email":"al@corp.example","accessLevel":"reader"})"));
    EXPECT_EQ(withEmail.id, 4);
    EXPECT_EQ(withEmail.accessLevel, AccessLevel::ReaderAccess);
    // With no accessLevel key the recipient gets BlindAccess, the same fallback as for shared
    // vaults.
    EXPECT_EQ(ProSharedVaultRecipientWithEmail::fromMap(obj(R"({"id":4,"email":"e"})")).accessLevel,
              AccessLevel::BlindAccess);
    EXPECT_THROW(ProSharedVaultRecipientWithEmail::fromMap(obj(R"({"id":4.5,"email":"e"})")), JsonFormatError);

    const auto withKey = ProSharedVaultRecipientWithPublicKey::fromMap(obj(R"({"id":9,"publicKey":"cHVi"})"));
    EXPECT_EQ(withKey.publicKey, QStringLiteral("cHVi"));
    EXPECT_THROW(ProSharedVaultRecipientWithPublicKey::fromMap(obj(R"({"id":9})")), JsonFormatError);
}

}  // namespace
