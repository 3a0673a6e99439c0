/*
 * Owns one anonymous mapping: the constructor makes it, moves hand it over and leave the source
 * empty, and the bytes given up are zeroed first.
 */
#include "foundation/mapped_bytes.h"

#include <sodium.h>

#include <sys/mman.h>

#include <new>
#include <utility>

namespace kelvaro {

MappedBytes::MappedBytes(std::size_t size) {
    if (size == 0) return;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    _data = static_cast<char*>(p);
    _size = size;
    // Stays at the full length while _size shrinks, because munmap needs it: 10000 bytes shrunk to
    // 100 still unmap as 10000.
    _mapped = size;
}

MappedBytes::MappedBytes(MappedBytes&& other) noexcept
    : _data(std::exchange(other._data, nullptr)),
      _size(std::exchange(other._size, 0)),
      _mapped(std::exchange(other._mapped, 0)) {}

MappedBytes& MappedBytes::operator=(MappedBytes&& other) noexcept {
    if (this != &other) {
        // The mapping held so far must go first, or its pages would leak unwiped.
        reset();
        _data = std::exchange(other._data, nullptr);
        _size = std::exchange(other._size, 0);
        _mapped = std::exchange(other._mapped, 0);
    }
    return *this;
}

void MappedBytes::shrink(std::size_t size) {
    // An empty object stops here too, before the null pointer is used.
    if (size >= _size) return;
    sodium_memzero(_data + size, _size - size);
    _size = size;
}

void MappedBytes::reset() {
    if (_data == nullptr) return;
    // The bytes past the size were wiped as it shrank.
    sodium_memzero(_data, _size);
    munmap(_data, _mapped);
    _data = nullptr;
    _size = 0;
    _mapped = 0;
}

}  // namespace kelvaro
