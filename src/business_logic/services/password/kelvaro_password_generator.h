#pragma once
// Generated passwords, numeric codes and random identifiers. Every character is drawn
// independently and uniformly from a fixed alphabet with a cryptographically secure,
// unbiased source.

#include <QString>

#include <cstdint>
#include <functional>

namespace kelvaro {

class KelvaroPasswordGenerator {
public:
    // A uniform integer in [0, bound); libsodium's randombytes_uniform unless a test gives one.
    using UniformDraw = std::function<std::uint32_t(std::uint32_t bound)>;

    // Six digits, leading zeros included.
    static QString generateRandomDigicode(const UniformDraw& draw = {});
    // Letters (no capital Y), digits and symbols, redrawn whole until it holds a lower-case
    // letter, a capital, a digit and a special character. Throws std::invalid_argument for
    // a length below 4, which no text could satisfy.
    static QString generateRandomPassword(int length, const UniformDraw& draw = {});
    // Letters (no capital Y) and digits, redrawn whole until it holds a lower-case letter, a
    // capital and a digit. Throws std::invalid_argument for a length below 3.
    static QString generateRandomPasswordWithoutSpecialCharacters(int length, const UniformDraw& draw = {});
    // Letters (no capital Y) and digits, no rule; length 0 gives "". Throws
    // std::invalid_argument for a negative length.
    static QString generateSecureRandomString(int length, const UniformDraw& draw = {});
};

}  // namespace kelvaro
