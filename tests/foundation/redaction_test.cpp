#include "foundation/redaction.h"

#include <gtest/gtest.h>

using namespace kelvaro;

TEST(Redaction, AddressesLoseUserInfoQueryAndFragment) {
    struct Case {
        const char* url;
        const char* shown;
    };
    const Case cases[] = {
        {"https://user:s3cret@vault.example.com/api2/x?code=123456#frag", "https://vault.example.com/api2/x"},
        {"https://user@host.example:8443/p", "https://host.example:8443/p"},
        {"http://127.0.0.1:8765/api2/get-perso-vault-events?deviceId=7",
         "http://127.0.0.1:8765/api2/get-perso-vault-events"},
        {"https://host.example/a%20b/", "https://host.example/a%20b/"},
        {"https://host.example", "https://host.example"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(redactedUrl(QUrl(QString::fromUtf8(c.url))), QString::fromUtf8(c.shown)) << c.url;
        EXPECT_EQ(redactUrlsIn(QString::fromUtf8(c.url)), QString::fromUtf8(c.shown)) << c.url;
    }
}

TEST(Redaction, AddressesInsideATextAreShortenedAndTheRestIsKept) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"POST https://a:b@h.example/p?q=1 -> 404", "POST https://h.example/p -> 404"},
        // A password holding "@" still leaves nothing of itself.
        {"GET https://me:p@ss@h.example/x -> error", "GET https://h.example/x -> error"},
        {R"({"url":"otpauth://totp/Site:me?secret=JBSWY3DP&issuer=Site"})", R"({"url":"otpauth://totp/Site:me"})"},
        {"two: http://x.example/?a=1 and https://u:p@y.example/b#c.", "two: http://x.example/ and https://y.example/b"},
        {"no address here: user@example.com ?x=1", "no address here: user@example.com ?x=1"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactUrlsIn(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}
