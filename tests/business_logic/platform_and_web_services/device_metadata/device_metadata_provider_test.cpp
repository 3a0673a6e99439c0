/*
 * Checks how the provider puts together a device's metadata and what it falls back to when a
 * source is empty or fails. The sources are callables, so sources() supplies fixed ones that can
 * be told to throw, and a test may replace single ones before handing them to the provider. A
 * counter shared with the system source shows how often the system was read, and a recording
 * reporter shows which failures were reported and in what order. The last test uses the provider's
 * own sources, so its expected values depend on the machine it runs on.
 */
#include "business_logic/platform_and_web_services/device_metadata/device_metadata_provider.h"

#include "business_logic/platform_and_web_services/files/run_checked.h"
#include "support/recording_error_reporter.h"

#include <QSysInfo>

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelvaro::testing {
namespace {

QCoro::Task<std::optional<QString>> answer(std::optional<QString> type) {
    co_return type;
}
// The co_return is never reached, but it makes this function a coroutine. The exception is
// therefore kept in the task and appears when the task is awaited, not when the query is called.
QCoro::Task<std::optional<QString>> failingQuery() {
    throw std::runtime_error("channel closed");
    co_return std::nullopt;
}

struct Counters {
    int systemReads = 0;
};

// The system source keeps a reference to counters, so that object must outlive every provider
// built from the result. The device type is captured by value.
DeviceMetadataSources sources(Counters& counters, std::optional<QString> deviceType, bool systemFails) {
    return DeviceMetadataSources{
        "linux",
        "Linux version ???",
        [deviceType] { return answer(deviceType); },
        [] { return true; },
        [&counters, systemFails] {
            // Counted before the throw, so a failed read shows up too.
            ++counters.systemReads;
            if (systemFails) throw std::runtime_error("no system information");
            return SystemDescription{"Debian GNU/Linux", "12", "6.1.0", "desk-7"};
        },
    };
}

TEST(DeviceMetadataProvider, BuildsOnceFromThePlatform) {
    Counters counters;
    DeviceMetadataProvider provider(std::make_shared<RecordingErrorReporter>(),
                                    sources(counters, QStringLiteral("Laptop"), false));
    const DeviceMetadata metadata = runChecked(provider.getDeviceMetadataWithCache());
    EXPECT_EQ(metadata.osFamily, "linux");
    // Made of name, version and, in brackets, the third value of the description.
    EXPECT_EQ(metadata.osNameAndVersion, "Debian GNU/Linux 12 (6.1.0)");
    EXPECT_EQ(metadata.deviceType, "Laptop");
    EXPECT_EQ(metadata.deviceName, "desk-7");
    EXPECT_EQ(metadata.installType, InstallType::store);
    runChecked(provider.getDeviceMetadataWithCache());
    EXPECT_EQ(counters.systemReads, 1);  // a second call never asks the system again
}

TEST(DeviceMetadataProvider, MissingValuesFallBackAndAreReported) {
    struct Case {
        const char* name;
        std::optional<QString> deviceType;
        // Takes precedence over deviceType: the source is then replaced by one that throws.
        bool failingType;
        bool storeFails;
        bool systemFails;
        QString expectedType;
        QString expectedOs;
        QString expectedName;
        InstallType expectedInstall;
        // The reported failures, in the order they happened.
        QStringList reports;
    };
    const QString os = "Debian GNU/Linux 12 (6.1.0)";
    // An empty or missing device type becomes "PC" without a report, while a failing query gives
    // "PC" with one. An unreadable system costs only the OS text and the name, so "Tablet"
    // survives. A failing store test discards everything: "Tablet" becomes "PC" and the install
    // type becomes msi.
    const Case cases[] = {
        {"empty device type", QString(), false, false, false, "PC", os, "desk-7", InstallType::store, {}},
        {"no device type", std::nullopt, false, false, false, "PC", os, "desk-7", InstallType::store, {}},
        {"device type query fails", std::nullopt, true, false, false, "PC", os, "desk-7", InstallType::store,
         {"channel closed"}},
        {"system unreadable", QString("Tablet"), false, false, true, "Tablet", "Linux version ???", "Unknown PC",
         InstallType::store, {"no system information"}},
        // Any other failure gives the fixed record, the device type already read included.
        {"store test fails", QString("Tablet"), false, true, false, "PC", "Linux version ???", "Unknown PC",
         InstallType::msi, {"no store test"}},
        // The device type is asked first.
        {"device type and store test fail", std::nullopt, true, true, false, "PC", "Linux version ???", "Unknown PC",
         InstallType::msi, {"channel closed", "no store test"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so that the reports of one case are not counted in the next.
        ScopedRecordingReporter reporter;
        Counters counters;
        auto s = sources(counters, c.deviceType, c.systemFails);
        if (c.failingType) s.deviceType = [] { return failingQuery(); };
        if (c.storeFails) s.isStoreApp = []() -> bool { throw std::runtime_error("no store test"); };
        const DeviceMetadata metadata =
            runChecked(DeviceMetadataProvider(reporter.reporter, s).getDeviceMetadataWithCache());
        EXPECT_EQ(metadata.osFamily, "linux");
        EXPECT_EQ(metadata.deviceType, c.expectedType);
        EXPECT_EQ(metadata.osNameAndVersion, c.expectedOs);
        EXPECT_EQ(metadata.deviceName, c.expectedName);
        EXPECT_EQ(metadata.installType, c.expectedInstall);
        // The store test comes before the system is read, and its failure ends the collection.
        if (c.storeFails) EXPECT_EQ(counters.systemReads, 0);
        QStringList reported;
        for (const auto& report : reporter->reports) {
            // All failures share one story name, so only the text tells them apart.
            EXPECT_EQ(report.storyName, "device_info._getWindowsDeviceMetadata");
            reported.append(report.text);
        }
        EXPECT_EQ(reported, c.reports);
    }
}

TEST(DeviceMetadataProvider, ThisMachineGivesItsRealValues) {
    // Without a second argument the provider uses its real sources. The fixed values expected
    // below hold on a Linux machine.
    const DeviceMetadata metadata =
        runChecked(DeviceMetadataProvider(std::make_shared<RecordingErrorReporter>()).getDeviceMetadataWithCache());
    EXPECT_EQ(metadata.osFamily, "linux");
    EXPECT_EQ(metadata.deviceType, "PC");
    EXPECT_EQ(metadata.deviceName, QSysInfo::machineHostName());
    EXPECT_TRUE(metadata.osNameAndVersion.startsWith(QSysInfo::prettyProductName()));
    EXPECT_EQ(metadata.installType, InstallType::msi);
}

}  // namespace
}  // namespace kelvaro::testing
