/*
 * Splits a DSN into public key, project id and the address envelopes are posted to, and builds the
 * authentication header from the key. Text that does not fit gives nullopt, which leaves
 * SentryClient disabled.
 */
#include "business_logic/platform_and_web_services/error_reporter/sentry_dsn.h"

#include <QRegularExpression>

namespace kelvaro {

std::optional<SentryDsn> SentryDsn::parse(const QString& dsn) {
    const QUrl url(dsn.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return std::nullopt;
    if (url.userName().isEmpty() || url.host().isEmpty()) return std::nullopt;

    // Trailing slashes go first so the last segment is the project id: "/sub/7/" gives id "7" and
    // the envelope path "/sub/api/7/envelope/".
    QString path = url.path();
    while (path.endsWith(u'/')) path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return std::nullopt;
    const QString projectId = path.mid(slash + 1);
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(projectId).hasMatch()) return std::nullopt;

    QUrl envelope;
    envelope.setScheme(scheme);
    envelope.setHost(url.host());
    // Without a port in the DSN, port() gives -1, which setPort takes as unset.
    envelope.setPort(url.port());
    envelope.setPath(path.left(slash) + QStringLiteral("/api/") + projectId + QStringLiteral("/envelope/"));
    return SentryDsn{url.userName(), projectId, envelope};
}

QString SentryDsn::authHeader(const QString& clientName) const {
    return QStringLiteral("Sentry sentry_version=7, sentry_client=") + clientName + QStringLiteral(", sentry_key=") +
           publicKey;
}

}  // namespace kelvaro
