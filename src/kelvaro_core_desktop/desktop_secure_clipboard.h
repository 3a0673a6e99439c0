#pragma once
// The companion's clipboard for secrets: the copy carries the password-manager hint so that
// clipboard histories skip it, and it is cleared after its time to live only when the clipboard
// still holds it (the user may have copied something else meanwhile).

#include "foundation/clock.h"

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

private:
    using Digest = std::array<unsigned char, 32>;
    Digest _digest(const QString& text) const;
    void _clearIfStillOurs();

    std::shared_ptr<TimerFactory> _timers;
    QPointer<QClipboard> _clipboard;
    // The copied text is remembered only as a keyed hash, never in the clear.
    std::array<unsigned char, 32> _hashKey{};
    std::optional<Digest> _copied;
    std::unique_ptr<TimerHandle> _expiry;
};

}  // namespace kelvaro
