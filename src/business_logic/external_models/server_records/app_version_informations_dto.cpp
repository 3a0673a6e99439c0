/*
 * Reads the version answer from JSON and compares and hashes it. Equality and hash both walk the
 * same fixed list of platform names, so they agree on which map entries count.
 */
#include "business_logic/external_models/server_records/app_version_informations_dto.h"

#include "foundation/json_io.h"
#include "foundation/record_support.h"

#include <array>

namespace kelvaro {

namespace {
// The spelling must match the JSON keys exactly, as the map lookup is case-sensitive.
const std::array<QString, 5>& platformNames() {
    static const std::array<QString, 5> names{QStringLiteral("android"), QStringLiteral("iOS"), QStringLiteral("macOS"),
                                              QStringLiteral("linux"), QStringLiteral("windows")};
    return names;
}
}  // namespace

AppVersionInformationsDto AppVersionInformationsDto::fromJson(const boost::json::object& o) {
    AppVersionInformationsDto d;
    d.minimumAllowedAppVersion = json::readString(o, "minimumAllowedAppVersion");
    // Keys outside the five names are kept in the map too, though equality and hash pass over
    // them.
    for (const auto& kv : json::readObject(o, "mostRecentVersionByPlatform")) {
        std::optional<QString> version;
        // A null is stored as an entry without a version, and value() gives the same for a missing
        // name, which is why the two compare equal.
        if (!kv.value().is_null()) version = json::asString(kv.value(), "mostRecentVersionByPlatform");
        d.mostRecentVersionByPlatform.insert(json::toQString(kv.key()), version);
    }
    d.appVersionCheckIntervalInMinutes = json::readReal(o, "appVersionCheckIntervalInMinutes");
    return d;
}

bool AppVersionInformationsDto::operator==(const AppVersionInformationsDto& o) const {
    if (minimumAllowedAppVersion != o.minimumAllowedAppVersion) return false;
    for (const QString& name : platformNames())
        if (mostRecentVersionByPlatform.value(name) != o.mostRecentVersionByPlatform.value(name)) return false;
    return appVersionCheckIntervalInMinutes == o.appVersionCheckIntervalInMinutes;
}

std::size_t AppVersionInformationsDto::hash() const {
    std::size_t h =
        records::hashFields("AppVersionInformationsDto", minimumAllowedAppVersion, appVersionCheckIntervalInMinutes);
    // Hashing the whole map instead would give different hashes to objects that compare equal but
    // differ in another platform.
    for (const QString& name : platformNames())
        h = records::combine(h, records::hashOf(mostRecentVersionByPlatform.value(name)));
    return h;
}

}  // namespace kelvaro
