#pragma once
// The set-up of a new one-time-password key: the key typed (grouped by four as it is typed) or
// a whole "otpauth" link pasted into the field. Validating hands a descriptor to the caller
// only when its key is Base32 the code generator can read.

#include "business_logic/external_models/totp/totp_url_descriptor.h"
#include "gui/values/text_formatters.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace kelvaro {

enum class TotpKeyError {
    required,       // nothing but blanks
    invalidFormat,  // no letter or digit at all
    notBase32,      // a character Base32 does not have (0, 1, 8, 9)
    wrongLength,    // one character too many or too few for Base32
    invalidLink,    // a pasted "otpauth" link without a readable one-time-password set-up
};
// In the current language.
QString totpKeyErrorText(TotpKeyError error);

struct NewTotpScanState {
    // As the field shows it.
    QString text;
    std::optional<TotpKeyError> error;
    // The settings of a pasted link, kept while the field holds that link's key.
    std::optional<TotpUrlDescriptor> link;
    // A descriptor went to the caller: later validations do nothing.
    bool submitted = false;
    bool operator==(const NewTotpScanState&) const = default;
};

class NewTotpScanViewModel final : public QObject {
    Q_OBJECT
public:
    // close: the page leaves with the descriptor.
    explicit NewTotpScanViewModel(std::function<void(TotpUrlDescriptor)> close, QObject* parent = nullptr);

    const NewTotpScanState& state() const { return _state; }

    // The field's formatter: the value to show for what the user just typed or pasted.
    TextValue edit(const TextValue& oldValue, const TextValue& newValue);
    // The "Validate" button and Enter.
    void validate();

signals:
    void changed();

private:
    bool _acceptLink(const QString& text);

    std::function<void(TotpUrlDescriptor)> _close;
    NewTotpScanState _state;
};

}  // namespace kelvaro
