#pragma once
// The devices of a personal vault: one row per device of the vault's list, and the
// synchronisation status that the personal server reports for each.

#include "foundation/date_time.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelvaro {

struct DeviceDTO;
struct DeviceSyncStatusResponse;

// Held as std::shared_ptr<const PersoDeviceState>, compared by identity.
class PersoDeviceState {
public:
    PersoDeviceState(std::int64_t index, QString name, QString appVersion, DateTime creationDate);
    PersoDeviceState(const PersoDeviceState&) = delete;
    PersoDeviceState& operator=(const PersoDeviceState&) = delete;

    static std::shared_ptr<const PersoDeviceState> fromDTO(const DeviceDTO& dto);

    const std::int64_t index;
    const QString name;
    const QString appVersion;
    const DateTime creationDate;

    QString toString() const;
};

// Compared by value.
struct DeviceStatus {
    std::int64_t deviceIndex = 0;
    QString appVersion;
    bool isOutOfSync = false;
    DateTime createdAt;
    DateTime activeAt;  // the device's last activity

    // Out of sync: behind the most advanced device and missing some events.
    static DeviceStatus fromResponse(const DeviceSyncStatusResponse& response, std::int64_t highestLastEventIndex);
    // One status per device of one server answer, in its order.
    static std::vector<DeviceStatus> fromResponses(const std::vector<DeviceSyncStatusResponse>& responses);

    bool operator==(const DeviceStatus& other) const = default;
    std::size_t hash() const;
    QString toString() const;
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::DeviceStatus> {
    std::size_t operator()(const kelvaro::DeviceStatus& s) const noexcept { return s.hash(); }
};
