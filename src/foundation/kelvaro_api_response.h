#pragma once
// One answer of a server as the proxied transport hands it to the API clients.

#include <QString>

namespace kelvaro {

struct KelvaroApiResponse {
    QString url;           // the address called
    QString body;          // the answer's body
    int statusCode = 0;    // the HTTP status
    QString reasonPhrase;  // the transport's status text

    // Diagnostic text; the body is left out.
    QString toString() const {
        return QStringLiteral("KelvaroApiResponse(url: %1, statusCode: %2, reasonPhrase: %3)")
            .arg(url)
            .arg(statusCode)
            .arg(reasonPhrase);
    }
};

}  // namespace kelvaro
