#pragma once
// What the companion answers about biometry: availability, and the outcome of reading or
// storing a biometric item.

#include "kelvaro_core_platform_interface/message_channel.h"

#include <QString>

#include <optional>

namespace kelvaro {

enum class BiometryAvailabilityStatus {
    availableAndEnrolled,
    availableButNotEnrolled,
    notAvailable,
    disabledByPolicy,
    unimplementedPriorToWindows10,
    securityUpdateRequired,
    unsupportedAndroidVersion,
};

// Exact, case-sensitive; any other text, or none, is notAvailable.
BiometryAvailabilityStatus getBiometryAvailabilityStatusFromString(const std::optional<QString>& text);
const char* toName(BiometryAvailabilityStatus status);

enum class BiometryGetStatus {
    ok,
    cancelledByUser,
    failedAuth,
    lockout,
    securityUpdateRequired,
    deviceBusy,
    missingDevice,
    notEnrolled,
    disabledByPolicy,
    otherError,
};

const char* toName(BiometryGetStatus status);
BiometryGetStatus biometryGetStatusFromWireText(const std::optional<QString>& text);

struct BiometryGetResult {
    BiometryGetStatus status = BiometryGetStatus::otherError;
    std::optional<QString> itemValue;  // the secret read
    std::optional<QString> error;

    // The answer map of "getBiometricSecureItem", which may be none.
    static BiometryGetResult fromMap(const ChannelValue& answer);
    bool operator==(const BiometryGetResult&) const = default;
    // Never shows the item value.
    QString toString() const;
};

enum class BiometryUpsertStatus { ok, error };
const char* toName(BiometryUpsertStatus status);

struct BiometryUpsertResult {
    BiometryUpsertStatus status = BiometryUpsertStatus::error;
    std::optional<QString> error;

    bool operator==(const BiometryUpsertResult&) const = default;
    QString toString() const;
};

}  // namespace kelvaro
