/*
 * Converts deletion statuses to and from text through one table of lower-case names. Both wire
 * directions upper-case the name, so what toWire writes, deletionStatusFromString reads back.
 */
#include "business_logic/external_models/connector/deletion_status.h"

#include "foundation/json_io.h"

#include <array>
#include <utility>

namespace kelvaro {

namespace {
constexpr std::array<std::pair<DeletionStatus, const char*>, 5> kStatuses{{
    {DeletionStatus::pending, "pending"},
    {DeletionStatus::denied, "denied"},
    {DeletionStatus::canceled, "canceled"},
    {DeletionStatus::done, "done"},
    {DeletionStatus::error, "error"},
}};
}  // namespace

DeletionStatus deletionStatusFromString(const QString& text) {
    // Only the table's name is upper-cased, not the input: "DONE" matches, "done" throws.
    for (const auto& [status, name] : kStatuses)
        if (text == QString::fromLatin1(name).toUpper()) return status;
    throw JsonFormatError("Value " + text.toStdString() + " not managed");
}

QString toName(DeletionStatus status) {
    for (const auto& [s, name] : kStatuses)
        if (s == status) return QLatin1String(name);
    // Reached only by a status without a row in the table; toWire then gives an empty text too.
    return {};
}

QString toWire(DeletionStatus status) {
    return toName(status).toUpper();
}

QString toString(DeletionStatus status) {
    return QStringLiteral("DeletionStatus.") + toName(status);
}

}  // namespace kelvaro
