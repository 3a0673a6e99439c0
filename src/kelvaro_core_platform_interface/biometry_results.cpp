/*
 * Turns the companion's biometry answers into enums and result structs, and those back into text
 * for display. Wire texts are looked up in two tables, and one that matches nothing falls back to
 * a negative status, so an unknown answer is not taken for success. The wire texts and the names
 * given by toName are separate vocabularies: "user_cancelled" is read in, "cancelledByUser" is
 * shown.
 */
#include "kelvaro_core_platform_interface/biometry_results.h"

#include "kelvaro_core_platform_interface/channel_readers.h"

#include <array>
#include <utility>

namespace kelvaro {

namespace {

// The array size is part of the type, so a new status needs the count raised as well as a row here
// and a case in toName.
const std::array<std::pair<const char*, BiometryAvailabilityStatus>, 7> kAvailabilityTexts{{
    {"available_and_enrolled", BiometryAvailabilityStatus::availableAndEnrolled},
    {"available_but_not_enrolled", BiometryAvailabilityStatus::availableButNotEnrolled},
    {"not_available", BiometryAvailabilityStatus::notAvailable},
    {"disabled_by_policy", BiometryAvailabilityStatus::disabledByPolicy},
    {"unimplemented_prior_to_windows10", BiometryAvailabilityStatus::unimplementedPriorToWindows10},
    {"security_update_required", BiometryAvailabilityStatus::securityUpdateRequired},
    {"unsupported_android_version", BiometryAvailabilityStatus::unsupportedAndroidVersion},
}};

// otherError has no row because it is the fallback of the lookup, not a text that is recognised.
const std::array<std::pair<const char*, BiometryGetStatus>, 9> kGetStatusTexts{{
    {"ok", BiometryGetStatus::ok},
    {"user_cancelled", BiometryGetStatus::cancelledByUser},
    {"auth_failed", BiometryGetStatus::failedAuth},
    {"lockout", BiometryGetStatus::lockout},
    {"security_update_required", BiometryGetStatus::securityUpdateRequired},
    {"device_busy", BiometryGetStatus::deviceBusy},
    {"device_not_present", BiometryGetStatus::missingDevice},
    {"not_enrolled", BiometryGetStatus::notEnrolled},
    {"disabled_by_policy", BiometryGetStatus::disabledByPolicy},
}};

// Absent text is shown as the word null, so in the output it looks the same as an error whose text
// is "null".
QString optionalText(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("null");
}

}  // namespace

BiometryAvailabilityStatus getBiometryAvailabilityStatusFromString(const std::optional<QString>& text) {
    if (text) {
        for (const auto& [wire, status] : kAvailabilityTexts)
            if (*text == QLatin1String(wire)) return status;
    }
    return BiometryAvailabilityStatus::notAvailable;
}

const char* toName(BiometryAvailabilityStatus status) {
    switch (status) {
        case BiometryAvailabilityStatus::availableAndEnrolled:
            return "availableAndEnrolled";
        case BiometryAvailabilityStatus::availableButNotEnrolled:
            return "availableButNotEnrolled";
        case BiometryAvailabilityStatus::notAvailable:
            return "notAvailable";
        case BiometryAvailabilityStatus::disabledByPolicy:
            return "disabledByPolicy";
        case BiometryAvailabilityStatus::unimplementedPriorToWindows10:
            return "unimplementedPriorToWindows10";
        case BiometryAvailabilityStatus::securityUpdateRequired:
            return "securityUpdateRequired";
        case BiometryAvailabilityStatus::unsupportedAndroidVersion:
            return "unsupportedAndroidVersion";
    }
    // Reached only when the value is none of the enumerators, for instance after a cast from an
    // integer.
    return "notAvailable";
}

const char* toName(BiometryGetStatus status) {
    switch (status) {
        case BiometryGetStatus::ok:
            return "ok";
        case BiometryGetStatus::cancelledByUser:
            return "cancelledByUser";
        case BiometryGetStatus::failedAuth:
            return "failedAuth";
        case BiometryGetStatus::lockout:
            return "lockout";
        case BiometryGetStatus::securityUpdateRequired:
            return "securityUpdateRequired";
        case BiometryGetStatus::deviceBusy:
            return "deviceBusy";
        case BiometryGetStatus::missingDevice:
            return "missingDevice";
        case BiometryGetStatus::notEnrolled:
            return "notEnrolled";
        case BiometryGetStatus::disabledByPolicy:
            return "disabledByPolicy";
        case BiometryGetStatus::otherError:
            return "otherError";
    }
    return "otherError";
}

// The match is exact and case-sensitive: "lockout" gives lockout, while "Lockout", an empty text
// or no text gives otherError.
BiometryGetStatus biometryGetStatusFromWireText(const std::optional<QString>& text) {
    if (text) {
        for (const auto& [wire, status] : kGetStatusTexts)
            if (*text == QLatin1String(wire)) return status;
    }
    return BiometryGetStatus::otherError;
}

// No answer gives the default result: otherError with neither value nor error text. An answer that
// is not a map throws JsonFormatError.
BiometryGetResult BiometryGetResult::fromMap(const ChannelValue& answer) {
    const auto map = channel::asOptMap(answer);
    if (!map) return {};
    // The status is read leniently and the other two strictly: a number as status becomes
    // otherError, but a number as itemValue or error throws. A missing key is accepted for all
    // three.
    return {biometryGetStatusFromWireText(channel::textOrAbsent(map->value(QStringLiteral("status")))),
            channel::readOptText(*map, QStringLiteral("itemValue")),
            channel::readOptText(*map, QStringLiteral("error"))};
}

QString BiometryGetResult::toString() const {
    // Both texts go in through one arg call, so a "%1" inside the error text is not itself
    // replaced. A lockout without error text gives "{status: BiometryGetStatus.lockout, error:
    // null }".
    return QStringLiteral("{status: BiometryGetStatus.%1, error: %2 }")
        .arg(QLatin1String(toName(status)), optionalText(error));
}

const char* toName(BiometryUpsertStatus status) {
    return status == BiometryUpsertStatus::ok ? "ok" : "error";
}

QString BiometryUpsertResult::toString() const {
    return QStringLiteral("{status: BiometryUpsertStatus.%1, error: %2 }")
        .arg(QLatin1String(toName(status)), optionalText(error));
}

}  // namespace kelvaro
