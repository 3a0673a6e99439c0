#pragma once
// The administrator's preset: the address of the company's professional server, read from
// the group-policy configuration file.

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <optional>

namespace kelvaro {

struct GpoConfigurationModel {
    std::optional<QString> proConfigUrl;

    bool operator==(const GpoConfigurationModel& other) const = default;
};

// The text of the preset file, or none when there is no file (the preset persistor's get).
using GpoConfigurationTextReader = std::function<QCoro::Task<std::optional<QString>>()>;

class GpoConfiguration {
public:
    // writeLocalLog: a line for the local log (never sent anywhere).
    GpoConfiguration(GpoConfigurationTextReader readText, std::function<void(const QString&)> writeLocalLog);

    // Never fails: no file gives the empty model; a file that cannot be read as an object
    // with an optional text "proConfigUrl" is logged locally and gives the empty model.
    QCoro::Task<GpoConfigurationModel> get() const;

    // The reading of a file's text, as get() does it.
    static GpoConfigurationModel parse(const QString& text, const std::function<void(const QString&)>& writeLocalLog);

private:
    GpoConfigurationTextReader _readText;
    std::function<void(const QString&)> _writeLocalLog;
};

}  // namespace kelvaro
