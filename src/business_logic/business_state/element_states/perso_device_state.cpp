/*
 * Builds the device rows of a personal vault and derives each device's synchronisation status from
 * a server answer. A status depends on the other devices as well: fromResponses first finds the
 * highest event index of the whole answer, then judges each device against it through
 * fromResponse. Rows are shared const objects, while statuses are plain values with equality and a
 * hash.
 */
#include "business_logic/business_state/element_states/perso_device_state.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "business_logic/external_models/perso_server/device_dto.h"
#include "business_logic/external_models/perso_server/device_sync_status_response.h"

#include <algorithm>
#include <limits>

namespace kelvaro {

using namespace element_records;

PersoDeviceState::PersoDeviceState(std::int64_t index, QString name, QString appVersion, DateTime creationDate)
    : index(index), name(std::move(name)), appVersion(std::move(appVersion)), creationDate(creationDate) {}

std::shared_ptr<const PersoDeviceState> PersoDeviceState::fromDTO(const DeviceDTO& dto) {
    return std::make_shared<const PersoDeviceState>(dto.index, dto.name, dto.appVersion, dto.creationDate);
}

QString PersoDeviceState::toString() const {
    return TextForm("PersoDeviceState")
        .field("index", index)
        .field("name", name)
        .field("appVersion", appVersion)
        .field("creationDate", creationDate)
        .done();
}

// With a highest index of 10, a device at 8 that lacks event 5 is out of sync. A device at 8 with
// no gap is merely behind, and one at 10 that lacks event 5 is level with the others, so neither
// is flagged.
DeviceStatus DeviceStatus::fromResponse(const DeviceSyncStatusResponse& response, std::int64_t highestLastEventIndex) {
    return DeviceStatus{
        .deviceIndex = response.deviceIndex,
        .appVersion = response.appVersion,
        // Both at once: behind the most advanced device, and with a gap in what it holds.
        .isOutOfSync = response.lastEventIndex < highestLastEventIndex && !response.missingEventIndices.empty(),
        .createdAt = response.createdAt,
        .activeAt = response.activeAt,
    };
}

std::vector<DeviceStatus> DeviceStatus::fromResponses(const std::vector<DeviceSyncStatusResponse>& responses) {
    // The lowest possible start lets any index replace it. For an empty answer it stays unused and
    // the result is empty.
    std::int64_t highest = std::numeric_limits<std::int64_t>::min();
    for (const auto& response : responses) highest = std::max(highest, response.lastEventIndex);
    std::vector<DeviceStatus> statuses;
    statuses.reserve(responses.size());
    // Needs the final maximum, hence a second pass. A device that is alone in the answer equals
    // the maximum and is not flagged.
    for (const auto& response : responses) statuses.push_back(fromResponse(response, highest));
    return statuses;
}

// Covers the same five fields as the defaulted equality, so equal statuses hash alike. A field
// added to the struct joins the equality by itself but not this list.
std::size_t DeviceStatus::hash() const {
    return hashFields("DeviceStatus", deviceIndex, appVersion, isOutOfSync, createdAt, activeAt);
}

QString DeviceStatus::toString() const {
    return TextForm("DeviceStatus")
        .field("deviceIndex", deviceIndex)
        .field("appVersion", appVersion)
        .field("isOutOfSync", isOutOfSync)
        .field("createdAt", createdAt)
        .field("activeAt", activeAt)
        .done();
}

}  // namespace kelvaro
