#pragma once
// Copies to the clipboard. Sensitive texts go through the companion, which marks them as
// secrets and removes them after their time to live; other texts use the ordinary clipboard.

#include <QString>

#include <qcoro/qcorotask.h>

namespace kelvaro {

class SecureClipboard {
public:
    SecureClipboard() = delete;

    static constexpr int kSecondsToLive = 45;

    // A sensitive text lives 45 seconds with the secure clipboard, without expiry otherwise
    // (0). Failures of the clipboard or of the companion reach the caller.
    static QCoro::Task<void> set(QString text, bool isSensitive, bool useSecureClipboard);
    // Clears now a sensitive copy that would expire, if the clipboard still holds it (a vault
    // locked). Failures reach the caller.
    static QCoro::Task<void> clearIfStillOurs();
};

}  // namespace kelvaro
