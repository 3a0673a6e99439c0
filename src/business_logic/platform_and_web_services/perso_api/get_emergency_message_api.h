#pragma once
// The message the publisher may show to every user, and how often to ask for it.

#include "business_logic/external_models/server_records/emergency_message_dto.h"

#include <qcoro/qcorotask.h>

namespace kelvaro {

// Operations of the personal server client (KelvaroApi).
class GetEmergencyMessageAPI {
public:
    // Read whatever the status; no error value is mapped.
    QCoro::Task<EmergencyMessageResponseDto> getEmergencyMessage() const;

protected:
    GetEmergencyMessageAPI() = default;
    ~GetEmergencyMessageAPI() = default;
};

}  // namespace kelvaro
