#pragma once
// Failures of the cryptography that are not the program's own exceptions. Their texts
// name what was wrong, never the value (keys, passwords and plaintexts stay out of logs).

#include <stdexcept>
#include <string>

namespace kelvaro {

// Malformed input: base64, UTF-8, a missing field, a number that is not one, limits
// beyond what we accept from outside.
class CryptoFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// libsodium refused the operation: a box that does not open, a key it rejects, a key
// derivation it will not run.
class SodiumException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kelvaro
