#pragma once
// Input formatters: pure functions from the field's old value and the value the user just
// produced (typing, deleting, pasting) to the value shown. A value is a text and a caret.
// Nothing here knows a widget, so view models format with them too.

#include <QString>

#include <functional>

namespace kelvaro {

struct TextValue {
    QString text;
    int cursor = 0;  // caret position in UTF-16 code units

    bool operator==(const TextValue&) const = default;
};

using TextFormatter = std::function<TextValue(const TextValue& oldValue, const TextValue& newValue)>;

// "MM/YY": a "/" follows the second character unless the user has just deleted it.
TextValue expiryDateTextFormatter(const TextValue& oldValue, const TextValue& newValue);
// Upper case, caret kept.
TextValue upperCaseTextFormatter(const TextValue& oldValue, const TextValue& newValue);
// A space after every fourth character (none at the end), caret at the end; left as typed
// while the caret is at the very start.
TextValue blankSpaceEveryFourDigitsFormatter(const TextValue& oldValue, const TextValue& newValue);
// Keeps only the characters that pass, caret moved with the text before it.
TextValue filterCharacters(const TextValue& newValue, const std::function<bool(QChar)>& allowed);

// A mask of placeholders "X" (each one character of [a-zA-Z0-9]) and separators: accepted
// characters fill the placeholders in order, separators are put in as the user types, other
// characters are dropped, input beyond the mask is cut. The caret stays after the same
// accepted character it followed.
class MaskTextFormatter {
public:
    explicit MaskTextFormatter(QString mask);

    TextValue format(const TextValue& oldValue, const TextValue& newValue) const;
    // The accepted characters only (what the field holds without its separators).
    QString unmasked(const QString& text) const;
    const QString& mask() const { return _mask; }
    int placeholderCount() const { return _placeholders; }

private:
    QString _mask;
    int _placeholders = 0;
};

// The shared formatters of the forms, created once.
class KelvaroFormatters {
public:
    KelvaroFormatters() = delete;

    // The pattern of expiry dates, for reading and showing them.
    static constexpr const char* expiryDateFormat = "MM/yy";
    // 36 groups of four, joined by single spaces (144 characters).
    static const MaskTextFormatter& totpKeyFormatter();
    // "XXXXXXXX-XXXXXXXX-XXXXXXXX".
    static const MaskTextFormatter& pairingCodeFormatter();
};

// As many "*" as the text has UTF-16 code units.
QString hideCharacters(const QString& text);

}  // namespace kelvaro
