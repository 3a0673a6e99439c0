#pragma once
// The pro server's challenges before an unlock, built by the pro server client from the
// answer of "get-authentication-challenges".

#include "business_logic/external_models/crypto/password_encrypted_data_format.h"

#include <QString>

#include <cstdint>
#include <variant>

namespace kelvaro {

// The server holds no data yet for this vault: sign the challenge and set it up anew.
struct DeviceChallenge {
    QString deviceChallenge;
};

struct DeviceAndPasswordChallenge {
    QString deviceChallenge;
    QString passwordChallenge;
    QString passwordDerivationSalt;
    PasswordEncryptedDataFormat dataFormat{};  // the format of the server's copy
    QString derivationAlgorithm;
    std::int64_t cpuCost = 0;
    std::int64_t memoryCost = 0;
    bool hasPasswordBackup = false;  // the password prompt offers the forgotten-password action
};

using AuthenticationChallenges = std::variant<DeviceChallenge, DeviceAndPasswordChallenge>;

}  // namespace kelvaro
