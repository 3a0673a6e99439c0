#pragma once
// What the emergency-message banner shows. The emergency-message stories set it after each
// fetch; the banner's toggle flips its visibility.

#include "business_logic/external_models/server_records/emergency_message.h"
#include "foundation/observable.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace kelvaro {

struct EmergencyMessageBannerState {
    bool visible = false;
    std::optional<EmergencyMessage> emergencyMessage;

    // After a fetch. messageToShow is none when the fetch brought no message or one that is
    // not to be shown: the banner then hides and forgets. A message keeps the banner visible
    // when it was, and shows it when it differs from the one held.
    EmergencyMessageBannerState afterFetch(const std::optional<EmergencyMessage>& messageToShow) const;
    // The banner's toggle: flips visible, keeps the message.
    EmergencyMessageBannerState toggled() const;

    bool operator==(const EmergencyMessageBannerState&) const = default;
    std::size_t hash() const;
    QString toString() const;
};

}  // namespace kelvaro
