/*
 * Builds the transfer code shown to the user, reads the server's answer about a stored transfer,
 * and maps the two enums to their texts. Each enum has one table that its conversion functions
 * search, so the name and the wire text of a value stay side by side. Types are only written to
 * the wire here and statuses are only read from it.
 */
#include "business_logic/external_models/perso_server/physical_data_transfer.h"

#include "business_logic/external_models/server_records/record_json.h"
#include "foundation/json_io.h"
#include "foundation/record_support.h"

#include <array>

namespace kelvaro {

namespace {
// A new enum value needs its own row, and the array size must grow with it. The wire text can't be
// derived from the name: devicePairing goes out as "NEW_DEVICE".
constexpr std::array<records::EnumEntry<PhysicalDataTransferType>, 3> kTypes{{
    {PhysicalDataTransferType::dataRecovery, "dataRecovery", "DATA_RECOVERY"},
    {PhysicalDataTransferType::passwordRecovery, "passwordRecovery", "PASSWORD_RECOVERY"},
    {PhysicalDataTransferType::devicePairing, "devicePairing", "NEW_DEVICE"},
}};

constexpr std::array<records::EnumEntry<PhysicalDataTransferStatus>, 3> kStatuses{{
    {PhysicalDataTransferStatus::expired, "expired", "EXPIRED"},
    {PhysicalDataTransferStatus::complete, "complete", "COMPLETE"},
    {PhysicalDataTransferStatus::pending, "pending", "PENDING"},
}};
}  // namespace

// Joins the parts as given: "abc", "12" and "34" become "abc-12-34".
PhysicalDataTransferDTO PhysicalDataTransferDTO::fromParts(const QString& syncId, const QString& firstHalf,
                                                           const QString& secondHalf, const DateTime& expirationDate) {
    return PhysicalDataTransferDTO{syncId + QLatin1Char('-') + firstHalf + QLatin1Char('-') + secondHalf,
                                   expirationDate};
}

PhysicalDataTransferServerMetadata PhysicalDataTransferServerMetadata::fromMap(const boost::json::object& o) {
    return PhysicalDataTransferServerMetadata{json::readString(o, "syncId"), records::readDate(o, "expirationDate")};
}

PhysicalDataTransferServerMetadata PhysicalDataTransferServerMetadata::fromJson(std::string_view text) {
    return fromMap(json::asObject(json::parse(text)));
}

QString toWire(PhysicalDataTransferType type) {
    return QLatin1String(records::entryOf(kTypes, type).wire);
}
QString toName(PhysicalDataTransferType type) {
    return QLatin1String(records::entryOf(kTypes, type).name);
}
QString toString(PhysicalDataTransferType type) {
    return QStringLiteral("PhysicalDataTransferType.") + toName(type);
}

// Searches by wire text, so "PENDING" gives pending while the name "pending" is not a wire text.
std::optional<PhysicalDataTransferStatus> physicalDataTransferStatusFromWire(const QString& text) {
    return records::fromWire(kStatuses, text);
}
QString toName(PhysicalDataTransferStatus status) {
    return QLatin1String(records::entryOf(kStatuses, status).name);
}
QString toString(PhysicalDataTransferStatus status) {
    return QStringLiteral("PhysicalDataTransferStatus.") + toName(status);
}

}  // namespace kelvaro
