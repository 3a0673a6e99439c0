#pragma once
// What the companion answers about plain keychain items.

#include "kelvaro_core_platform_interface/message_channel.h"

#include <QString>

#include <optional>

namespace kelvaro {

enum class KeychainUpsertStatus { ok, error };
const char* toName(KeychainUpsertStatus status);

struct KeychainUpsertResult {
    KeychainUpsertStatus status = KeychainUpsertStatus::error;
    std::optional<QString> error;

    // ok exactly when "status" is "ok"; none reads as error.
    static KeychainUpsertResult fromMap(const ChannelValue& answer);
    bool operator==(const KeychainUpsertResult&) const = default;
    QString toString() const;
};

struct KeychainGetResult {
    bool success = false;
    std::optional<QString> itemValue;  // base64 of the item; absent when nothing is stored
    std::optional<QString> error;

    // "success" false when absent.
    static KeychainGetResult fromMap(const ChannelValue& answer);
    bool operator==(const KeychainGetResult&) const = default;
    // Never shows the item value.
    QString toString() const;
};

struct KeychainDeleteResult {
    bool success = false;
    std::optional<QString> error;

    bool operator==(const KeychainDeleteResult&) const = default;
    QString toString() const;
};

}  // namespace kelvaro
