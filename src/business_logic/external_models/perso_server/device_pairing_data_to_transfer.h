#pragma once
// What a new device takes from a pairing payload (the personal vault's JSON text): the
// three metadata texts and the numbered events. No equality or text form of its own.

#include "business_logic/external_models/perso_vault/event_list_serializer.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <string_view>

namespace kelvaro {

struct DevicePairingDataToTransfer {
    QString syncID;
    QString syncAuthCode;
    QString syncKey;
    IndexedEventList events;

    // "metadata" (whose syncID must not be null) and "eventList" are required here; a key
    // that is not a decimal integer fails the whole read (JsonFormatError); events go
    // through the safe reader.
    static DevicePairingDataToTransfer fromJson(const boost::json::object& payload);
    static DevicePairingDataToTransfer fromJsonString(std::string_view payload);
};

}  // namespace kelvaro
