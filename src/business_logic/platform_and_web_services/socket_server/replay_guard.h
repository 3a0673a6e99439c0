#pragma once
// What one browser session has already seen: the ids of the requests it served and the digests
// of every ciphertext that went either way under its key. A request whose id or ciphertext is
// among them is a replay (or an answer sent back as a request). The oldest entries go once the
// bound is reached, so a session's memory stays bounded however long it lives.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <unordered_set>

namespace kelvaro {

class ReplayGuard {
public:
    using Digest = std::array<unsigned char, 16>;

    explicit ReplayGuard(std::size_t capacity);

    static Digest digestOf(const QString& ciphertext);

    bool seen(std::int64_t requestId, const Digest& ciphertext) const;
    void rememberRequest(std::int64_t requestId, const Digest& ciphertext);
    void rememberSent(const Digest& ciphertext);

    std::size_t requestCount() const { return _ids.size(); }
    std::size_t digestCount() const { return _digests.size(); }

private:
    struct DigestHash {
        std::size_t operator()(const Digest& digest) const noexcept {
            std::size_t h;
            std::memcpy(&h, digest.data(), sizeof h);
            return h;
        }
    };
    void _rememberDigest(const Digest& digest);

    std::size_t _capacity;
    std::unordered_set<std::int64_t> _ids;
    std::deque<std::int64_t> _idOrder;
    std::unordered_set<Digest, DigestHash> _digests;
    std::deque<Digest> _digestOrder;
};

}  // namespace kelvaro
