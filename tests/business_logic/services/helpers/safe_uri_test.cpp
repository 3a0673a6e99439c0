#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/services/helpers/http_basic.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

TEST(SafeUriTest, ParseUnsafeUri) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"https://example.com/path?q=1#f", "https://example.com/path?q=1#f"},
        {" \t https://example.com/a \n", "https://example.com/a"},
        {"example.com/login", "https://example.com/login"},
        {"  example.com  ", "https://example.com"},
        {"://x", "https://x"},
        {":x", "https://x"},
        {"https://2001:db8::1/path/b", "https://[2001:db8::1]/path/b"},
        {"https://2001:db8::1", "https://[2001:db8::1]"},
        {"http://::1/", "http://[::1]/"},
        {"https://[2001:db8::1]:8443/x", "https://[2001:db8::1]:8443/x"},
        {"example.com:8080", "https://example.com:8080"},
        {"localhost:3000/login", "https://localhost:3000/login"},
        {"", "https://"},
        {"   ", "https://"},
        {"mailto:ann@example.com", "mailto:ann@example.com"},
        {"ftp://files.example.com/a", "ftp://files.example.com/a"},
        {"HTTPS://Example.COM:443/A", "https://example.com/A"},
        {"http://example.com:80", "http://example.com"},
        {"http://example.com:443", "http://example.com:443"},
        {"https://example.com/a b", "https://example.com/a%20b"},
        {"https://user:pw@example.com/", "https://user:pw@example.com/"},
    };
    for (const auto& c : cases) {
        const SafeUri uri = parseUnsafeUri(c.text);
        EXPECT_EQ(uri.toString().toStdString(), c.expected) << c.text;
        EXPECT_FALSE(uri.isLastResort()) << c.text;
    }
}

TEST(SafeUriTest, UnreadableTextGivesTheRecognisableLoopbackAddress) {
    for (const char* text : {"not a url", "exa mple.com/login", "[::1"}) {
        const SafeUri uri = parseUnsafeUri(text);
        EXPECT_TRUE(uri.isLastResort()) << text;
        EXPECT_EQ(uri.toString().toStdString(), "http://localhost") << text;
    }
    // A typed loopback address is not the last resort.
    EXPECT_FALSE(parseUnsafeUri("http://localhost").isLastResort());
    EXPECT_NE(parseUnsafeUri("http://localhost"), parseUnsafeUri("not a url"));
}

TEST(SafeUriTest, DerivedForms) {
    EXPECT_EQ(urlWithCleanEnd(" https://a.example.com// ").toStdString(), "https://a.example.com/");
    EXPECT_EQ(urlWithCleanEnd("https://a.example.com/").toStdString(), "https://a.example.com");
    EXPECT_EQ(urlWithCleanEnd("https://a.example.com").toStdString(), "https://a.example.com");

    EXPECT_EQ(urlWithouSensitiveData("https://ann:pw@a.example.com:8443/p?token=1#f").toStdString(),
              "https://a.example.com");
    EXPECT_EQ(urlWithouSensitiveData("a.example.com/secret/path").toStdString(), "https://a.example.com");

    const struct {
        const char* url;
        const char* origin;
    } origins[] = {
        {"https://a.example.com:443/x?y", "https://a.example.com"},
        {"https://a.example.com:8443/x", "https://a.example.com:8443"},
        {"http://a.example.com:80", "http://a.example.com"},
        {"http://a.example.com:443", "http://a.example.com:443"},
        {"https://ann:pw@a.example.com/", "https://a.example.com"},
        {"https://[::1]:8443/", "https://[::1]:8443"},
    };
    for (const auto& c : origins) {
        EXPECT_EQ(getSafeOrigin(parseUnsafeUri(c.url)).toStdString(), c.origin) << c.url;
        EXPECT_EQ(getSafeOrigin(QUrl(c.url)).toStdString(), c.origin) << c.url;
    }

    EXPECT_EQ(validUrls({"", "a.example.com", "  ", "https://b.example.com/x", " not a url "}).join('|').toStdString(),
              "https://a.example.com|https://b.example.com/x|not a url");
}

TEST(SafeUriTest, GetNonEmptyName) {
    const struct {
        const char* name;
        std::optional<QString> url;
        const char* expected;
    } cases[] = {
        {"Mail", QString("https://mail.example.com"), "Mail"},
        {"", std::nullopt, "Default"},
        {"", QString(""), "Default"},
        {"", QString("https://www.example.com/login"), "www.example.com"},
        {"", QString("https://www.example.com:443/login"), "www.example.com"},
        {"", QString("https://www.example.com:8443/login"), "www.example.com:8443"},
        {"", QString("http://www.example.com:8080"), "www.example.com:8080"},
        {"", QString("ftp://files.example.com:2121"), "files.example.com"},
        {"", QString("mailto:ann@example.com"), "mailto:ann@example.com"},
        {"", QString("not a url"), "Default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getNonEmptyName(c.name, c.url, "Default").toStdString(), c.expected)
            << c.url.value_or("<none>").toStdString();
}

TEST(HttpBasicTest, CredentialsAreEncodedComponents) {
    const struct {
        const char* url;
        const char* login;
        const char* password;
        const char* expected;
    } cases[] = {
        {"https://example.com:8443/a/b?q=1#f", "ann@x.com", "p@ss:w/rd é!*'()~-_.",
         "https://ann%40x.com:p%40ss%3Aw%2Frd%20%C3%A9!*'()~-_.@example.com:8443/a/b"},
        {"https://example.com:443/", "u", "p", "https://u:p@example.com/"},
        {"example.com/login", "u", "p&q=r+s$", "https://u:p%26q%3Dr%2Bs%24@example.com/login"},
        {"https://old:cred@example.com", "u", "p", "https://u:p@example.com"},
        {"http://[::1]:8080/x", "u", "p", "http://u:p@[::1]:8080/x"},
        {"https://example.com", "", "", "https://:@example.com"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildHttpBasicUrlString(c.url, c.login, c.password).toStdString(), c.expected) << c.url;
}

TEST(HttpBasicTest, CredentialsNeverGoToTheLastResortAddress) {
    EXPECT_EQ(buildHttpBasicUrlString("not a url", "ann", "secret").toStdString(), "http://localhost");
    const SafeUri uri = buildHttpBasicUrl(parseUnsafeUri("not a url"), "ann", "secret");
    EXPECT_TRUE(uri.isLastResort());
    EXPECT_TRUE(uri.url().userInfo().isEmpty());
}

}  // namespace
}  // namespace kelvaro
