#pragma once
// One-time codes of internet accounts: reading an "otpauth" link, the code of a descriptor at
// a given time, and how long the current code stays valid. Keeps nothing.

#include "business_logic/external_models/totp/totp_url_descriptor.h"
#include "foundation/clock.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace kelvaro {

// What an "otpauth" link brings to a new internet account.
struct TotpInitialData {
    QString issuer;
    std::optional<QString> login;
    TotpUrlDescriptor descriptor;

    bool operator==(const TotpInitialData&) const = default;
};

// Why a key is no Base32 the generator can read as it is.
enum class TotpSecretFault {
    character,  // a character outside A-Z, a-z and 2-7 ("=" only as padding at the end)
    length,     // a length no Base32 text has (1, 3 or 6 characters past a multiple of 8)
};

class ErrorReporter;

class TotpStories {
public:
    // Scheme "otpauth", host "totp" and a "secret" in the query.
    static bool validateTotpUri(const QUrl& uri);
    // The label "issuer:login" (or the "issuer" parameter) and the descriptor. std::logic_error
    // for a link validateTotpUri refuses; TotpFormatError for unreadable parameters.
    static TotpInitialData extractDataFromUri(const QUrl& uri);

    // None when the key is Base32 (either case, padding allowed) that decodes to at least one byte.
    static std::optional<TotpSecretFault> checkBase32Secret(const QString& secret);

    // The current code by the clock (logs "generateTotp" to the device's reporter).
    static QString generateTotp(const TotpUrlDescriptor& descriptor, ErrorReporter& reporter,
                                const Clock& clock = systemClock());
    // The code at that instant, in milliseconds since the epoch.
    static QString generateTotpAt(const TotpUrlDescriptor& descriptor, std::int64_t millisecondsSinceEpoch);

    // Whole seconds left before the current code changes: 1 to the period (the descriptor's, 30
    // seconds without one).
    static int remainingTotpSeconds(const std::optional<TotpUrlDescriptor>& descriptor = std::nullopt,
                                    const Clock& clock = systemClock());

    // What the generator uses: digits outside 6 to 8 and periods of zero or less take the
    // defaults, 6 digits and 30 seconds.
    static int digitsOf(const TotpUrlDescriptor& descriptor);
    static std::int64_t periodOf(const std::optional<TotpUrlDescriptor>& descriptor);
};

}  // namespace kelvaro
