#include "gui/pages/totp/new_totp_scan_view_model.h"

#include "business_logic/stories/otp/totp_stories.h"

#include <QUrl>

#include <algorithm>

namespace kelvaro {

namespace {

const QLatin1String kLinkScheme("otpauth://");

QString withoutBlanks(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace()) kept += c;
    return kept;
}

// The key as the field shows it: letters and digits grouped by four.
QString maskedKey(const QString& key) {
    return KelvaroFormatters::totpKeyFormatter().format({}, {key, int(key.size())}).text;
}

}  // namespace

QString totpKeyErrorText(TotpKeyError error) {
    switch (error) {
        case TotpKeyError::required:
            return qtTrId("dialog_field_required");
        case TotpKeyError::invalidFormat:
            return qtTrId("totp_setup_invalid_format");
        case TotpKeyError::notBase32:
            return qtTrId("totp_setup_not_base32");
        case TotpKeyError::wrongLength:
            return qtTrId("totp_setup_wrong_length");
        case TotpKeyError::invalidLink:
            return qtTrId("totp_setup_invalid_link");
    }
    return {};
}

NewTotpScanViewModel::NewTotpScanViewModel(std::function<void(TotpUrlDescriptor)> close, QObject* parent)
    : QObject(parent), _close(std::move(close)) {}

bool NewTotpScanViewModel::_acceptLink(const QString& text) {
    // Links from other programs often carry raw spaces in the label; the secret still meets
    // the key's own rule below.
    const QUrl uri(text, QUrl::TolerantMode);
    if (!uri.isValid() || !TotpStories::validateTotpUri(uri)) return false;
    try {
        _state.link = TotpUrlDescriptor::fromValidatedUri(uri);
    } catch (const TotpFormatError&) {
        return false;
    }
    _state.text = maskedKey(_state.link->secret);
    return true;
}

TextValue NewTotpScanViewModel::edit(const TextValue& oldValue, const TextValue& newValue) {
    const auto& mask = KelvaroFormatters::totpKeyFormatter();
    // A pasted link brings its whole set-up; the mask alone would keep a garbled key of it.
    const qsizetype at = newValue.text.indexOf(kLinkScheme, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        const auto previous = _state;
        if (_acceptLink(newValue.text.mid(at).trimmed())) {
            _state.error.reset();
        } else {
            _state = previous;
            _state.error = TotpKeyError::invalidLink;
        }
        emit changed();
        return {_state.text, int(_state.text.size())};
    }
    const TextValue shown = mask.format(oldValue, newValue);
    if (_state.link && mask.unmasked(shown.text) != mask.unmasked(maskedKey(_state.link->secret))) _state.link.reset();
    const bool differs = shown.text != _state.text || _state.error;
    _state.text = shown.text;
    _state.error.reset();
    if (differs) emit changed();
    return shown;
}

void NewTotpScanViewModel::validate() {
    if (_state.submitted) return;
    const QString key = withoutBlanks(_state.text);
    std::optional<TotpUrlDescriptor> descriptor;
    if (key.isEmpty()) {
        _state.error = TotpKeyError::required;
    } else if (std::none_of(key.begin(), key.end(), [](QChar c) { return c.isLetterOrNumber(); })) {
        _state.error = TotpKeyError::invalidFormat;
    } else {
        descriptor = _state.link ? *_state.link : TotpUrlDescriptor::fromSecret(key);
        // The generator would still make codes of a key it cannot decode, but never the
        // website's: such a key is refused here rather than stored.
        if (const auto fault = TotpStories::checkBase32Secret(descriptor->secret)) {
            _state.error = *fault == TotpSecretFault::character ? TotpKeyError::notBase32 : TotpKeyError::wrongLength;
            descriptor.reset();
        } else {
            _state.error.reset();
        }
    }
    if (!descriptor) {
        emit changed();
        return;
    }
    _state.submitted = true;
    emit changed();
    if (_close) _close(std::move(*descriptor));
}

}  // namespace kelvaro
