#pragma once
// This computer's description (DeviceMetadata), built once and kept. It never fails: each
// value that cannot be read is reported and replaced by a fixed text.

#include "business_logic/external_models/perso_server/device_metadata.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class ErrorReporter;

// What the operating system says of itself.
struct SystemDescription {
    QString productName;     // e.g. "Debian GNU/Linux 12 (bookworm)"
    QString displayVersion;  // may be empty where the product name already holds it
    QString versionNumbers;  // the running system's major.minor.build
    QString computerName;
};

struct DeviceMetadataSources {
    QString osFamily;
    QString unknownSystemText;  // osNameAndVersion when the system cannot be read
    // The device type the platform companion reports; none or empty gives "PC". May throw.
    std::function<QCoro::Task<std::optional<QString>>()> deviceType;
    std::function<bool()> isStoreApp;
    // Throws when the system information cannot be read.
    std::function<SystemDescription()> systemDescription;
};

// The real values of this machine ("linux", its distribution and kernel, its host name).
DeviceMetadataSources thisMachineDeviceMetadataSources();
SystemDescription readThisMachineSystemDescription();

class DeviceMetadataProvider {
public:
    inline static const QString kReportTag = QStringLiteral("device_info._getWindowsDeviceMetadata");

    // What cannot be read is reported to the device's reporter (required: std::invalid_argument
    // without one).
    explicit DeviceMetadataProvider(std::shared_ptr<ErrorReporter> reporter,
                                    DeviceMetadataSources sources = thisMachineDeviceMetadataSources());

    // Built at the first call; later calls answer the kept record.
    QCoro::Task<DeviceMetadata> getDeviceMetadataWithCache();

private:
    // Builds a new record: the device type, the install type, then the system's description.
    QCoro::Task<DeviceMetadata> _getWindowsDeviceMetadata();

    std::shared_ptr<ErrorReporter> _reporter;
    DeviceMetadataSources _sources;
    std::optional<DeviceMetadata> _cached;
};

}  // namespace kelvaro
