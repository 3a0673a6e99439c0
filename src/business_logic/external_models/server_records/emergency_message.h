#pragma once
// An emergency message as the application shows and compares it.

#include "business_logic/external_models/server_records/emergency_message_dto.h"
#include "foundation/date_time.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro {

struct EmergencyMessage {
    std::optional<DateTime> publishDate;
    std::optional<DateTime> maxDate;
    std::optional<QString> minVersion;
    std::optional<QString> maxVersion;
    std::optional<QString> link;
    // Language code to text: exactly "fr" then "en".
    std::vector<std::pair<QString, QString>> texts;
    bool hideAndroid = false;
    bool hideIOS = false;
    bool hideMacOS = false;
    bool hideWindows = false;
    bool hideLinux = false;

    // Dates parsed when present (a text that does not parse throws JsonFormatError);
    // missing texts become empty, missing flags false.
    static EmergencyMessage fromDTO(const EmergencyMessageDto& dto);

    // The text of a language, none when the message has no entry for it.
    std::optional<QString> text(const QString& language) const;

    // Dates compare by instant and by their UTC flag, so the same message fetched again
    // is the same message.
    bool operator==(const EmergencyMessage& o) const;
    std::size_t hash() const;
    QString toString() const;
};

// The result of one fetch: the message to consider and the delay before the next fetch.
struct EmergencyMessageWithCheckInterval {
    std::optional<EmergencyMessage> message;
    double checkIntervalInMinutes = 0;

    static EmergencyMessageWithCheckInterval fromDTO(const EmergencyMessageResponseDto& dto);
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::EmergencyMessage> {
    std::size_t operator()(const kelvaro::EmergencyMessage& v) const noexcept { return v.hash(); }
};
