#pragma once
// The address of an error-reporting project: "<scheme>://<public key>@<host>[:<port>][/<path>]/<project id>".

#include <QString>
#include <QUrl>

#include <optional>

namespace kelvaro {

struct SentryDsn {
    QString publicKey;
    QString projectId;
    // Where envelopes are posted: "<scheme>://<host>[:<port>][/<path>]/api/<project id>/envelope/".
    QUrl envelopeUrl;

    // None for an empty or malformed DSN (a scheme other than http(s), no key, no host, or a
    // project id that is not a number).
    static std::optional<SentryDsn> parse(const QString& dsn);

    // The value of the "X-Sentry-Auth" header.
    QString authHeader(const QString& clientName) const;
};

}  // namespace kelvaro
