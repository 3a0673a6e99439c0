#pragma once
// Key material in libsodium's guarded memory (guard pages, locked, wiped on release),
// and a non-owning view of bytes that the cryptography reads.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <span>
#include <string_view>

namespace kelvaro {

class SecretBytes;

// A view of bytes to read during one call; it never outlives the call.
class BytesView {
public:
    BytesView(const QByteArray& bytes)
        : _data(reinterpret_cast<const unsigned char*>(bytes.constData())), _size(std::size_t(bytes.size())) {}
    BytesView(std::span<const unsigned char> bytes) : _data(bytes.data()), _size(bytes.size()) {}
    BytesView(std::string_view bytes)
        : _data(reinterpret_cast<const unsigned char*>(bytes.data())), _size(bytes.size()) {}
    BytesView(const SecretBytes& secret);

    const unsigned char* data() const { return _data; }
    std::size_t size() const { return _size; }
    // True when the bytes already live in guarded memory (no need to copy them there).
    bool guarded() const { return _guarded; }

private:
    friend class SecretBytes;
    BytesView(const unsigned char* data, std::size_t size, bool guarded)
        : _data(data), _size(size), _guarded(guarded) {}

    const unsigned char* _data = nullptr;
    std::size_t _size = 0;
    bool _guarded = false;
};

// Move-only owner of secret bytes in guarded memory.
class SecretBytes {
public:
    SecretBytes() = default;
    // size zeroed bytes.
    explicit SecretBytes(std::size_t size);
    static SecretBytes copyOf(BytesView bytes);
    // Strict standard base64; throws CryptoFormatError when malformed.
    static SecretBytes fromBase64(const QString& text);

    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    unsigned char* data() { return _data; }
    const unsigned char* data() const { return _data; }
    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    std::span<unsigned char> span() { return {_data, _size}; }
    std::span<const unsigned char> span() const { return {_data, _size}; }

    // A guarded view of size bytes from offset (checked).
    BytesView part(std::size_t offset, std::size_t size) const;

    // Standard base64 with padding (the form keys take in JSON and texts).
    QString toBase64() const;
    // Constant-time comparison of contents.
    bool sameBytes(BytesView other) const;

private:
    void _release() noexcept;

    unsigned char* _data = nullptr;
    std::size_t _size = 0;
};

// Overwrites the bytes of a buffer we own (passwords, plaintexts) before it is freed.
void wipe(QByteArray& bytes) noexcept;

}  // namespace kelvaro
