/*
 * Fills buffers from libsodium's generator through one source object, created on the first request
 * and shared by later callers; each fill readies the library before drawing.
 */
#include "business_logic/services/cryptography/crypto_random.h"

#include "business_logic/services/cryptography/crypto_internal.h"

#include <sodium.h>

namespace kelvaro {

namespace {
class SodiumRandomSource final : public RandomSource {
public:
    void fill(unsigned char* out, std::size_t size) override {
        crypto_detail::ensureSodium();
        randombytes_buf(out, size);
    }
};
}  // namespace

std::shared_ptr<RandomSource> sodiumRandomSource() {
    static const auto source = std::make_shared<SodiumRandomSource>();
    return source;
}

}  // namespace kelvaro
