/*
 * Checks how a window's place is fitted to the screens, stored in the settings and restored. The
 * fitting tests work on plain rectangles, while the storage tests use a SimpleStorage over a
 * temporary folder. The last test puts things that are not regular files where the settings should
 * be and expects the window to keep its size. A bad stored value or unreadable settings must
 * therefore end as "no geometry", not as an error.
 */
#include "gui/shell/window_geometry.h"

#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "support/temp_dir.h"

#include <boost/json/parse.hpp>

#include <QDir>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace kelvaro {
namespace {

TEST(WindowGeometryFit, KeepsTheWindowReachableOnTheScreensThatExist) {
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    struct Case {
        const char* name;
        QRect stored;
        QList<QRect> screens;
        QRect fitted;
    };
    // With the second screen gone, x moves from 2000 to 1920 - 800 = 1120 and y stays 50. The
    // straddling window spans 1800 to 2600, with 120 pixels on the left screen and 680 on the
    // right, so it goes to the right one and x becomes 1920. A window larger than the screen is
    // shrunk to it.
    const Case cases[] = {
        {"inside", {100, 100, 800, 600}, {left}, {100, 100, 800, 600}},
        {"on the second screen", {2000, 50, 800, 600}, {left, right}, {2000, 50, 800, 600}},
        {"second screen gone", {2000, 50, 800, 600}, {left}, {1120, 50, 800, 600}},
        {"far off", {-5000, -5000, 800, 600}, {left}, {0, 0, 800, 600}},
        {"larger than the screen", {0, 0, 4000, 3000}, {left}, {0, 0, 1920, 1080}},
        {"straddling, mostly right", {1800, 0, 800, 600}, {left, right}, {1920, 0, 800, 600}},
    };
    for (const auto& c : cases) {
        const auto fitted = fitToScreens({c.stored, true}, c.screens);
        ASSERT_TRUE(fitted.has_value()) << c.name;
        EXPECT_EQ(fitted->frame, c.fitted) << c.name;
        // Fitting changes the frame alone; the maximized flag passes through.
        EXPECT_TRUE(fitted->maximized) << c.name;
    }
    // Without a screen there is nothing to fit to, so the result is empty.
    EXPECT_FALSE(fitToScreens({{0, 0, 800, 600}, false}, {}).has_value());
}

class SettingsWindowGeometryStoreTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    // Declared before the store, which is built from it.
    std::shared_ptr<SimpleStorage> settings =
        std::make_shared<SimpleStorage>(KelvaroFiles::inDirectory(dir.path()), nullptr);
    SettingsWindowGeometryStore store{settings};
};

TEST_F(SettingsWindowGeometryStoreTest, WritesAndReadsBack) {
    EXPECT_FALSE(testing::runTask(store.read()).has_value());
    // The negative x must come back unchanged: the store keeps what it is given, and fitting to
    // the screens is a separate step.
    const WindowGeometry geometry{{-30, 40, 1200, 800}, true};
    testing::runTask(store.write(geometry));
    EXPECT_EQ(testing::runTask(store.read()), geometry);
    // Another reader of the same file sees it too.
    SettingsWindowGeometryStore again(std::make_shared<SimpleStorage>(KelvaroFiles::inDirectory(dir.path()), nullptr));
    EXPECT_EQ(testing::runTask(again.read()), geometry);
}

TEST_F(SettingsWindowGeometryStoreTest, AStoredValueOfTheWrongShapeReadsAsNone) {
    // In order: not an object, a width given as text, no height, a width too small to accept, and
    // two x values beyond the 32-bit limit of 2147483647, one written with an exponent and one as
    // a whole number.
    const char* stored[] = {
        R"("text")",
        R"({"x":1,"y":2,"width":"800","height":600})",
        R"({"x":1,"y":2,"width":800})",
        R"({"x":1,"y":2,"width":10,"height":600})",
        R"({"x":1e12,"y":2,"width":800,"height":600})",
        R"({"x":99999999999,"y":2,"width":800,"height":600})",
    };
    for (const char* text : stored) {
        // The value is stored under the store's own key through the settings they share, so the
        // next read meets exactly this shape.
        testing::runTask(settings->set(SettingsWindowGeometryStore::kKey, boost::json::parse(text)));
        EXPECT_FALSE(testing::runTask(store.read()).has_value()) << text;
    }
}

// The geometry is optional: settings that cannot be read leave the window at its default size
// (reported), and never stop the window from showing.
// The settings store answers its defaults and tells what it met: the window keeps its size,
// and nothing is reported as a failure of the restore.
TEST(WindowGeometryRestore, UnreadableSettingsLeaveTheDefaultGeometry) {
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        FileProblem problem;
    };
    // The kind of file must be found out before reading: opening a FIFO to read normally waits for
    // a writer, and /dev/zero has no end, so a plain read could hang. The last link's target does
    // not exist, yet the problem expected is the link, not a missing file.
    const Case cases[] = {
        {"directory in its place", [](const QString& p) { QDir().mkdir(p); }, FileProblem::folder},
        {"FIFO in its place", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); },
         FileProblem::notARegularFile},
        {"link to a device", [](const QString& p) { QFile::link("/dev/zero", p); }, FileProblem::link},
        {"dangling link", [](const QString& p) { QFile::link(p + ".gone", p); }, FileProblem::link},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reporter, folder and settings are new for each case, so the single problem counted
        // below belongs to it.
        testing::ScopedRecordingReporter reporter;
        testing::TempDir dir;
        c.make(dir.file("v6-settings.json"));
        auto settings = std::make_shared<SimpleStorage>(KelvaroFiles::inDirectory(dir.path()), nullptr);
        QWidget window;
        window.resize(640, 480);
        testing::runTask(restoreWindowGeometry(window, settings));
        EXPECT_EQ(window.size(), QSize(640, 480));
        // The problem is kept in the settings' own list and does not go to the error reporter.
        EXPECT_TRUE(reporter->reports.empty());
        ASSERT_EQ(settings->problems().size(), 1u);
        EXPECT_EQ(settings->problems()[0].fileProblem, c.problem);
    }
}

}  // namespace
}  // namespace kelvaro
