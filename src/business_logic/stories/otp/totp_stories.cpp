/*
 * Reads "otpauth" links and computes time-based codes from their descriptors. A code comes from
 * dividing the time by the period, decoding the secret into key bytes and passing both to hotp,
 * which signs the counter and cuts the digits out of the digest. The settings go through digitsOf
 * and periodOf first, so the arithmetic after them can rely on a small digit count and a positive
 * period. Nothing is kept between calls.
 */
#include "business_logic/stories/otp/totp_stories.h"

#include "foundation/error_reporting.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QUrlQuery>

#include <stdexcept>

namespace kelvaro {

namespace {

constexpr int kDefaultDigits = 6;
constexpr std::int64_t kDefaultPeriod = 30;

// Base32 of RFC 4648 (upper-case alphabet, "=" padding at the end only); written here as Qt
// has no codec for it. None for any other character.
std::optional<QByteArray> decodeBase32(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char('=')) --end;
    QByteArray out;
    out.reserve(end * 5 / 8);
    quint32 buffer = 0;
    int bits = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = text[i].unicode();
        int value = 0;
        if (c >= u'A' && c <= u'Z')
            value = c - u'A';
        else if (c >= u'2' && c <= u'7')
            value = c - u'2' + 26;
        else
            return std::nullopt;
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        // Five bits come in per character and a byte leaves once eight are waiting; at most seven
        // remain, so the old bits shifted off the top of the buffer no longer matter. "MFRA" is
        // 12, 5, 17, 0, twenty bits: the bytes 0x61 and 0x62 come out and the last four bits are
        // dropped.
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xff));
        }
    }
    return out;
}

// HOTP of RFC 4226 over the counter, as many decimal digits as asked, zeros in front.
QString hotp(const QByteArray& key, std::uint64_t counter, QCryptographicHash::Algorithm algorithm, int digits) {
    QByteArray message(8, '\0');
    // Writes the counter with its highest byte first, the order HOTP signs it in.
    for (int i = 7; i >= 0; --i) {
        message[i] = char(counter & 0xff);
        counter >>= 8;
    }
    const QByteArray mac = QMessageAuthenticationCode::hash(message, key, algorithm);
    // The low four bits of the last byte choose where to read, 0 to 15. Even the shortest digest
    // used here, the 20 bytes of SHA-1, holds the four bytes from there.
    const int offset = mac[mac.size() - 1] & 0x0f;
    // The top bit is masked off to leave a 31-bit number, and the casts to unsigned bytes stop a
    // negative char from spreading its sign over the higher bits.
    const std::uint32_t binary =
        (std::uint32_t(std::uint8_t(mac[offset]) & 0x7f) << 24) | (std::uint32_t(std::uint8_t(mac[offset + 1])) << 16) |
        (std::uint32_t(std::uint8_t(mac[offset + 2])) << 8) | std::uint32_t(std::uint8_t(mac[offset + 3]));
    // Ten to the power of digits has to fit in 32 bits, which the limit of 8 in digitsOf ensures.
    // With 6 digits, 1234007081 leaves 7081 and is padded to "007081".
    std::uint32_t modulo = 1;
    for (int i = 0; i < digits; ++i) modulo *= 10;
    return QString::number(binary % modulo).rightJustified(digits, QLatin1Char('0'));
}

// Names match in upper case only. None covers both a missing and an unknown name, and leaves the
// default to the caller, which has a different one for each kind of key.
std::optional<QCryptographicHash::Algorithm> recognised(const std::optional<QString>& name) {
    if (!name) return std::nullopt;
    if (*name == QLatin1String("SHA256")) return QCryptographicHash::Sha256;
    if (*name == QLatin1String("SHA512")) return QCryptographicHash::Sha512;
    if (*name == QLatin1String("SHA1")) return QCryptographicHash::Sha1;
    return std::nullopt;
}

}  // namespace

bool TotpStories::validateTotpUri(const QUrl& uri) {
    return uri.scheme() == QLatin1String("otpauth") && uri.host() == QLatin1String("totp") &&
           QUrlQuery(uri).hasQueryItem(QStringLiteral("secret"));
}

TotpInitialData TotpStories::extractDataFromUri(const QUrl& uri) {
    // The link holds the secret: it stays out of the message.
    if (!validateTotpUri(uri)) throw std::logic_error("Uri should be validated before calling [extractDataFromUri]");
    // The path is cut while still encoded, so an encoded slash stays inside the label:
    // "/Acme%2FEU:bob" gives the issuer "Acme/EU" and the login "bob".
    QString encodedPath = uri.path(QUrl::FullyEncoded);
    if (encodedPath.startsWith(QLatin1Char('/'))) encodedPath.remove(0, 1);
    const QString label = QUrl::fromPercentEncoding(encodedPath.section(QLatin1Char('/'), 0, 0).toUtf8());

    TotpInitialData data{.issuer = {}, .login = std::nullopt, .descriptor = TotpUrlDescriptor::fromValidatedUri(uri)};
    if (label.contains(QLatin1Char(':'))) {
        const QStringList pieces = label.split(QLatin1Char(':'));
        data.issuer = pieces[0];
        data.login = pieces[1];
    } else if (!label.isEmpty()) {
        data.issuer = label;
    } else {
        // The parameter counts only when the label is empty; the login then stays unset.
        data.issuer = QUrlQuery(uri).queryItemValue(QStringLiteral("issuer"), QUrl::FullyDecoded);
    }
    return data;
}

std::optional<TotpSecretFault> TotpStories::checkBase32Secret(const QString& secret) {
    if (!decodeBase32(secret.toUpper())) return TotpSecretFault::character;
    qsizetype length = secret.size();
    while (length > 0 && secret[length - 1] == QLatin1Char('=')) --length;
    // Leftover characters must bring whole bytes with fewer than five spare bits: 2 give 10 bits,
    // one byte and 2 spare, but 3 give 15, one byte and 7 spare, so the last one would carry
    // nothing.
    const qsizetype rest = length % 8;
    if (length == 0 || rest == 1 || rest == 3 || rest == 6) return TotpSecretFault::length;
    return std::nullopt;
}

int TotpStories::digitsOf(const TotpUrlDescriptor& descriptor) {
    const auto digits = descriptor.digits.value_or(kDefaultDigits);
    return digits >= 6 && digits <= 8 ? int(digits) : kDefaultDigits;
}

// The result is above zero, which the divisions in generateTotpAt and remainingTotpSeconds depend
// on.
std::int64_t TotpStories::periodOf(const std::optional<TotpUrlDescriptor>& descriptor) {
    const auto period = descriptor ? descriptor->period.value_or(kDefaultPeriod) : kDefaultPeriod;
    return period > 0 ? period : kDefaultPeriod;
}

QString TotpStories::generateTotp(const TotpUrlDescriptor& descriptor, ErrorReporter& reporter, const Clock& clock) {
    reporter.addLog(QStringLiteral("generateTotp"));
    return generateTotpAt(descriptor, clock.now().millisecondsSinceEpoch());
}

QString TotpStories::generateTotpAt(const TotpUrlDescriptor& descriptor, std::int64_t millisecondsSinceEpoch) {
    const int digits = digitsOf(descriptor);
    const std::int64_t seconds = millisecondsSinceEpoch / 1000;
    // Times before the epoch use counter 0 instead of wrapping to a huge unsigned value. At 59
    // seconds with a period of 30 the counter is 1.
    const auto counter = std::uint64_t(seconds < 0 ? 0 : seconds / periodOf(descriptor));
    if (const auto key = decodeBase32(descriptor.secret.toUpper()))
        return hotp(*key, counter, recognised(descriptor.algorithm).value_or(QCryptographicHash::Sha1), digits);

    // Secrets that are no Base32 still give codes, as they always have: their UTF-8 bytes
    // stretched to the digest's length, with SHA-256 by default.
    const auto algorithm = recognised(descriptor.algorithm).value_or(QCryptographicHash::Sha256);
    const qsizetype length = QCryptographicHash::hashLength(algorithm);
    QByteArray key = descriptor.secret.toUtf8();
    // Rounds the number of copies up, then cuts: 5 bytes for a length of 32 are repeated 7 times
    // to 35 and cut to 32. A longer key stays whole.
    if (!key.isEmpty() && key.size() < length) key = key.repeated((length + key.size() - 1) / key.size()).left(length);
    return hotp(key, counter, algorithm, digits);
}

int TotpStories::remainingTotpSeconds(const std::optional<TotpUrlDescriptor>& descriptor, const Clock& clock) {
    const std::int64_t period = periodOf(descriptor);
    const std::int64_t seconds = clock.now().millisecondsSinceEpoch() / 1000;
    // The remainder of a negative time is negative in C++, so the period is added and the
    // remainder taken again: -5 becomes 25, with 5 seconds left. At 60 seconds nothing has elapsed
    // and the full 30 are left.
    const std::int64_t elapsed = ((seconds % period) + period) % period;
    return int(period - elapsed);
}

}  // namespace kelvaro
