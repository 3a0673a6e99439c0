#include "business_logic/services/password/password_occurrences.h"

#include "business_logic/services/cryptography/secret_bytes.h"
#include "foundation/background_threads.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace kelvaro {

namespace {

// Below this size, freeing the table costs less than handing it to a worker.
constexpr std::size_t kFreedOnAWorkerFrom = 64 * 1024;

std::shared_ptr<const SecretBytes> freshKey() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    auto key = std::make_shared<SecretBytes>(crypto_shorthash_siphashx24_KEYBYTES);
    randombytes_buf(key->data(), key->size());
    return key;
}

}  // namespace

PasswordOccurrences::PasswordOccurrences() : _key(freshKey()) {}

PasswordOccurrences::PasswordOccurrences(std::shared_ptr<const SecretBytes> key) : _key(std::move(key)) {}

PasswordOccurrences PasswordOccurrences::emptyAlike() const {
    return PasswordOccurrences(_key);
}

PasswordOccurrences::Digest PasswordOccurrences::_digest(const QString& password) const {
    // SipHash over the UTF-16 units as they are: equal texts give equal digests without a
    // conversion (and without a copy of the password to wipe).
    unsigned char out[crypto_shorthash_siphashx24_BYTES];
    crypto_shorthash_siphashx24(out, reinterpret_cast<const unsigned char*>(password.utf16()),
                                std::size_t(password.size()) * sizeof(char16_t), _key->data());
    Digest digest;
    static_assert(sizeof out >= sizeof digest.first + sizeof digest.second);
    std::memcpy(&digest.first, out, sizeof digest.first);
    std::memcpy(&digest.second, out + sizeof digest.first, sizeof digest.second);
    sodium_memzero(out, sizeof out);
    return digest;
}

void PasswordOccurrences::clear() {
    std::fill(_slots.begin(), _slots.end(), Slot{});
    _used = 0;
}

void PasswordOccurrences::release() {
    if (!_slots.empty()) sodium_memzero(_slots.data(), _slots.size() * sizeof(Slot));
    // A large vault's table was made by the worker that opened it: freed on this thread, it
    // would tidy that worker's heap here (milliseconds at a lock). Wiped, it is freed on a worker.
    if (_slots.size() * sizeof(Slot) >= kFreedOnAWorkerFrom)
        releaseOnWorker(std::exchange(_slots, {}));
    else
        std::vector<Slot>().swap(_slots);
    _used = 0;
}

void PasswordOccurrences::_grow() {
    const std::size_t size = _slots.empty() ? 64 : _slots.size() * 2;
    std::vector<Slot> former = std::exchange(_slots, std::vector<Slot>(size));
    const std::size_t mask = _slots.size() - 1;
    for (const Slot& slot : former) {
        if (slot.count == 0) continue;
        std::size_t at = std::size_t(slot.first) & mask;
        while (_slots[at].count != 0) at = (at + 1) & mask;
        _slots[at] = slot;
    }
}

void PasswordOccurrences::add(const QString& password) {
    if (password.isEmpty()) return;
    if ((_used + 1) * 4 > _slots.size() * 3) _grow();
    const Digest digest = _digest(password);
    const std::size_t mask = _slots.size() - 1;
    std::size_t at = std::size_t(digest.first) & mask;
    while (_slots[at].count != 0 && !_slots[at].holds(digest)) at = (at + 1) & mask;
    if (_slots[at].count == 0) {
        _slots[at].first = digest.first;
        _slots[at].second = digest.second;
        ++_used;
    }
    ++_slots[at].count;
}

void PasswordOccurrences::remove(const QString& password) {
    if (password.isEmpty() || _used == 0) return;
    const Digest digest = _digest(password);
    const std::size_t mask = _slots.size() - 1;
    std::size_t at = std::size_t(digest.first) & mask;
    for (;; at = (at + 1) & mask) {
        if (_slots[at].count == 0) return;
        if (_slots[at].holds(digest)) break;
    }
    if (--_slots[at].count > 0) return;
    --_used;
    // The slot freed would cut the probe runs that pass it: each later slot of its run moves
    // into the hole unless its home lies between the hole and itself.
    std::size_t hole = at;
    for (std::size_t next = (hole + 1) & mask; _slots[next].count != 0; next = (next + 1) & mask) {
        const std::size_t home = std::size_t(_slots[next].first) & mask;
        const bool homeAfterHole = hole <= next ? hole < home && home <= next : hole < home || home <= next;
        if (homeAfterHole) continue;
        _slots[hole] = _slots[next];
        hole = next;
    }
    _slots[hole] = Slot{};
}

int PasswordOccurrences::count(const QString& password) const {
    if (password.isEmpty() || _used == 0) return 0;
    const Digest digest = _digest(password);
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t at = std::size_t(digest.first) & mask;; at = (at + 1) & mask) {
        if (_slots[at].count == 0) return 0;
        if (_slots[at].holds(digest)) return _slots[at].count;
    }
}

}  // namespace kelvaro
