/*
 * Checks how the tray service changes what closing the window means: hide it when the tray icon is
 * there, quit when it is not, and close normally after dispose(). A fake icon writes its tool tip,
 * menu and click handler into a TrayRecord, through which the tests act as the user. Quitting just
 * adds to a counter, and the window's geometry goes to a store in memory. Each test calls
 * initSystemTrayOnDesktop() before it closes the window or uses the menu.
 */
#include "gui/shell/system_tray_service.h"

#include "gui/gui_test_support.h"
#include "gui/shell/fake_tray_icon.h"
#include "gui/shell/window_geometry.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelvaro {
namespace {

using testing::FakeTrayIcon;
using testing::ScopedRecordingReporter;
using testing::TrayRecord;

// Keeps the geometry in a public field that tests can inspect or reset. Both coroutines finish
// without waiting, and a read before the first write gives no value.
class MemoryGeometryStore final : public WindowGeometryStore {
public:
    QCoro::Task<std::optional<WindowGeometry>> read() override { co_return stored; }
    QCoro::Task<void> write(WindowGeometry geometry) override {
        stored = geometry;
        co_return;
    }
    std::optional<WindowGeometry> stored;
};

class SystemTrayServiceTest : public ::testing::Test {
protected:
    // The factory is a parameter so that a test can make icon creation fail. The service points to
    // the fixture's window and must be destroyed before it, which holds for a service local to a
    // test.
    std::unique_ptr<SystemTrayService> makeService(std::function<std::unique_ptr<TrayIcon>()> create) {
        SystemTrayService::Options options;
        options.createTrayIcon = std::move(create);
        options.quitApplication = [this] { ++quits; };
        options.geometry = geometry;
        return std::make_unique<SystemTrayService>(&window, std::move(options));
    }
    std::unique_ptr<SystemTrayService> makeService() {
        // The service owns the icon, but the icon writes to the fixture's record, so the test can
        // look at it without holding the icon.
        return makeService([this] { return std::make_unique<FakeTrayIcon>(&tray); });
    }

    ScopedRecordingReporter reporter;
    QWidget window;
    TrayRecord tray;
    std::shared_ptr<MemoryGeometryStore> geometry = std::make_shared<MemoryGeometryStore>();
    int quits = 0;
};

TEST_F(SystemTrayServiceTest, ClosingHidesToTheTrayAndAClickShowsTheWindowAgain) {
    auto service = makeService();
    testing::runTask(service->initSystemTrayOnDesktop());
    EXPECT_EQ(tray.toolTip, "Kelvaro");
    window.setGeometry(100, 120, 640, 480);
    window.show();

    EXPECT_FALSE(window.close());  // refused: hidden instead
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(quits, 0);
    // The geometry is stored when the window hides, not just when the program quits.
    ASSERT_TRUE(geometry->stored.has_value());
    EXPECT_EQ(geometry->stored->frame.size(), QSize(640, 480));

    tray.handler(TrayIcon::Activation::click);
    EXPECT_TRUE(window.isVisible());
    // The window is already visible here, so this shows that another kind of activation does not
    // hide it.
    tray.handler(TrayIcon::Activation::other);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(SystemTrayServiceTest, TheMenuHoldsOnlyQuitInTheInterfacesLanguage) {
    auto service = makeService();
    QAction* quit = nullptr;
    {
        // The guard ends with this block while the menu lives on, which lets the same action be
        // checked in French and then in the restored English.
        testing::LanguageGuard french(Language::fr);
        testing::runTask(service->initSystemTrayOnDesktop());
        testing::runTask(service->initSystemTrayOnDesktop());  // once only
        ASSERT_NE(tray.menu, nullptr);
        ASSERT_EQ(tray.menu->actions().size(), 1);
        quit = tray.menu->actions().first();
        EXPECT_EQ(quit->text(), "Quitter");
    }
    // It follows a change of language, as the pages do.
    EXPECT_EQ(quit->text(), "Quit");
    EXPECT_TRUE(quit->isEnabled());

    window.show();
    // The menu's item has to do the whole exit: hide the window, remove the icon and ask to quit
    // exactly once.
    quit->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(tray.shown);  // the icon is removed
}

// Without a tray there is no "Quit" to reach: closing the window quits, as the menu's item does.
TEST_F(SystemTrayServiceTest, WithoutASystemTrayClosingTheWindowQuits) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TrayIcon>()> create;
        bool reported;
    };
    tray.inSystemTray = false;
    // An icon that is made but not shown is an ordinary situation and is not reported; an
    // exception from the factory is. Closing the window must quit in both.
    const Case cases[] = {
        {"icon not shown", [this] { return std::make_unique<FakeTrayIcon>(&tray); }, false},
        {"icon cannot be created", []() -> std::unique_ptr<TrayIcon> { throw std::runtime_error("No system tray"); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reporter->reports.clear();
        quits = 0;
        // The service lives for one pass of the loop, so the previous one no longer acts on the
        // shared window.
        auto service = makeService(c.create);
        testing::runTask(service->initSystemTrayOnDesktop());
        window.setGeometry(100, 120, 640, 480);
        window.show();
        // Cleared after the window shows, so a value found later was written by the close.
        geometry->stored.reset();
        EXPECT_TRUE(window.close());
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(quits, 1);
        ASSERT_TRUE(geometry->stored.has_value());  // the window's place is kept, as "Quit" keeps it
        ASSERT_EQ(reporter->reports.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(reporter->reports[0].storyName, "SystemTrayService.initSystemTrayOnDesktop");
        }
    }
}

TEST_F(SystemTrayServiceTest, AfterDisposeTheWindowClosesNormally) {
    auto service = makeService();
    testing::runTask(service->initSystemTrayOnDesktop());
    service->dispose();
    window.show();
    // In the first test close() returned false because the service refused it; true shows that the
    // service has let go of the window.
    EXPECT_TRUE(window.close());
}

}  // namespace
}  // namespace kelvaro
