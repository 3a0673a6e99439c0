/*
 * Converts one-time-password settings between memory and a compact JSON object with one-letter
 * keys. Text goes through a strict reader that throws on a wrong type or on invalid UTF-8, because
 * a secret altered by replacement characters would produce wrong codes. Writing leaves absent
 * settings out instead of storing null.
 */
#include "business_logic/external_models/totp/totp_descriptor_converter.h"

#include "foundation/json_io.h"
#include "foundation/utf8.h"

#include <boost/json/object.hpp>

namespace kelvaro::TotpDescriptorConverter {

namespace {
// Strict UTF-8: a string that would not decode exactly makes the descriptor unreadable
// rather than silently changed.
QString strictText(const boost::json::value& v, std::string_view key) {
    if (!v.is_string()) throw JsonFormatError(std::string(key), "a string");
    const boost::json::string& s = v.get_string();
    // The length is passed explicitly, so a zero byte inside the string does not cut it short.
    const std::string_view bytes(s.data(), s.size());
    if (!isValidUtf8(bytes)) throw JsonFormatError(std::string(key), "a UTF-8 string");
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}
}  // namespace

TotpUrlDescriptor fromJson(const boost::json::object& json) {
    // The required secret is read first; the other settings start as none and are filled in below.
    TotpUrlDescriptor descriptor{strictText(json::readValue(json, "s"), "s")};
    if (const boost::json::value* a = json::find(json, "a")) descriptor.algorithm = strictText(*a, "a");
    // "d" and "p" must be JSON integers: 6.0 is refused.
    descriptor.digits = json::readOptStrictInt(json, "d");
    descriptor.period = json::readOptStrictInt(json, "p");
    return descriptor;
}

boost::json::object toJson(const TotpUrlDescriptor& descriptor) {
    boost::json::object out;
    out.reserve(4);
    // Written even when the secret is empty, since fromJson requires the key.
    out.emplace("s", json::fromQString(descriptor.secret));
    if (descriptor.algorithm) out.emplace("a", json::fromQString(*descriptor.algorithm));
    if (descriptor.digits) out.emplace("d", *descriptor.digits);
    if (descriptor.period) out.emplace("p", *descriptor.period);
    return out;
}

}  // namespace kelvaro::TotpDescriptorConverter
