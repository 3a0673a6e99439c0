/*
 * Recognises the codes scanned on the set-up screens and takes the code out of them. All three
 * validators go through isOwnCode and differ only in the host they expect, so a code made for one
 * purpose is refused by the screens of the others. Text that is absent or does not parse gives
 * false or an empty string, not an exception.
 */
#include "business_logic/stories/setup/scanned_codes.h"

#include <QUrlQuery>

namespace kelvaro {

namespace {

std::optional<QUrl> parsedCode(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    // Scanned or pasted: only the scheme, the host and the code are read, and a wrong code
    // fails in the exchange itself.
    const QUrl url(*text, QUrl::TolerantMode);
    // Empty text ends here too, since QUrl holds an empty address to be invalid.
    if (!url.isValid()) return std::nullopt;
    return url;
}

bool isOwnCode(const std::optional<QString>& scanned, const char* host) {
    const auto url = parsedCode(scanned);
    // The parsed address is tested first, as the later terms dereference it. Only the presence of
    // "code" is asked for, not its content.
    return url && url->scheme() == QLatin1String("kelvaro") && url->host() == QLatin1String(host) &&
           QUrlQuery(*url).hasQueryItem(QStringLiteral("code"));
}

}  // namespace

QString PersoPairingStories::buildPairingLink(const QString& code) {
    return QStringLiteral("kelvaro://device-protocol?code=") + code;
}

bool PersoPairingStories::isDevicePairingLink(const QUrl& link) {
    return link.host() == QLatin1String("device-protocol") && QUrlQuery(link).hasQueryItem(QStringLiteral("code"));
}

bool PersoPairingStories::validateScannedCode(const std::optional<QString>& scanned) {
    return isOwnCode(scanned, "device-protocol");
}

QString PersoPairingStories::getCodeFromScannedUri(const QString& scanned) {
    const auto url = parsedCode(scanned);
    if (!url) return QString();
    // Scheme and host are not looked at, so the kind of code has to be tested beforehand. Decoding
    // turns "%2B" back into "+"; an address without "code" gives an empty string.
    return QUrlQuery(*url).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
}

bool storyValidatePersoVaultRecoveryQrCode(const std::optional<QString>& scanned) {
    return isOwnCode(scanned, "backup-protocol");
}

bool storyValidatePersoPasswordForgottenQrCode(const std::optional<QString>& scanned) {
    return isOwnCode(scanned, "password-backup-protocol");
}

}  // namespace kelvaro
