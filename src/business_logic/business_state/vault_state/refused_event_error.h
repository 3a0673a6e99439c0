#pragma once
// The failure of an event whose kind a vault's log may not hold: a payment event in a
// shared vault, a shared-vault edition in a regular vault. In the vault's own log, which only
// the user's devices write, it ends the whole fold, as it does on every device of the vault. In
// a shared vault's log, which any member's device writes, it is reported and passed over: one
// faulty member must not keep every member out of their own vault.

#include <QString>

#include <optional>
#include <stdexcept>

namespace kelvaro {

class RefusedEventError : public std::logic_error {
public:
    // The text is message when given, else a generic text naming the kind.
    RefusedEventError(QString kindTag, std::optional<QString> message);

    const QString& kindTag() const { return _kindTag; }
    const std::optional<QString>& message() const { return _message; }

private:
    QString _kindTag;
    std::optional<QString> _message;
};

// Reported as a decode failure (decode_failures.h): the fold has no device, and runs on a worker
// while a vault opens.
void reportRefusedEvent(const QString& storyName, const RefusedEventError& error);

}  // namespace kelvaro
