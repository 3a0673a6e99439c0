/*
 * Keeps two sets, one of request ids and one of ciphertext digests, each paired with a queue in
 * order of insertion so that the oldest entry can be dropped first. A lookup matches on either
 * set. Remembering does not say whether an entry was already there, so callers have to ask seen
 * first.
 */
#include "business_logic/platform_and_web_services/socket_server/replay_guard.h"

#include <sodium.h>

#include <QByteArray>

#include <algorithm>

namespace kelvaro {

// A capacity of 0 becomes 1, so the latest request is still remembered.
ReplayGuard::ReplayGuard(std::size_t capacity) : _capacity(std::max<std::size_t>(capacity, 1)) {}

ReplayGuard::Digest ReplayGuard::digestOf(const QString& ciphertext) {
    const QByteArray utf8 = ciphertext.toUtf8();
    Digest digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                       std::size_t(utf8.size()), nullptr, 0);
    return digest;
}

bool ReplayGuard::seen(std::int64_t requestId, const Digest& ciphertext) const {
    return _ids.contains(requestId) || _digests.contains(ciphertext);
}

void ReplayGuard::rememberRequest(std::int64_t requestId, const Digest& ciphertext) {
    if (_ids.insert(requestId).second) {
        _idOrder.push_back(requestId);
        if (_idOrder.size() > _capacity) {
            _ids.erase(_idOrder.front());
            _idOrder.pop_front();
        }
    }
    _rememberDigest(ciphertext);
}

void ReplayGuard::rememberSent(const Digest& ciphertext) {
    _rememberDigest(ciphertext);
}

void ReplayGuard::_rememberDigest(const Digest& digest) {
    // A digest already held keeps its old place, so set and queue stay the same size. With a
    // capacity of 3, the seventh distinct digest pushes out the first.
    if (!_digests.insert(digest).second) return;
    _digestOrder.push_back(digest);
    // Every request also leaves its answer: room for both.
    if (_digestOrder.size() > 2 * _capacity) {
        _digests.erase(_digestOrder.front());
        _digestOrder.pop_front();
    }
}

}  // namespace kelvaro
