#pragma once
// One answer of a server as the proxied transport hands it to the API clients.

#include "foundation/exceptions/server_answer_redaction.h"

#include <QString>

namespace kelvaro {

struct KelvaroApiResponse {
    QString url;           // the address called, query included
    QString body;          // the answer's body
    int statusCode = 0;    // the HTTP status
    QString reasonPhrase;  // the status in decimal: the server's own phrase is not carried

    // Diagnostic text, "KelvaroApiResponse(url: <url>, body: <body>, statusCode: <code>,
    // reasonPhrase: <reasonPhrase>)": the address without its query and user-info, the body by its
    // shape, since both may hold secrets. One multi-argument arg(), so a "%1" inside the address
    // stays text.
    QString toString() const {
        return QStringLiteral("KelvaroApiResponse(url: %1, body: %2, statusCode: %3, reasonPhrase: %4)")
            .arg(redactedUrl(url), bodyShape(body), QString::number(statusCode), reasonPhrase);
    }
};

}  // namespace kelvaro
