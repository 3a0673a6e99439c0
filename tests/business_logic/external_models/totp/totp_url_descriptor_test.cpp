/*
 * Checks the one-time-password descriptor, a secret with optional algorithm, digits and period, in
 * its several outside forms: otpauth URLs, KeePass fields, a bare secret and a compact JSON
 * object. The parsers all produce the same value type, so results are compared as whole
 * descriptors. An unset optional stays unset through each form, leaving the default to the code
 * generator. Malformed text input raises TotpFormatError and malformed JSON raises
 * JsonFormatError, and neither the text form nor the checked error message may reveal the secret.
 */
#include "business_logic/external_models/totp/totp_url_descriptor.h"
#include "business_logic/external_models/totp/totp_descriptor_converter.h"

#include "foundation/json_io.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using Descriptor = TotpUrlDescriptor;

// Unset fields are left out of the URL instead of being filled with defaults, so a period of 30
// appears only when it was set.
TEST(TotpUrlDescriptor, ToOtpauthUrl) {
    struct Case {
        Descriptor descriptor;
        const char* url;
    };
    // The secret is form-encoded as UTF-8: a blank becomes +, so a real + must become %2B, and &
    // must become %26 or it would start another parameter. An empty secret is written as the bare
    // key without an equals sign and must still read back as empty, not as missing.
    const Case cases[] = {
        {{"JBFHX9CSUMMI2IFV", "SHA256", 8, 60},
         "otpauth://totp/?secret=JBFHX9CSUMMI2IFV&algorithm=SHA256&digits=8&period=60"},
        {{"JBFHX9CSUMMI2IFV"}, "otpauth://totp/?secret=JBFHX9CSUMMI2IFV"},
        {{"JBSW", std::nullopt, std::nullopt, 30}, "otpauth://totp/?secret=JBSW&period=30"},
        {{"AB CD=="}, "otpauth://totp/?secret=AB+CD%3D%3D"},
        {{""}, "otpauth://totp/?secret"},
        {{"é~-._/&+"}, "otpauth://totp/?secret=%C3%A9~-._%2F%26%2B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(c.descriptor.toOtpauthUrl(), QString::fromUtf8(c.url));
        // What is written reads back as the same descriptor.
        EXPECT_EQ(Descriptor::fromValidatedUri(QUrl(c.descriptor.toOtpauthUrl())), c.descriptor);
    }
}

// Only the query matters here; the label in the path and the issuer leave no trace in the
// descriptor.
TEST(TotpUrlDescriptor, FromValidatedUri) {
    struct Case {
        const char* uri;
        Descriptor expected;
    };
    // With a repeated parameter the last one wins, so FIRST is replaced by LAST. A secret key
    // without a value gives an empty secret, whereas a URL with no secret key at all is an error.
    const Case cases[] = {
        {"otpauth://totp/Site:me@example.com?secret=JBSW&period=30", {"JBSW", std::nullopt, std::nullopt, 30}},
        {"otpauth://totp/Site?issuer=Site&secret=JBSW&algorithm=SHA512&digits=8&period=45", {"JBSW", "SHA512", 8, 45}},
        {"otpauth://totp/?secret=AB+CD%3D&algorithm=sha1", {"AB CD=", "sha1"}},  // algorithm kept as given
        {"otpauth://totp/x?secret=FIRST&secret=LAST", {"LAST"}},
        {"otpauth://totp/x?secret", {""}},
        {"otpauth://totp/x?secret=%C3%A9", {"é"}},
        // Zero or less would divide by zero in the generator: its defaults apply.
        {"otpauth://totp/x?secret=S&digits=0&period=-30", {"S"}},
        {"otpauth://totp/x?secret=S&digits=-6&period=0", {"S"}},
        // Parameters that are not read may hold anything.
        {"otpauth://totp/x?secret=S&issuer=%FF", {"S"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(Descriptor::fromValidatedUri(QUrl(QString::fromUtf8(c.uri))), c.expected);
    }
    // Numbers must be plain digits that fit the field: an empty digits value fails although
    // leaving the parameter out is fine. The escape cases are a stray byte, a cut-off sequence, an
    // encoded surrogate and an overlong form. The algorithm is checked just as strictly as the
    // secret, since it is read too.
    for (const char* bad :
         {"otpauth://totp/x?secret=JBSW&digits=six", "otpauth://totp/x?secret=JBSW&period=30s",
          "otpauth://totp/x?secret=JBSW&digits=", "otpauth://totp/x?secret=JBSW&period=99999999999999999999",
          "otpauth://totp/x?issuer=JBSW",
          // Blanks around the number ("+" is a blank in a query).
          "otpauth://totp/x?secret=JBSW&period=+30", "otpauth://totp/x?secret=JBSW&digits=6%20",
          // Escapes that are not UTF-8 would decode to U+FFFD and give another secret.
          "otpauth://totp/x?secret=AB%FFCD", "otpauth://totp/x?secret=%C3", "otpauth://totp/x?algorithm=%ED%A0%80&secret=S",
          "otpauth://totp/x?secret=%C0%AF"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Descriptor::fromValidatedUri(QUrl(QString::fromUtf8(bad))), TotpFormatError);
    }
}

// KeePass keeps each setting as a separate, possibly absent text. HMAC-SHA-256 becomes SHA256;
// other spellings, including lower case, leave the algorithm unset without an error. Numbers are
// treated as in URLs: zero or less is dropped, while text that is not a number throws.
TEST(TotpUrlDescriptor, FromKeepass) {
    using Text = std::optional<QString>;
    const Text none;
    struct Case {
        Text algorithm, digits, period;
        Descriptor expected;
    };
    const Case cases[] = {
        {"HMAC-SHA-1", "6", none, {"S", "SHA1", 6}},
        {"HMAC-SHA-256", "8", "60", {"S", "SHA256", 8, 60}},
        {"HMAC-SHA-512", none, "30", {"S", "SHA512", std::nullopt, 30}},
        {"SHA1", "6", none, {"S", std::nullopt, 6}},  // not the KeePass form
        {"hmac-sha-1", none, none, {"S"}},
        {none, none, none, {"S"}},
        {"HMAC-SHA-1", "0", "-1", {"S", "SHA1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.algorithm.value_or("none").toStdString());
        EXPECT_EQ(Descriptor::fromKeepass(c.algorithm, c.digits, c.period, QStringLiteral("S")), c.expected);
    }
    EXPECT_THROW(Descriptor::fromKeepass(none, QStringLiteral("six"), none, QStringLiteral("S")), TotpFormatError);
    // A lenient number parser could accept the blanks or the newline, so these pin the strict
    // form.
    for (const char* bad : {"3.5", " 30 ", "30\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Descriptor::fromKeepass(none, none, QString::fromLatin1(bad), QStringLiteral("S")), TotpFormatError);
    }
    // The secret is the one field that may not be absent.
    EXPECT_THROW(Descriptor::fromKeepass(QStringLiteral("HMAC-SHA-1"), none, none, none), TotpFormatError);
}

TEST(TotpUrlDescriptor, FromSecretHasNothingElse) {
    EXPECT_EQ(Descriptor::fromSecret(QStringLiteral("JBSW")),
              (Descriptor{"JBSW", std::nullopt, std::nullopt, std::nullopt}));
}

// An unset field differs from a set one, so leaving out the period makes two descriptors unequal.
// The text form shows the settings alone, with null for those unset.
TEST(TotpUrlDescriptor, ComparesByValueAndNeverShowsTheSecret) {
    const Descriptor a{"SECRETVALUE", "SHA256", 8, 60};
    EXPECT_EQ(a, (Descriptor{"SECRETVALUE", "SHA256", 8, 60}));
    EXPECT_EQ(a.hash(), (Descriptor{"SECRETVALUE", "SHA256", 8, 60}).hash());
    EXPECT_NE(a, (Descriptor{"SECRETVALUE", "SHA256", 8}));
    EXPECT_NE(a, (Descriptor{"OTHER", "SHA256", 8, 60}));
    EXPECT_EQ(a.toString(), QStringLiteral("TotpUrlDescriptor(algorithm: SHA256, digits: 8, period: 60)"));
    EXPECT_EQ(Descriptor{"SECRETVALUE"}.toString(),
              QStringLiteral("TotpUrlDescriptor(algorithm: null, digits: null, period: null)"));
    try {
        // The same marker stands in for the secret and for the faulty number, so an error message
        // quoting either the bad value or the whole URL would be caught.
        Descriptor::fromValidatedUri(QUrl(QStringLiteral("otpauth://totp/x?secret=SECRETVALUE&digits=SECRETVALUE")));
        ADD_FAILURE();
    } catch (const TotpFormatError& e) {
        EXPECT_EQ(std::string(e.what()).find("SECRETVALUE"), std::string::npos);
    }
}

// Unset fields are omitted on writing, but an explicit null is accepted on reading and means
// unset. Unknown keys are ignored.
TEST(TotpDescriptorConverter, JsonForm) {
    struct Case {
        Descriptor descriptor;
        const char* json;
    };
    const Case cases[] = {
        {{"S", "SHA1", 6, 30}, R"({"s":"S","a":"SHA1","d":6,"p":30})"},
        {{"S"}, R"({"s":"S"})"},
        {{"S", std::nullopt, 8}, R"({"s":"S","d":8})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(json::write(boost::json::value(TotpDescriptorConverter::toJson(c.descriptor))), c.json);
        EXPECT_EQ(TotpDescriptorConverter::fromJson(json::parse(c.json).as_object()), c.descriptor);
    }
    EXPECT_EQ(TotpDescriptorConverter::fromJson(json::parse(R"({"s":"S","a":null,"d":null,"x":1})").as_object()),
              Descriptor{"S"});
    // Numbers must be JSON integers, so 6.0, the text "30" and 1e30 are refused. The secret must
    // be present and not null.
    for (const char* bad : {R"({"s":"S","d":6.0})", R"({"s":"S","p":"30"})", R"({"a":"SHA1"})", R"({"s":null})",
                            R"({"s":"S","a":1})", R"({"s":"S","d":1e30})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TotpDescriptorConverter::fromJson(json::parse(bad).as_object()), JsonFormatError);
    }
}

}  // namespace
}  // namespace kelvaro
