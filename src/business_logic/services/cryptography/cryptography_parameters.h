#pragma once
// The Argon2 limits the password format writes, and the caps on limits read from outside.

#include <cstddef>
#include <cstdint>

namespace kelvaro {

struct PasswordHashLimits {
    std::uint64_t opsLimit = 0;
    std::size_t memLimit = 0;
    bool operator==(const PasswordHashLimits&) const = default;
};

struct CryptographyParameters {
    PasswordHashLimits normal;
    // For weak passwords (the browser-extension set-up code).
    PasswordHashLimits weak;

    // libsodium's interactive limits, and sensitive operations with moderate memory.
    static CryptographyParameters production();
    bool operator==(const CryptographyParameters&) const = default;
};

// Limits read from a ciphertext or a server challenge above these are refused, so a
// hostile text can neither pin a thread nor exhaust memory. Our writers use at most 4
// operations (the weak-password settings); 8 leaves room without doubling a hostile text's
// cost.
inline constexpr std::uint64_t kMaxAcceptedOpsLimit = 8;
inline constexpr std::size_t kMaxAcceptedMemLimit = std::size_t(1) << 30;

}  // namespace kelvaro
