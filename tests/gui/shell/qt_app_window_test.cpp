/*
 * Checks QtAppWindow around a real QWidget: its tasks must act on the widget, and what happens to
 * the widget must reach the listener, which collects the events in a list.
 */
#include "gui/shell/qt_app_window.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kelvaro {
namespace {

// The window's events drive the visibility flag: each move of the window must be heard.
TEST(QtAppWindow, TellsItsListenersWhatHappensToTheWindow) {
    QWidget widget;
    auto window = std::make_shared<QtAppWindow>(&widget);
    std::vector<WindowEvent> events;
    window->addListener([&events](WindowEvent event) { events.push_back(event); });

    testing::runTask(window->show());
    EXPECT_TRUE(widget.isVisible());
    EXPECT_FALSE(events.empty());
    EXPECT_EQ(events.back(), WindowEvent::focus);

    widget.showMinimized();
    EXPECT_TRUE(testing::runTask(window->isMinimized()));
    // Searched for in the whole list, since minimising may bring other events before or after it.
    EXPECT_NE(std::find(events.begin(), events.end(), WindowEvent::minimize), events.end());

    events.clear();
    testing::runTask(window->show());  // brings a minimised window back
    EXPECT_FALSE(testing::runTask(window->isMinimized()));
    EXPECT_NE(std::find(events.begin(), events.end(), WindowEvent::restore), events.end());

    // Emptied so that front() is the first event that close() causes.
    events.clear();
    widget.close();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), WindowEvent::close);
}

TEST(QtAppWindow, OutlivesItsWindowSafely) {
    auto widget = std::make_unique<QWidget>();
    auto window = std::make_shared<QtAppWindow>(widget.get());
    // The widget goes first while the wrapper lives on: show() and hide() must then do nothing
    // harmful, and isMinimized() must answer false.
    widget.reset();
    testing::runTask(window->show());
    testing::runTask(window->hide());
    EXPECT_FALSE(testing::runTask(window->isMinimized()));
}

}  // namespace
}  // namespace kelvaro
