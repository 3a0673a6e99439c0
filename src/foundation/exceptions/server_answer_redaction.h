#pragma once
// What of a server exchange may leave a function in a text (an exception, a log line, a
// breadcrumb, a report): the address without user-info, query or fragment, and the shape of a
// body, never its values.

#include <QString>

namespace kelvaro {

// The address without user-info, query or fragment.
QString redactedUrl(const QString& url);

// A short description of a body: "empty body", "HTML page of 120 characters", "JSON object with
// keys error, deviceChallenge", "JSON array of 3 items", "JSON string", "text of 12 characters".
// Only the first keys of an object are named, each cut short; no value ever appears.
QString bodyShape(const QString& body);

}  // namespace kelvaro
