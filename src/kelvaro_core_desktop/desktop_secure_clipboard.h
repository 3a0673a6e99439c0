#pragma once
// The companion's clipboard for secrets: the copy carries the password-manager hint so that
// clipboard histories skip it, and it is cleared after its time to live only when the clipboard
// still holds it (the user may have copied something else meanwhile). A copy that expires is
// also cleared, on the same condition, when a vault locks and when the program quits.

#include "foundation/clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class QClipboard;

namespace kelvaro {

class DesktopSecureClipboard {
public:
    static constexpr const char* kPasswordManagerHintType = "x-kde-passwordManagerHint";

    // The clipboard defaults to the application's (looked up at the first copy).
    explicit DesktopSecureClipboard(std::shared_ptr<TimerFactory> timers = sharedQtTimerFactory(),
                                    QClipboard* clipboard = nullptr);
    ~DesktopSecureClipboard();

    // secondsToLive 0 (or less) keeps the text until something else replaces it.
    void copy(const QString& text, int secondsToLive);
    // Clears now a copy that would expire, if the clipboard still holds it.
    void clearIfStillOurs();

private:
    using Digest = std::array<unsigned char, 32>;
    Digest _digest(const QString& text) const;
    // Clears the clipboard if it still holds the copy, and forgets the copy.
    void _clearCopy();

    std::shared_ptr<TimerFactory> _timers;
    QPointer<QClipboard> _clipboard;
    // The copied text is remembered only as a keyed hash, never in the clear.
    std::array<unsigned char, 32> _hashKey{};
    std::optional<Digest> _copied;
    std::unique_ptr<TimerHandle> _expiry;
    // Receives the application's quit notice for as long as this lives.
    std::unique_ptr<QObject> _quitReceiver;
};

}  // namespace kelvaro
