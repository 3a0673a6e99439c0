#pragma once
// The one-time-password settings of an internet account, with its otpauth URI form.

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

class QUrl;

namespace kelvaro {

// A parameter of an otpauth URI or of an imported entry that cannot be read. The text
// names the parameter, never its value (it may be the secret).
class TotpFormatError : public std::runtime_error {
public:
    TotpFormatError(std::string parameter, std::string expected);
    const std::string& parameter() const { return _parameter; }

private:
    std::string _parameter;
};

struct TotpUrlDescriptor {
    QString secret;                      // as given, normally Base32
    std::optional<QString> algorithm{};  // "SHA1", "SHA256" or "SHA512"; none: the generator's default
    std::optional<std::int64_t> digits{};
    std::optional<std::int64_t> period{};  // seconds

    // An otpauth URI that the caller has already accepted (scheme, host "totp", a secret).
    // Throws TotpFormatError on a missing secret, a digits/period that is not a decimal integer,
    // or a value whose percent-escapes are malformed or not UTF-8. Digits or a period of zero
    // or less read as not given.
    static TotpUrlDescriptor fromValidatedUri(const QUrl& uri);
    static TotpUrlDescriptor fromSecret(QString secret);
    // The one-time-password strings of an imported KeePass entry. Throws TotpFormatError on a
    // length or period that is not a decimal integer, and on a missing secret. A length or
    // period of zero or less reads as not given.
    static TotpUrlDescriptor fromKeepass(const std::optional<QString>& algorithm, const std::optional<QString>& digits,
                                         const std::optional<QString>& period, const std::optional<QString>& secret);

    // "otpauth://totp/?secret=...&algorithm=...&digits=...&period=..." (absent values left out).
    QString toOtpauthUrl() const;

    bool operator==(const TotpUrlDescriptor& other) const = default;
    std::size_t hash() const;
    // For diagnostics: never shows the secret.
    QString toString() const;
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::TotpUrlDescriptor> {
    std::size_t operator()(const kelvaro::TotpUrlDescriptor& d) const noexcept { return d.hash(); }
};
