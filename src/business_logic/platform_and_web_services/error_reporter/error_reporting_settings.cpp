#include "business_logic/platform_and_web_services/error_reporter/error_reporting_settings.h"


namespace kelvaro {

namespace {

#ifndef KELVARO_ERROR_REPORTING_DSN
#define KELVARO_ERROR_REPORTING_DSN ""
#endif
#ifndef KELVARO_PRODUCT_DOMAIN
#define KELVARO_PRODUCT_DOMAIN ""
#endif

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
    // Three runs of ASCII digits joined by dots, from the start; read at every start-up, where a
    // regular expression would cost more to compile than the whole scan.
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    qsizetype end = 0;
    for (int number = 0; number < 3; ++number) {
        if (number > 0) {
            if (end >= versionWithBuild.size() || versionWithBuild[end] != QLatin1Char('.')) return {};
            ++end;
        }
        const qsizetype start = end;
        while (end < versionWithBuild.size() && isDigit(versionWithBuild[end])) ++end;
        if (end == start) return {};
    }
    return versionWithBuild.left(end);
}

bool isHostInDomain(const QString& host, const QString& domain) {
    const QString d = domain.toLower();
    const QString h = host.toLower();
    if (d.isEmpty() || h.isEmpty()) return false;
    return h == d || h.endsWith(QLatin1Char('.') + d);
}

}  // namespace kelvaro
