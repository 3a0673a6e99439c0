/*
 * Checks ShellFrame around a real window with a fake tray icon. The window's events set the
 * visibility flag, the flag drives the emergency fetch, and a received link goes to its handler
 * and brings the window back. Work meant for after the first frame is queued in the fixture, so a
 * test calls build() and then flushFirstFrame() before it expects links to be handled.
 */
#include "gui/shell/shell_frame.h"

#include "gui/shell/fake_tray_icon.h"
#include "gui/shell/qt_app_window.h"
#include "support/recording_error_reporter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::FakeTrayIcon;
using testing::ScopedRecordingReporter;
using testing::TrayRecord;

// The frame's services around a real window: the tray, the visibility flag and the links.
class ShellFrameTest : public ::testing::Test {
protected:
    ShellFrameTest() {
        // Other events, such as restore, leave the flag as it is.
        appWindow->addListener([this](WindowEvent event) {
            if (event == WindowEvent::focus) visible.setValue(true);
            if (event == WindowEvent::close || event == WindowEvent::minimize) visible.setValue(false);
        });
        ShellFrame::Options options;
        options.window = &window;
        options.links = links;
        options.webAppHost = QStringLiteral("app.kelvaro.com");
        // Hands out the one wrapper that has the listener above, so what the frame does to the
        // window is heard there.
        options.appWindow = [w = appWindow] { return std::shared_ptr<WindowControl>(w); };
        options.tray.createTrayIcon = [this] { return std::make_unique<FakeTrayIcon>(&tray); };
        options.tray.quitApplication = [] {};
        options.isAppVisibleNotifier = &visible;
        options.afterFirstFrame = [this](std::function<void()> work) { afterFirstFrame.push_back(std::move(work)); };
        frame = std::make_unique<ShellFrame>(std::move(options));
        // These live in the frame's own services, so they can be set only once the frame exists,
        // and they must be in place before a test calls build().
        frame->services().services().launchEmergencyMessagePeriodicFetch = [this] { fetches.append("launch"); };
        frame->services().services().pauseEmergencyMessagePeriodicFetch = [this] { fetches.append("pause"); };
        frame->appLinks().handlers.devicePairing = [this](QUrl link) { return record(this, std::move(link)); };
    }

    // Static, with the fixture as a parameter, because a coroutine keeps copies of its parameters.
    // A lambda that was itself a coroutine would lose its captures if the lambda went away before
    // the task ended.
    static QCoro::Task<void> record(ShellFrameTest* self, QUrl link) {
        self->handled.append(link);
        co_return;
    }

    void flushFirstFrame() {
        // The member is emptied before the loop, so work that queues more work does not grow the
        // vector being walked; the new work waits for the next flush.
        for (auto& work : std::exchange(afterFirstFrame, {})) work();
        QCoreApplication::processEvents();
    }

    ScopedRecordingReporter reporter;
    QWidget window;
    std::shared_ptr<QtAppWindow> appWindow = std::make_shared<QtAppWindow>(&window);
    std::shared_ptr<DesktopAppLinksService> links = std::make_shared<DesktopAppLinksService>(std::nullopt);
    Observable<bool> visible{true};
    TrayRecord tray;
    std::vector<std::function<void()>> afterFirstFrame;
    // Declared after the window, the flag and the tray record it was given pointers to, so it is
    // destroyed before them.
    std::unique_ptr<ShellFrame> frame;
    QList<QUrl> handled;
    QStringList fetches;
};

TEST_F(ShellFrameTest, ALinkReceivedWhileHiddenInTheTrayIsHandledAndShowsTheWindow) {
    window.show();
    frame->build();
    flushFirstFrame();
    ASSERT_TRUE(tray.shown);

    window.close();  // to the tray
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(visible.value());

    links->receive(QUrl("kelvaro://device-protocol?code=123"));
    QCoreApplication::processEvents();
    ASSERT_EQ(handled.size(), 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(visible.value());
    // The build launches the fetch, the close pauses it, and the link launches it again by
    // bringing the window back.
    EXPECT_EQ(fetches, QStringList({"launch", "pause", "launch"}));
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(ShellFrameTest, LinksWaitForTheFirstFrameSoEveryHandlerIsInstalledFirst) {
    // Arrives before build(), so it has to be kept: build() alone only queues the work, and the
    // link is handled once at the flush.
    links->receive(QUrl("kelvaro://device-protocol?code=early"));
    frame->build();
    EXPECT_TRUE(handled.isEmpty());
    flushFirstFrame();
    EXPECT_EQ(handled.size(), 1);
}

}  // namespace
}  // namespace kelvaro
