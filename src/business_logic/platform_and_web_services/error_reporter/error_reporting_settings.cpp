/*
 * Reads the error-reporting settings, with the environment taking precedence over the build's
 * values, and offers the version and host checks that go with them.
 */
#include "business_logic/platform_and_web_services/error_reporter/error_reporting_settings.h"

#include "business_logic/services/helpers/version_comparison.h"

namespace kelvaro {

namespace {

#ifndef KELVARO_ERROR_REPORTING_DSN
#define KELVARO_ERROR_REPORTING_DSN ""
#endif
#ifndef KELVARO_PRODUCT_DOMAIN
#define KELVARO_PRODUCT_DOMAIN ""
#endif

// The test is for being set, not for having text: a variable set to nothing replaces the built
// value with an empty one.
QString setting(const char* name, const char* built) {
    if (qEnvironmentVariableIsSet(name)) return qEnvironmentVariable(name).trimmed();
    return QString::fromUtf8(built);
}

}  // namespace

ErrorReportingSettings ErrorReportingSettings::fromBuildAndEnvironment() {
    return {setting("KELVARO_ERROR_REPORTING_DSN", KELVARO_ERROR_REPORTING_DSN),
            setting("KELVARO_PRODUCT_DOMAIN", KELVARO_PRODUCT_DOMAIN)};
}

QString releaseFromVersion(const QString& versionWithBuild) {
    return removeSuffixFromVersion(versionWithBuild);
}

bool isHostInDomain(const QString& host, const QString& domain) {
    // Both sides are lowercased, so "API.Example.com" matches "example.com".
    const QString d = domain.toLower();
    const QString h = host.toLower();
    if (d.isEmpty() || h.isEmpty()) return false;
    return h == d || h.endsWith(QLatin1Char('.') + d);
}

}  // namespace kelvaro
