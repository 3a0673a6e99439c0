#pragma once
// The failure of an event whose kind a vault's log may not hold: a payment event in a
// shared vault, a shared-vault edition in a regular vault. The folds report it and go on.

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

// Reports the refusal as a programming error under the given story name.
void reportRefusedEvent(const QString& storyName, const RefusedEventError& error);

}  // namespace kelvaro
