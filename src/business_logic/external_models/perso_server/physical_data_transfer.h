#pragma once
// One-time physical transfers (device pairing, password recovery, data recovery).

#include "foundation/date_time.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <optional>
#include <string_view>

namespace kelvaro {

// The code the user carries to the other device, and its expiry.
struct PhysicalDataTransferDTO {
    QString physicalTransferCodes;  // server id, "-", first half, "-", second half
    DateTime expirationDate;

    static PhysicalDataTransferDTO fromParts(const QString& syncId, const QString& firstHalf, const QString& secondHalf,
                                             const DateTime& expirationDate);
};

// The server's answer when a one-time transfer is stored.
struct PhysicalDataTransferServerMetadata {
    QString syncId;
    DateTime expirationDate;

    static PhysicalDataTransferServerMetadata fromMap(const boost::json::object& json);
    static PhysicalDataTransferServerMetadata fromJson(std::string_view text);
};

enum class PhysicalDataTransferType { dataRecovery, passwordRecovery, devicePairing };

// "DATA_RECOVERY", "PASSWORD_RECOVERY", "NEW_DEVICE" (the "syncType" sent).
QString toWire(PhysicalDataTransferType type);
QString toName(PhysicalDataTransferType type);
QString toString(PhysicalDataTransferType type);  // "PhysicalDataTransferType.devicePairing"

enum class PhysicalDataTransferStatus { expired, complete, pending };

// "EXPIRED", "COMPLETE", "PENDING"; none for any other text.
std::optional<PhysicalDataTransferStatus> physicalDataTransferStatusFromWire(const QString& text);
QString toName(PhysicalDataTransferStatus status);
QString toString(PhysicalDataTransferStatus status);  // "PhysicalDataTransferStatus.pending"

}  // namespace kelvaro
