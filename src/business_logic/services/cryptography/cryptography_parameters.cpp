/*
 * Asks the linked libsodium for its Argon2 presets at run time, so production limits follow that
 * library.
 */
#include "business_logic/services/cryptography/cryptography_parameters.h"

#include <sodium.h>

namespace kelvaro {

CryptographyParameters CryptographyParameters::production() {
    return {{crypto_pwhash_opslimit_interactive(), crypto_pwhash_memlimit_interactive()},
            {crypto_pwhash_opslimit_sensitive(), crypto_pwhash_memlimit_moderate()}};
}

}  // namespace kelvaro
