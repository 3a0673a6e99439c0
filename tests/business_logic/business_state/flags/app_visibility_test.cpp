/*
 * Checks how window events drive the flag that says whether the app is visible, and the
 * hide-and-show workaround used after Windows Hello. A fake window records the calls made on it
 * and keeps the listeners it is given, so a test can send events by hand. Its tasks finish at
 * once, so results can be checked right after a call without an event loop.
 */
#include "business_logic/business_state/flags/app_visibility.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kelvaro;

namespace {

QCoro::Task<void> nothingToDo() {
    co_return;
}

class FakeWindow final : public AppWindow {
public:
    explicit FakeWindow(bool minimized = false) : minimized(minimized) {}

    QCoro::Task<void> show() override {
        calls.push_back("show");
        return nothingToDo();
    }
    QCoro::Task<void> focus() override {
        calls.push_back("focus");
        return nothingToDo();
    }
    QCoro::Task<void> hide() override {
        calls.push_back("hide");
        return nothingToDo();
    }
    QCoro::Task<bool> isMinimized() override { return _answer(minimized); }
    // Listeners are kept rather than called, so nothing is heard until a test uses send().
    void addListener(std::function<void(WindowEvent)> listener) override { listeners.push_back(std::move(listener)); }

    void send(WindowEvent event) {
        for (auto& l : listeners) l(event);
    }

    bool minimized;
    std::vector<std::string> calls;
    std::vector<std::function<void(WindowEvent)>> listeners;

private:
    static QCoro::Task<bool> _answer(bool value) { co_return value; }
};

struct Visibility {
    // Declared first because the listener and the subscription both refer to it; members are
    // destroyed in reverse order, so it outlives them.
    Observable<bool> isAppVisibleNotifier{false};
    AppVisibilityListener listener{isAppVisibleNotifier};
    std::vector<bool> heard;
    Subscription subscription = isAppVisibleNotifier.subscribe([this](bool v) { heard.push_back(v); });
};

}  // namespace

TEST(AppVisibility, AnAppStartedMinimisedEndsNotVisibleOnceTheWindowManagerAnswers) {
    Visibility v;
    v.listener.start(std::make_shared<FakeWindow>(true));
    // start() reports visible first and corrects itself once isMinimized() has answered, hence two
    // values.
    EXPECT_EQ(v.heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(v.isAppVisibleNotifier.value());
}

TEST(AppVisibility, FocusShowsMinimiseAndCloseHideOtherEventsChangeNothing) {
    Visibility v;
    auto window = std::make_shared<FakeWindow>();
    v.listener.start(window);
    EXPECT_TRUE(v.isAppVisibleNotifier.value());

    // The steps build on each other: restore leaves the flag false after minimize, and only focus
    // sets it again.
    const struct {
        WindowEvent event;
        bool visible;
    } steps[] = {
        {WindowEvent::minimize, false}, {WindowEvent::restore, false}, {WindowEvent::focus, true},
        {WindowEvent::blur, true},      {WindowEvent::close, false},   {WindowEvent::focus, true},
    };
    for (const auto& step : steps) {
        window->send(step.event);
        EXPECT_EQ(v.isAppVisibleNotifier.value(), step.visible) << int(step.event);
    }
}

TEST(AppVisibility, TheWindowsHelloFixHidesThenShowsAndNeedsAWindow) {
    auto window = std::make_shared<FakeWindow>();
    auto task = hackFixWindowsTextInputWritabilityAfterWindowsHello(window);
    EXPECT_EQ(window->calls, (std::vector<std::string>{"hide", "show"}));

    // Without a window the call must simply return; getting past it is the whole check.
    auto withoutWindow = hackFixWindowsTextInputWritabilityAfterWindowsHello(nullptr);
    SUCCEED();
}
