#pragma once
// The server's answer about application versions, which drives the update prompts.

#include <boost/json/fwd.hpp>

#include <QMap>
#include <QString>

#include <cstddef>
#include <optional>

namespace kelvaro {

struct AppVersionInformationsDto {
    QString minimumAllowedAppVersion;
    // Platform name ("android", "iOS", "macOS", "linux", "windows") to its newest version.
    QMap<QString, std::optional<QString>> mostRecentVersionByPlatform;
    double appVersionCheckIntervalInMinutes = 0;

    // The interval may be any JSON number; map values must be strings or null.
    static AppVersionInformationsDto fromJson(const boost::json::object& json);

    // Only the five platform names take part (a missing one equals null).
    bool operator==(const AppVersionInformationsDto& o) const;
    std::size_t hash() const;
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::AppVersionInformationsDto> {
    std::size_t operator()(const kelvaro::AppVersionInformationsDto& v) const noexcept { return v.hash(); }
};
