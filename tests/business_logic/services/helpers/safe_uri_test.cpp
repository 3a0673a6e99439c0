#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/services/helpers/http_basic.h"
#include "business_logic/services/helpers/search.h"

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

// The origin as a search compares it: the plain reading, when it answers, gives what the full
// reading gives; it answers for the common forms and leaves the odd ones to the full reading.
TEST(SafeUriTest, SearchOriginOfThePlainFormIsTheFullReadingsOne) {
    auto general = [](const QString& url) { return prepareForSearchMatch(getSafeOrigin(parseUnsafeUri(url))); };
    const struct {
        const char* url;
        bool plain;
        const char* origin;
    } cases[] = {
        {"https://site12.example.com/login", true, "httpssite12examplecom"},
        {"http://a-b.example.org", true, "httpabexampleorg"},
        {"  HTTPS://Login.Example.COM:443/A?b=c#D \t", true, "httpsloginexamplecom"},
        {"https://a.example:8443", true, "httpsaexample8443"},
        {"http://a.example:443/x", true, "httpaexample443"},
        {"https://localhost:3000?x", true, "httpslocalhost3000"},
        {"https://a.example/p%20q[1]{}", true, "httpsaexample"},
        // Left to the full reading.
        {"https://ann:pw@a.example/", false, "httpsaexample"},
        {"https://a.example:08443/", false, "httpsaexample8443"},
        {"https://a.example:65536/", false, nullptr},
        {"https://a.example:/", false, nullptr},
        {"https://[2001:db8::1]:8443/", false, "https2001db818443"},
        {"https://2001:db8::1/path", false, "https2001db81"},
        {"https://bücher.example/", false, "httpsxnbcherkvaexample"},
        {"https://xn--bcher-kva.example/", false, "httpsxnbcherkvaexample"},
        {"https://127.1/", false, "https127001"},
        {"https://0x7f.0.0.1/", false, "https127001"},
        {"https://exa%41mple.com/", false, nullptr},
        {"https://exa_mple.com/", false, nullptr},
        {"https://-a.example/", false, nullptr},
        {"https://a..example/", false, nullptr},
        {"https://a.example./", false, nullptr},
        {"https://a.example/a b", false, "httpsaexample"},
        {"https:/a.example", false, nullptr},
        {"a.example.com/login", false, "httpsaexamplecom"},
        {"example.com:8080", false, "httpsexamplecom8080"},
        {"ftp://files.example.com", false, "ftpfilesexamplecom"},
        {"\u00A0https://a.example", false, nullptr},
        {"https://a.example/\u00E9", false, nullptr},
        {"", false, nullptr},
        {"not a url", false, nullptr},
    };
    for (const auto& c : cases) {
        const QString url = QString::fromUtf8(c.url);
        std::string plain = "kept|";
        EXPECT_EQ(appendPlainOriginForSearchMatch(url, plain), c.plain) << c.url;
        EXPECT_EQ(QString::fromStdString(plain), QStringLiteral("kept|") + (c.plain ? general(url) : QString()))
            << c.url;
        if (c.origin) {
            EXPECT_EQ(general(url).toStdString(), c.origin) << c.url;
        }
    }

    // Every mix of these pieces: whenever the plain reading answers, it agrees.
    const char* schemes[] = {"https://", "HTTP://", " http://", "https:/", ""};
    const char* hosts[] = {"a.example", "EXAMPLE.com", "x-y.z9", "9.example", "a.9", "1.2.3.4", "0x1f",
                           "xn--abc.de", "ab--cd.ef", "a_b.c", "a.-b", "", "u@h.example", "[::1]", "h.example."};
    const char* ports[] = {"", ":80", ":443", ":8080", ":0", ":00443", ":65535", ":99999", ":", ":8a"};
    const char* tails[] = {"", "/", "/p?q#f", "?q", "#f", "/a b", "/%zz", "/[x]", "/\\", "\\x", " ", "/\t"};
    int answered = 0;
    for (const char* scheme : schemes)
        for (const char* host : hosts)
            for (const char* port : ports)
                for (const char* tail : tails) {
                    const QString url = QString::fromUtf8(scheme) + host + port + tail;
                    std::string plain;
                    if (!appendPlainOriginForSearchMatch(url, plain)) continue;
                    ++answered;
                    EXPECT_EQ(QString::fromStdString(plain), general(url)) << url.toStdString();
                }
    EXPECT_GT(answered, 100);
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
