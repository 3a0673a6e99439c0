#pragma once
// The outcome of a biometric unlock attempt on a pro vault.

#include "kelvaro_core_platform_interface/biometry_results.h"

#include <QString>

#include <variant>

namespace kelvaro {

// The prompt succeeded and gave the stored master password.
struct BiometryAuthSuccess {
    QString password;
    bool operator==(const BiometryAuthSuccess&) const = default;
};
// The attempt ran and gave no password.
struct BiometryAuthFail {
    BiometryGetStatus status = BiometryGetStatus::ok;
    bool operator==(const BiometryAuthFail&) const = default;
};
// Biometry is not set up for the vault, or the user cancelled the prompt.
struct BiometryAuthCancelled {
    bool operator==(const BiometryAuthCancelled&) const = default;
};

using BiometryAuthResult = std::variant<BiometryAuthSuccess, BiometryAuthFail, BiometryAuthCancelled>;

}  // namespace kelvaro
