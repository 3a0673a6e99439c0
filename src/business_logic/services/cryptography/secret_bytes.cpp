/*
 * Owns secrets in libsodium allocations and lends them out as views. An allocation begins in the
 * sizing constructor and ends in _release; moves hand the pointer on, so one object frees it. An
 * empty secret is a null pointer with size 0, which the copying and comparing code must step
 * around.
 */
#include "business_logic/services/cryptography/secret_bytes.h"

#include "business_logic/services/cryptography/crypto_errors.h"
#include "business_logic/services/cryptography/crypto_internal.h"

#include <sodium.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace kelvaro {

BytesView::BytesView(const SecretBytes& secret) : _data(secret.data()), _size(secret.size()), _guarded(true) {}

SecretBytes::SecretBytes(std::size_t size) {
    if (size == 0) return;
    crypto_detail::ensureSodium();
    _data = static_cast<unsigned char*>(sodium_malloc(size));
    if (!_data) throw std::bad_alloc();
    _size = size;
    // sodium_malloc fills new memory with a non-zero pattern, so the zeroed state has to be made
    // here.
    sodium_memzero(_data, size);
}

SecretBytes SecretBytes::copyOf(BytesView bytes) {
    SecretBytes out(bytes.size());
    if (bytes.size() > 0) std::memcpy(out._data, bytes.data(), bytes.size());
    return out;
}

SecretBytes SecretBytes::fromBase64(const QString& text) {
    QByteArray raw = crypto_detail::decodeSecretBase64(text, "key");
    SecretBytes out = copyOf(raw);
    // The decoded key sat in ordinary heap memory and is overwritten once the guarded copy exists.
    wipe(raw);
    return out;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : _data(std::exchange(other._data, nullptr)), _size(std::exchange(other._size, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    // Without this test, a self-move would free the buffer and lose the secret.
    if (this != &other) {
        _release();
        _data = std::exchange(other._data, nullptr);
        _size = std::exchange(other._size, 0);
    }
    return *this;
}

SecretBytes::~SecretBytes() {
    _release();
}

void SecretBytes::_release() noexcept {
    if (_data) sodium_free(_data);  // wipes before unmapping
    _data = nullptr;
    _size = 0;
}

BytesView SecretBytes::part(std::size_t offset, std::size_t size) const {
    // Subtracting avoids the wrap of offset + size: with 32 bytes, offset 16 and the largest
    // size_t would add up to 15 and pass.
    if (offset > _size || size > _size - offset) throw std::out_of_range("part outside the secret bytes");
    return BytesView(_data + offset, size, true);
}

QString SecretBytes::toBase64() const {
    // The length counts the terminating NUL: 32 bytes give 45, of which 44 are text.
    const std::size_t len = sodium_base64_encoded_len(_size, sodium_base64_VARIANT_ORIGINAL);
    QByteArray out(qsizetype(len), Qt::Uninitialized);
    sodium_bin2base64(out.data(), len, _data, _size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(qsizetype(len - 1));  // drop the terminating NUL
    return QString::fromLatin1(out);
}

bool SecretBytes::sameBytes(BytesView other) const {
    // Lengths are not hidden; only the contents are compared in constant time.
    if (other.size() != _size) return false;
    if (_size == 0) return true;
    return sodium_memcmp(_data, other.data(), _size) == 0;
}

void wipe(QByteArray& bytes) noexcept {
    if (bytes.isEmpty()) return;
    // A shared buffer belongs to someone else too: detach rather than wipe theirs.
    if (!bytes.isDetached()) {
        bytes.clear();
        return;
    }
    // The buffer is unshared at this point, so data() makes no copy and the original bytes are
    // overwritten.
    sodium_memzero(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

}  // namespace kelvaro
