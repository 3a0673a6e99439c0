#include "business_logic/external_models/perso_server/physical_data_transfer.h"

#include "business_logic/external_models/server_records/record_json.h"
#include "foundation/json_io.h"

#include <array>

namespace kelvaro {

namespace {
struct TypeEntry {
    PhysicalDataTransferType value;
    const char* name;
    const char* wire;
};
constexpr std::array<TypeEntry, 3> kTypes{{
    {PhysicalDataTransferType::dataRecovery, "dataRecovery", "DATA_RECOVERY"},
    {PhysicalDataTransferType::passwordRecovery, "passwordRecovery", "PASSWORD_RECOVERY"},
    {PhysicalDataTransferType::devicePairing, "devicePairing", "NEW_DEVICE"},
}};

struct StatusEntry {
    PhysicalDataTransferStatus value;
    const char* name;
    const char* wire;
};
constexpr std::array<StatusEntry, 3> kStatuses{{
    {PhysicalDataTransferStatus::expired, "expired", "EXPIRED"},
    {PhysicalDataTransferStatus::complete, "complete", "COMPLETE"},
    {PhysicalDataTransferStatus::pending, "pending", "PENDING"},
}};

template <class Table, class V>
const auto& entryOf(const Table& table, V value) {
    for (const auto& e : table)
        if (e.value == value) return e;
    return table.front();
}
}  // namespace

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
    return QLatin1String(entryOf(kTypes, type).wire);
}
QString toName(PhysicalDataTransferType type) {
    return QLatin1String(entryOf(kTypes, type).name);
}
QString toString(PhysicalDataTransferType type) {
    return QStringLiteral("PhysicalDataTransferType.") + toName(type);
}

std::optional<PhysicalDataTransferStatus> physicalDataTransferStatusFromWire(const QString& text) {
    for (const auto& e : kStatuses)
        if (text == QLatin1String(e.wire)) return e.value;
    return std::nullopt;
}
QString toName(PhysicalDataTransferStatus status) {
    return QLatin1String(entryOf(kStatuses, status).name);
}
QString toString(PhysicalDataTransferStatus status) {
    return QStringLiteral("PhysicalDataTransferStatus.") + toName(status);
}

}  // namespace kelvaro
