#pragma once
// The JSON form {"s", "a", "d", "p"} of a one-time-password descriptor, inside events and
// element records.

#include "business_logic/external_models/totp/totp_url_descriptor.h"

#include <boost/json/fwd.hpp>

namespace kelvaro::TotpDescriptorConverter {

// "s" required text; "a" text, "d" and "p" JSON integers, each absent or null for none.
// Throws JsonFormatError.
TotpUrlDescriptor fromJson(const boost::json::object& json);
// "s" always, the others only when present.
boost::json::object toJson(const TotpUrlDescriptor& descriptor);

}  // namespace kelvaro::TotpDescriptorConverter
