/*
 * Builds one-time-password settings from an otpauth URI, from the strings of a KeePass entry or
 * from a bare secret, and writes them out as an otpauth URI. The URI reader splits the query while
 * it is still percent-encoded and only then decodes the pieces. Digits and period from both a URI
 * and KeePass go through the same number parser. Failures throw TotpFormatError with the
 * parameter's name, and the value is kept out of the text.
 */
#include "business_logic/external_models/totp/totp_url_descriptor.h"

#include "foundation/utf8.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QStringList>
#include <QUrl>

#include <charconv>
#include <functional>

namespace kelvaro {

// The base class is built before _parameter, so the message reads parameter while it is still
// whole and the move comes after.
TotpFormatError::TotpFormatError(std::string parameter, std::string expected)
    : std::runtime_error("one-time-password parameter \"" + parameter + "\": expected " + expected),
      _parameter(std::move(parameter)) {}

namespace {

// The shifts of the seed make the order count, so 6 digits with period 30 and 30 digits with
// period 6 tend to hash differently.
std::size_t combine(std::size_t seed, std::size_t h) {
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// A decimal integer with an optional sign and nothing around it: " 30" is not a number.
std::int64_t parseDecimal(const QString& text, const char* parameter) {
    const QByteArray bytes = text.toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+') ++begin;  // from_chars takes "-" but not "+"
    std::int64_t result = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, result, 10);
    // from_chars stops at the first character it cannot use, so "30s" leaves ptr before end and is
    // refused. The empty range covers an empty text and a lone "+"; ec covers a number too large
    // for 64 bits.
    if (begin == end || ec != std::errc() || ptr != end) throw TotpFormatError(parameter, "a decimal integer");
    return result;
}

// Digits and period divide the code generator's arithmetic: zero or less means "not given",
// so the generator's defaults apply.
std::optional<std::int64_t> parseOptPositive(const std::optional<QString>& text, const char* parameter) {
    if (!text) return std::nullopt;
    // Parsing comes before the sign test: "abc" throws, while "0" and "-5" give none.
    const std::int64_t value = parseDecimal(*text, parameter);
    if (value <= 0) return std::nullopt;
    return value;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One component of a query, "+" read as a blank. A "%" not followed by two hex digits, or
// escapes that do not spell UTF-8, fail rather than turn into replacement characters.
QString decodeQueryComponent(QByteArray encoded, const std::string& parameter) {
    // The escapes are checked beforehand because QByteArray::fromPercentEncoding reports no error.
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') continue;
        // The length test must come first, as it keeps the two reads inside the array. Both "%4"
        // at the end and "%zz" throw.
        if (i + 2 >= encoded.size() || !isHexDigit(encoded[i + 1]) || !isHexDigit(encoded[i + 2]))
            throw TotpFormatError(parameter, "valid percent-escapes");
        // Skips the two digits; the loop's own step then moves past the escape. In "%41b", i goes
        // from 0 to 2 and then to 3, the "b".
        i += 2;
    }
    // This must precede the decoding: "a+b%2Bc" becomes "a b+c", whereas afterwards the escaped
    // plus would turn into a blank too.
    encoded.replace('+', ' ');
    const std::optional<QString> text = decodeUtf8Strict(QByteArray::fromPercentEncoding(encoded));
    if (!text) throw TotpFormatError(parameter, "percent-escaped UTF-8");
    return *text;
}

// Letters, digits and "-._~" stay; a blank becomes "+"; every other byte of the UTF-8 form
// becomes "%XX".
void appendQueryComponent(QString& out, const QString& text) {
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : text.toUtf8()) {
        // char may be signed; without the cast a byte above 0x7F could be negative and index
        // outside the hex table.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            out += QLatin1Char(char(b));
        } else if (b == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            // High half first, then low half: "é" is the bytes C3 A9 and becomes "%C3%A9".
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xf]);
        }
    }
}

}  // namespace

TotpUrlDescriptor TotpUrlDescriptor::fromValidatedUri(const QUrl& uri) {
    std::optional<QString> secret, algorithm, digits, period;
    // Fully encoded, a "&" inside a value is still "%26" and does not split the pair. The text is
    // then pure ASCII, so toLatin1 loses nothing.
    const QByteArray query = uri.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray& pair : query.split('&')) {
        if (pair.isEmpty()) continue;
        const qsizetype eq = pair.indexOf('=');
        // A pair such as "=x" has no name and is skipped.
        if (eq == 0) continue;
        // The name is not known until it is decoded, so a failure is reported as "<query>". This
        // also covers the names of parameters that are then ignored.
        const QString key = decodeQueryComponent(eq < 0 ? pair : pair.left(eq), "<query>");
        static const QStringList known{QStringLiteral("secret"), QStringLiteral("algorithm"), QStringLiteral("digits"),
                                       QStringLiteral("period")};
        // Other parameters (label, issuer, ...) are not read, so their escapes do not matter.
        if (!known.contains(key)) continue;
        // Only the first "=" separates, so Base32 padding survives: "secret=AB==" gives "AB==".
        // The key is one of the four known names here and can go into an error text.
        const QString value = eq < 0 ? QString() : decodeQueryComponent(pair.mid(eq + 1), key.toStdString());
        // A repeated parameter: the last one counts.
        if (key == QLatin1String("secret"))
            secret = value;
        else if (key == QLatin1String("algorithm"))
            algorithm = value;
        else if (key == QLatin1String("digits"))
            digits = value;
        else if (key == QLatin1String("period"))
            period = value;
    }
    // Checked before the numbers are parsed, so a missing secret is the error reported when digits
    // or period are wrong as well.
    if (!secret) throw TotpFormatError("secret", "a value");
    return TotpUrlDescriptor{*secret, algorithm, parseOptPositive(digits, "digits"), parseOptPositive(period, "period")};
}

TotpUrlDescriptor TotpUrlDescriptor::fromSecret(QString secret) {
    return TotpUrlDescriptor{std::move(secret)};
}

// Errors carry the KeePass field names, not the URI parameter names, so they point to the field of
// the imported entry.
TotpUrlDescriptor TotpUrlDescriptor::fromKeepass(const std::optional<QString>& algorithm,
                                                 const std::optional<QString>& digits,
                                                 const std::optional<QString>& period,
                                                 const std::optional<QString>& secret) {
    if (!secret) throw TotpFormatError("TimeOtp-Secret-Base32", "a value");
    std::optional<QString> algorithmName;
    // Exact comparison, turning "HMAC-SHA-256" into "SHA256". None, or any other text, leaves the
    // algorithm as none.
    if (algorithm == QLatin1String("HMAC-SHA-256"))
        algorithmName = QStringLiteral("SHA256");
    else if (algorithm == QLatin1String("HMAC-SHA-512"))
        algorithmName = QStringLiteral("SHA512");
    else if (algorithm == QLatin1String("HMAC-SHA-1"))
        algorithmName = QStringLiteral("SHA1");
    return TotpUrlDescriptor{*secret, algorithmName, parseOptPositive(digits, "TimeOtp-Length"),
                             parseOptPositive(period, "TimeOtp-Period")};
}

QString TotpUrlDescriptor::toOtpauthUrl() const {
    QString out = QStringLiteral("otpauth://totp/?");
    const auto append = [&out](const char* key, const QString& value, bool first) {
        if (!first) out += QLatin1Char('&');
        appendQueryComponent(out, QString::fromLatin1(key));
        // An empty value leaves the bare key without "=", which fromValidatedUri reads back as an
        // empty value.
        if (!value.isEmpty()) {
            out += QLatin1Char('=');
            appendQueryComponent(out, value);
        }
    };
    append("secret", secret, true);
    if (algorithm) append("algorithm", *algorithm, false);
    if (digits) append("digits", QString::number(*digits), false);
    if (period) append("period", QString::number(*period), false);
    return out;
}

std::size_t TotpUrlDescriptor::hash() const {
    std::size_t h = qHash(secret);
    // The added 1 sets a present value whose hash is 0 apart from none.
    h = combine(h, algorithm ? qHash(*algorithm) + 1 : 0);
    h = combine(h, digits ? std::hash<std::int64_t>{}(*digits) + 1 : 0);
    h = combine(h, period ? std::hash<std::int64_t>{}(*period) + 1 : 0);
    return h;
}

QString TotpUrlDescriptor::toString() const {
    const auto number = [](const std::optional<std::int64_t>& v) {
        return v ? QString::number(*v) : QStringLiteral("null");
    };
    // The three texts are passed in one arg call, so a "%2" inside the algorithm is not taken for
    // a placeholder, as it would be with chained calls.
    return QStringLiteral("TotpUrlDescriptor(algorithm: %1, digits: %2, period: %3)")
        .arg(algorithm.value_or(QStringLiteral("null")), number(digits), number(period));
}

}  // namespace kelvaro
