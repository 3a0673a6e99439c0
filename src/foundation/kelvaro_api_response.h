#pragma once
// One answer of a server as the proxied transport hands it to the API clients.

#include "foundation/exceptions/server_answer_redaction.h"

#include <QString>

namespace kelvaro {

struct KelvaroApiResponse {
    QString url;           // the address called
    QString body;          // the answer's body
    int statusCode = 0;    // the HTTP status
    QString reasonPhrase;  // the transport's status text

    // Diagnostic text: the body, the query and any user-info are left out. One multi-argument
    // arg(), so a "%1" inside the address stays text.
    QString toString() const {
        return QStringLiteral("KelvaroApiResponse(url: %1, statusCode: %2, reasonPhrase: %3)")
            .arg(redactedUrl(url), QString::number(statusCode), reasonPhrase);
    }
};

}  // namespace kelvaro
