/*
 * Checks the connector records at their border with JSON: names turned into enum values, button
 * settings, imported accounts, shared fields and the result of a connection. Optional members may
 * be absent and read as none or empty, while a missing required member or a wrong type throws
 * JsonFormatError. The last test covers the text forms, which must keep personal values and tokens
 * out.
 */
#include "business_logic/external_models/connector/button_config.h"
#include "business_logic/external_models/connector/connector_connect_result.h"
#include "business_logic/external_models/connector/deletion_status.h"
#include "business_logic/external_models/connector/imported_account_data.h"
#include "business_logic/external_models/json_object.h"
#include "foundation/json_io.h"

#include <gtest/gtest.h>

namespace {

using namespace kelvaro;
using kelvaro::testing::obj;

// Gives the message of a JsonFormatError, so that a test can compare its exact words. Other
// exceptions pass through and fail the test, and a call that doesn't throw gives a text no
// expected message equals.
std::string failureText(const std::function<void()>& f) {
    try {
        f();
    } catch (const JsonFormatError& e) {
        return e.what();
    }
    return "<no failure>";
}

TEST(ConnectorEnums, NamesAreMatchedExactly) {
    EXPECT_EQ(fieldFromString(QStringLiteral("email")), RequestableField::email);
    EXPECT_EQ(fieldFromString(QStringLiteral("newsletterConsent")), RequestableField::newsletterConsent);
    // The empty name is refused like the others, and its message has two spaces in a row: "Value
    // not managed".
    for (const char* bad : {"Email", "e-mail", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(failureText([&] { fieldFromString(QString::fromLatin1(bad)); }),
                  std::string("Value ") + bad + " not managed");
    }
    EXPECT_EQ(toString(RequestableField::dateOfBirth), QStringLiteral("RequestableField.dateOfBirth"));

    EXPECT_EQ(deletionStatusFromString(QStringLiteral("DONE")), DeletionStatus::done);
    EXPECT_EQ(deletionStatusFromString(QStringLiteral("CANCELED")), DeletionStatus::canceled);
    EXPECT_EQ(failureText([] { deletionStatusFromString(QStringLiteral("done")); }), "Value done not managed");
    // Two text forms exist: toWire() gives the name used in the data, in capitals, and toString()
    // the one with the type in front.
    EXPECT_EQ(toWire(DeletionStatus::pending), QStringLiteral("PENDING"));
    EXPECT_EQ(toString(DeletionStatus::error), QStringLiteral("DeletionStatus.error"));
}

TEST(ConnectorButtonConfig, ReadsOptionalsAsNone) {
    const auto config =
        ButtonConfig::fromJson(R"({"fields":[{"type":"email","key":"mail"}],"generalConfigVersion":"3"})");
    ASSERT_EQ(config.fields.size(), 1u);
    EXPECT_EQ(config.fields[0].type, RequestableField::email);
    EXPECT_EQ(config.fields[0].key, QStringLiteral("mail"));
    EXPECT_EQ(config.fields[0].mandatory, std::nullopt);
    EXPECT_EQ(config.forceFormDisplay, std::nullopt);
    EXPECT_EQ(config.disableAccountCreation, std::nullopt);
    // An absent optional is written as an explicit null, so the text written differs from the text
    // read.
    EXPECT_EQ(json::write(config.fields[0].toJson()), R"({"type":"email","key":"mail","mandatory":null})");

    const auto full = ButtonConfig::fromJson(
        R"({"fields":[{"type":"iban","key":"k","mandatory":true}],"generalConfigVersion":"4","forceFormDisplay":false,"disableAccountCreation":true})");
    EXPECT_EQ(full.fields[0].mandatory, true);
    // None is not equal to false here, so this check tells a flag set to false from one that was
    // absent.
    EXPECT_EQ(full.forceFormDisplay, false);
    EXPECT_EQ(full.disableAccountCreation, true);

    // The last text is not JSON at all and must give the same exception as a wrong shape, so a
    // caller has a single type to catch.
    for (const char* bad : {R"([1])", R"({"fields":[],"generalConfigVersion":3})", R"({"generalConfigVersion":"3"})",
                            R"({"fields":[{"type":"phone","key":"p"}],"generalConfigVersion":"3"})",
                            R"({"fields":["email"],"generalConfigVersion":"3"})", "not json"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ButtonConfig::fromJson(bad), JsonFormatError);
    }
}

TEST(ConnectorImportedAccount, UserDataMayBeMissingOrNull) {
    EXPECT_TRUE(ImportedAccountData::fromJson(R"({"userId":"u1"})").userData.empty());
    EXPECT_TRUE(ImportedAccountData::fromJson(R"({"userId":"u1","userData":null})").userData.empty());
    // Here the missing userId is the error, as an empty list of user data is allowed. The next
    // text has its userId but an entry without key and value.
    EXPECT_THROW(ImportedAccountData::fromJson(R"({"userData":[]})"), JsonFormatError);
    EXPECT_THROW(ImportedAccountData::fromJson(R"({"userId":"u1","userData":[{"type":"email"}]})"), JsonFormatError);

    const auto data =
        ImportedAccountData::fromJson(R"({"userId":"u1","userData":[{"type":"firstname","key":"fn","value":"Jo"}]})");
    ASSERT_EQ(data.userData.size(), 1u);
    EXPECT_EQ(data.userData[0].type, RequestableField::firstname);
}

TEST(ConnectorSharedField, ValueRoundTripsWhateverItsType) {
    // The value is an object, a string, a boolean, null and an array in turn. Comparing the
    // written text shows that it's kept as it came: in the array 1 stays a whole number beside
    // 2.5.
    for (const char* text :
         {R"({"type":"email","key":"mail","value":{"address":"jo@example.com"}})",
          R"({"type":"firstname","key":"fn","value":"Jo"})", R"({"type":"newsletterConsent","key":"nl","value":true})",
          R"({"type":"title","key":"t","value":null})", R"({"type":"postalAddress","key":"a","value":[1,2.5,"x"]})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(json::write(SharedFieldStructure::fromMap(obj(text)).toMap()), text);
    }
}

TEST(ConnectorTextForms, HidePersonalValuesAndTokens) {
    // The type and the key stay readable in the text form, and only the value is replaced.
    const auto field = SharedFieldStructure::fromMap(obj(R"({"type":"iban","key":"k","value":"FR7612345"})"));
    EXPECT_EQ(field.toString(),
              QStringLiteral("SharedFieldStructure(type: RequestableField.iban, key: k, value: <hidden>)"));
    // The token stands in two places, its own member and the query of the address, so hiding the
    // first alone would still let it through in toString().
    const auto result = ConnectorConnectResult::fromMap(
        obj(R"({"connectionToken":"tok-123","redirectionUri":"https://p.example/?t=tok-123"})"));
    EXPECT_EQ(result.connectionToken, QStringLiteral("tok-123"));
    EXPECT_FALSE(result.toString().contains(QStringLiteral("tok-123")));
    EXPECT_THROW(ConnectorConnectResult::fromMap(obj(R"({"connectionToken":"t"})")), JsonFormatError);
}

}  // namespace
