/*
 * Builds a DeviceMetadata record from replaceable sources and keeps the first result for the
 * provider's lifetime. Control goes from getDeviceMetadataWithCache into
 * _getWindowsDeviceMetadata, which starts with fixed texts and overwrites a field only after its
 * source has answered. What a source throws is caught there and handed to reportTo, so the caller
 * still gets a complete record. Unless other sources are passed in, the values come from QSysInfo.
 */
#include "business_logic/platform_and_web_services/device_metadata/device_metadata_provider.h"

#include "foundation/report_to.h"

#include <QSysInfo>

#include <stdexcept>

namespace kelvaro {

namespace {

const QString kDefaultDeviceType = QStringLiteral("PC");
const QString kUnknownComputer = QStringLiteral("Unknown PC");

// With an empty displayVersion no extra space is added: "Debian GNU/Linux 12 (bookworm)" and
// "6.1.0" give "Debian GNU/Linux 12 (bookworm) (6.1.0)".
QString osNameAndVersion(const SystemDescription& system) {
    QString text = system.productName;
    if (!system.displayVersion.isEmpty()) text += QLatin1Char(' ') + system.displayVersion;
    return text + QStringLiteral(" (") + system.versionNumbers + QLatin1Char(')');
}

QCoro::Task<std::optional<QString>> noDeviceType() {
    co_return std::nullopt;
}

}  // namespace

SystemDescription readThisMachineSystemDescription() {
    SystemDescription system;
    system.productName = QSysInfo::prettyProductName();
    // The kernel's "6.1.0-18-amd64" gives "6.1.0".
    system.versionNumbers = QSysInfo::kernelVersion().section(QLatin1Char('-'), 0, 0);
    system.computerName = QSysInfo::machineHostName();
    // One empty value rejects the whole description, so the provider never mixes real and missing
    // parts. displayVersion is not checked, because it stays empty here.
    if (system.productName.isEmpty() || system.versionNumbers.isEmpty() || system.computerName.isEmpty())
        throw std::runtime_error("The system information cannot be read");
    return system;
}

DeviceMetadataSources thisMachineDeviceMetadataSources() {
    return DeviceMetadataSources{
        QStringLiteral("linux"),
        QStringLiteral("Linux version ???"),
        [] { return noDeviceType(); },
        [] { return false; },  // no store package on this platform
        [] { return readThisMachineSystemDescription(); },
    };
}

DeviceMetadataProvider::DeviceMetadataProvider(std::shared_ptr<ErrorReporter> reporter, DeviceMetadataSources sources)
    : _reporter(std::move(reporter)), _sources(std::move(sources)) {
    if (!_reporter) throw std::invalid_argument("DeviceMetadataProvider: no reporter");
}

QCoro::Task<DeviceMetadata> DeviceMetadataProvider::getDeviceMetadataWithCache() {
    // A record holding fallback texts is kept too, so a source that failed once is not asked
    // again.
    if (!_cached) _cached = co_await _getWindowsDeviceMetadata();
    // A named copy: GCC 12 moves from the member when it is returned directly, emptying the cache.
    DeviceMetadata copy = *_cached;
    co_return copy;
}

QCoro::Task<DeviceMetadata> DeviceMetadataProvider::_getWindowsDeviceMetadata() {
    DeviceMetadata metadata{_sources.osFamily, _sources.unknownSystemText, kDefaultDeviceType, kUnknownComputer,
                            InstallType::msi};
    std::exception_ptr failure;
    std::optional<QString> deviceType;
    if (_sources.deviceType) {
        try {
            auto query = _sources.deviceType();
            deviceType = co_await std::move(query);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The exchange empties failure, so the check after the install-type query sees only that
    // query's exception. A failed device-type query therefore does not end the build.
    if (failure) reportTo(*_reporter, kReportTag, std::exchange(failure, nullptr));

    InstallType installType = InstallType::msi;
    try {
        installType = _sources.isStoreApp && _sources.isStoreApp() ? InstallType::store : InstallType::msi;
    } catch (...) {
        failure = std::current_exception();
    }
    // Any failure beside the device-type and system queries gives the fixed record, whatever was
    // read before it.
    if (failure) {
        reportTo(*_reporter, kReportTag, failure);
        co_return metadata;
    }
    // Assigned only after the install-type query has succeeded; this keeps the record returned on
    // its failure entirely at the defaults.
    if (deviceType && !deviceType->isEmpty()) metadata.deviceType = *deviceType;
    metadata.installType = installType;

    try {
        if (!_sources.systemDescription) throw std::runtime_error("No source of system information");
        const SystemDescription system = _sources.systemDescription();
        // Both fields are set after the source has returned. If it throws, they keep the
        // unknown-system text and "Unknown PC", while the device and install types already read
        // remain.
        metadata.osNameAndVersion = osNameAndVersion(system);
        metadata.deviceName = system.computerName;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) reportTo(*_reporter, kReportTag, failure);
    co_return metadata;
}

}  // namespace kelvaro
