#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

KELVARO_SIMPLE_EXCEPTION(PhysicalTransferAlreadyConsumed, U)
KELVARO_SIMPLE_EXCEPTION(PhysicalTransferExpired, U)
KELVARO_SIMPLE_EXCEPTION(PhysicalTransferBadCode, U)
KELVARO_SIMPLE_EXCEPTION(PhysicalTransferBadId, U)

// A vault whose pairing transfer would not fit in one request to the server, refused before
// anything is sent: the bytes the new device needs at once, and the most one transfer carries.
class PairingDataTooLargeException final : public UserException {
public:
    PairingDataTooLargeException(std::int64_t neededBytes, std::int64_t limitBytes)
        : neededBytes(neededBytes), limitBytes(limitBytes) {}
    ExceptionKind kind() const override { return ExceptionKind::PairingDataTooLargeException; }
    QString toString() const override;

    const std::int64_t neededBytes;
    const std::int64_t limitBytes;
};

}  // namespace kelvaro
