// An otpauth link (scanned or pasted) and the one-time-password descriptor it gives.
#include "business_logic/external_models/totp/totp_descriptor_converter.h"
#include "business_logic/external_models/totp/totp_url_descriptor.h"
#include "fuzz/fuzz_target.h"
#include "foundation/json_io.h"

#include <QUrl>

using namespace kelvaro;

KELVARO_FUZZ_TARGET(otpauth) {
    const QUrl uri(fuzz::asQString(data, size));
    // What the caller accepts before reading the parameters.
    if (uri.scheme() != QLatin1String("otpauth") || uri.host() != QLatin1String("totp")) return 0;
    TotpUrlDescriptor descriptor;
    try {
        descriptor = TotpUrlDescriptor::fromValidatedUri(uri);
    } catch (const TotpFormatError&) {
        return 0;
    }
    // The link the program writes reads back to the same descriptor, and so does its JSON form.
    KELVARO_FUZZ_CHECK(TotpUrlDescriptor::fromValidatedUri(QUrl(descriptor.toOtpauthUrl())) == descriptor);
    KELVARO_FUZZ_CHECK(TotpDescriptorConverter::fromJson(TotpDescriptorConverter::toJson(descriptor)) == descriptor);
    (void)descriptor.toString();
    return 0;
}
