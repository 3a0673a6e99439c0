#pragma once
// The outcome of asking a partner to delete an account and its data; on the wire a
// status is its name in upper case.

#include <QString>

namespace kelvaro {

enum class DeletionStatus { pending, denied, canceled, done, error };

// "PENDING", "DENIED", ...; any other text throws JsonFormatError "Value <text> not managed".
DeletionStatus deletionStatusFromString(const QString& text);
QString toName(DeletionStatus status);
QString toWire(DeletionStatus status);    // the name in upper case
QString toString(DeletionStatus status);  // "DeletionStatus.done"

}  // namespace kelvaro
