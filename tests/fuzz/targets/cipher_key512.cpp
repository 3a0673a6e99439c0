// The ciphertext text of browser connections whose key is 64 bytes long.
#include "fuzz/fuzz_target.h"
#include "kelvaro_core_desktop/key512_cipher.h"

using namespace kelvaro;

KELVARO_FUZZ_TARGET(cipher_key512) {
    static const QByteArray key = QByteArray::fromHex(
        "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"
        "202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f");
    const QString text = fuzz::asQString(data, size);
    // Input that does not decrypt is passed over. An empty second result fails, since plain holds
    // a value.
    if (const auto plain = Key512Cipher::decrypt(text, key))
        KELVARO_FUZZ_CHECK(Key512Cipher::decrypt(Key512Cipher::encrypt(*plain, key), key) == plain);
    // Holds for invalid UTF-8 input too, because asQString has already replaced the bad sequences
    // before text is encrypted.
    KELVARO_FUZZ_CHECK(Key512Cipher::decrypt(Key512Cipher::encrypt(text, key), key) == text);
    return 0;
}
