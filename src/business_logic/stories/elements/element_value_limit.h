#pragma once
// The longest value an element may hold: what the synchronisation can still carry to the server.

#include "foundation/exceptions/export_exceptions.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>

namespace kelvaro {

// The most UTF-16 code units one value of an element (a name, a login, a password, a note, an
// address, a code, a folder's name...) may hold. A value travels inside one event, in the one
// request that uploads every change queued with it: as UTF-8 (at most 3 bytes a unit, 6 for a
// control character that JSON escapes), encrypted, then in base64 (4 bytes for 3). At this limit
// one value weighs at most 1 MiB of request for any text (2 MiB if made of control characters),
// an account holding five such values 5 MiB (10 MiB): within the 16 MiB that the servers take
// in one request, with room for the other changes queued. A megabyte leaves in about 8 s on a
// 1 Mbit/s uplink, well within the 30 s a request may last. A longer value would be queued but
// never sent, and every change queued after it would wait behind it for ever.
inline constexpr qsizetype kMaxElementValueLength = 256 * 1024;

inline bool fitsElementValueLimit(QStringView value) {
    return value.size() <= kMaxElementValueLength;
}

inline bool fitElementValueLimit(std::initializer_list<QStringView> values, const QStringList& more = {}) {
    for (const QStringView value : values)
        if (!fitsElementValueLimit(value)) return false;
    for (const QString& value : more)
        if (!fitsElementValueLimit(value)) return false;
    return true;
}

// ElementValueTooLargeException naming the entry when one of its values is over the limit: the
// stories check what they are given before anything is queued.
inline void requireElementValuesFit(const QString& entryName, std::initializer_list<QStringView> values,
                                    const QStringList& more = {}) {
    if (!fitElementValueLimit(values, more)) throw ElementValueTooLargeException({entryName}, kMaxElementValueLength);
}

}  // namespace kelvaro
