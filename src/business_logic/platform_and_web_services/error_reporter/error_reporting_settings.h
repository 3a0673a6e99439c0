#pragma once
// Where error reports go and which server failures are the product's own.

#include <QString>

namespace kelvaro {

struct ErrorReportingSettings {
    // The project's DSN; empty (or unusable) sends nothing.
    QString dsn;
    // The web domain of the product's own servers: only their internal errors are sent.
    QString productDomain;

    // The build's values (the compile definitions KELVARO_ERROR_REPORTING_DSN and
    // KELVARO_PRODUCT_DOMAIN, empty when not given), each replaced by the environment
    // variable of the same name when that is set.
    static ErrorReportingSettings fromBuildAndEnvironment();
};

// The version's leading three dot-separated numbers ("3.2.1+45" gives "3.2.1"); empty when the
// text does not begin so.
QString releaseFromVersion(const QString& versionWithBuild);

// Whether the host is the domain itself or one of its sub-domains ("api.example.com" is in
// "example.com"; "badexample.com" is not). An empty domain holds nothing.
bool isHostInDomain(const QString& host, const QString& domain);

}  // namespace kelvaro
