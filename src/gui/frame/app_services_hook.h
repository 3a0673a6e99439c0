#pragma once
// The hook for the application's services (tray, browser events, update check, clipboard
// preference, links, emergency messages): the frame owns one and starts it once, after its
// first show. The services themselves are built elsewhere.

namespace kelvaro {

class App;

class AppServicesHook {
public:
    virtual ~AppServicesHook() = default;
    // Called once, on the UI thread, after the window's first frame.
    virtual void start(App& app) = 0;
};

}  // namespace kelvaro
