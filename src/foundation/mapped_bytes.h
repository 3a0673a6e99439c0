#pragma once
// Bytes in pages of their own, mapped apart from the heap, wiped and given back to the system
// when they go. For the megabytes an unlock decrypts: freed on another thread than the one that
// made them, a block of the heap that large stayed resident for as long as the program ran.

#include <cstddef>
#include <string_view>

namespace kelvaro {

class MappedBytes {
public:
    MappedBytes() = default;
    // Room for `size` bytes, not initialised; throws std::bad_alloc when the system refuses.
    explicit MappedBytes(std::size_t size);
    MappedBytes(MappedBytes&& other) noexcept;
    MappedBytes& operator=(MappedBytes&& other) noexcept;
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;
    ~MappedBytes() { reset(); }

    char* data() { return _data; }
    const char* data() const { return _data; }
    std::size_t size() const { return _size; }
    std::string_view view() const { return {_data, _size}; }
    // Keeps the first `size` bytes (no more than held); the others are wiped.
    void shrink(std::size_t size);
    // Wipes the bytes and gives their pages back; empty afterwards.
    void reset();

private:
    char* _data = nullptr;
    std::size_t _size = 0;
    std::size_t _mapped = 0;
};

}  // namespace kelvaro
