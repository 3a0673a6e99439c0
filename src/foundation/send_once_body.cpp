/*
 * Hands out a byte array front to back and remembers that reading has begun.
 */
#include "foundation/send_once_body.h"

#include <algorithm>
#include <cstring>

namespace kelvaro {

SendOnceBody::SendOnceBody(QByteArray data) : _data(std::move(data)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 SendOnceBody::readData(char* out, qint64 maxSize) {
    // Set before the end check, so even a read yielding nothing rules out rewinding.
    _started = true;
    if (_position >= _data.size()) return maxSize > 0 ? -1 : 0;
    const qint64 count = std::min<qint64>(maxSize, _data.size() - _position);
    std::memcpy(out, _data.constData() + _position, std::size_t(count));
    _position += count;
    return count;
}

}  // namespace kelvaro
