#pragma once
// Encrypted events exchanged with the personal server, and its answers about them.

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvaro {

// A queued local event sent for numbering; tempId is its position in the queue.
struct EncryptedEventQueueItem {
    std::int64_t tempId = 0;
    QString encryptedData;

    boost::json::object toJson() const;  // {"tempId", "encryptedData"}
};

// An already numbered event sent again.
struct EncryptedEvent {
    std::int64_t eventIndex = 0;
    QString encryptedData;

    boost::json::object toJson() const;  // {"eventIndex", "encryptedData"}
};

// One numbered event as the server returns it.
struct ServerEventResponse {
    std::int64_t eventIndex = 0;
    QString encryptedData;

    // "eventIndex" a JSON integer, "encryptedData" a text, "createdAt" a date that must
    // parse (not kept).
    static ServerEventResponse fromMap(const boost::json::object& json);
};

struct PersoVaultEventsResponse {
    std::vector<ServerEventResponse> events;
    // The indexes other devices reported missing, for a device that holds them to send again.
    std::vector<std::int64_t> otherDevicesMissingEventIds;

    // One bad entry fails the whole answer.
    static PersoVaultEventsResponse fromMap(const boost::json::object& json);
    static PersoVaultEventsResponse fromJson(std::string_view text);
};

}  // namespace kelvaro
