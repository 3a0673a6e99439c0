#include "business_logic/platform_and_web_services/error_reporter/error_reporting_settings.h"
#include "business_logic/platform_and_web_services/error_reporter/sentry_dsn.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

TEST(ErrorReportingSettingsTest, ReleaseIsTheLeadingThreeNumbers) {
    const std::vector<std::pair<QString, QString>> cases{
        {"3.2.1+45", "3.2.1"}, {"10.20.30.40+1", "10.20.30"},
        {"6.0.0", "6.0.0"},    {"3.2+45", ""},
        {"v3.2.1", ""},        {"", ""},
    };
    for (const auto& [version, release] : cases)
        EXPECT_EQ(releaseFromVersion(version), release) << version.toStdString();
}

TEST(ErrorReportingSettingsTest, HostInDomain) {
    const std::vector<std::tuple<QString, QString, bool>> cases{
        {"kelvaro.test", "kelvaro.test", true},       {"api.kelvaro.test", "kelvaro.test", true},
        {"API.Kelvaro.TEST", "kelvaro.test", true},   {"notkelvaro.test", "kelvaro.test", false},
        {"kelvaro.test.evil", "kelvaro.test", false}, {"kelvaro.test", "", false},
    };
    for (const auto& [host, domain, inside] : cases)
        EXPECT_EQ(isHostInDomain(host, domain), inside) << host.toStdString();
}

TEST(SentryDsnTest, Parse) {
    const auto dsn =
        SentryDsn::parse(QStringLiteral("https://0123456789abcdef0123456789abcdef@o1.ingest.example.io/4242"));
    ASSERT_TRUE(dsn);
    EXPECT_EQ(dsn->publicKey, QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(dsn->projectId, QStringLiteral("4242"));
    EXPECT_EQ(dsn->envelopeUrl.toString(), QStringLiteral("https://o1.ingest.example.io/api/4242/envelope/"));
    EXPECT_EQ(
        dsn->authHeader(QStringLiteral("c/1")),
        QStringLiteral("Sentry sentry_version=7, sentry_client=c/1, sentry_key=0123456789abcdef0123456789abcdef"));

    EXPECT_EQ(SentryDsn::parse(QStringLiteral("http://k@127.0.0.1:9000/prefix/7/"))->envelopeUrl.toString(),
              QStringLiteral("http://127.0.0.1:9000/prefix/api/7/envelope/"));

    for (const char* bad :
         {"", "not a url", "https://host/42", "ftp://k@host/42", "https://k@host/", "https://k@host/abc"})
        EXPECT_FALSE(SentryDsn::parse(QString::fromLatin1(bad))) << bad;
}

}  // namespace
}  // namespace kelvaro
