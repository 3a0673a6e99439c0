#pragma once
// The services the application frame starts while it lives, once each and in this order: the
// root folder's name, the tray, the browser's UI events, the periodic update check, the
// clipboard preference and the links; then the emergency-message fetch follows the window's
// visibility. A service that is not installed is skipped.

#include "foundation/observable.h"

#include <functional>

namespace kelvaro {

struct AppServices {
    // Runs at every build, so a change of language renames the root folder.
    std::function<void()> setRootFolderName;
    std::function<void()> useSystemTray;
    std::function<void()> useBrowserUIEvents;
    std::function<void()> usePeriodicAppVersionCheck;
    std::function<void()> useVaultClipboardPreference;
    std::function<void()> useAppLinks;
    std::function<void()> launchEmergencyMessagePeriodicFetch;
    std::function<void()> pauseEmergencyMessagePeriodicFetch;

    // The root folder's name in the process-wide folder tree; the other slots stay empty until
    // their services exist.
    static AppServices withDefaults();
};

class AppServicesWrapper {
public:
    explicit AppServicesWrapper(AppServices services, Observable<bool>& isAppVisibleNotifier);
    AppServicesWrapper(const AppServicesWrapper&) = delete;
    AppServicesWrapper& operator=(const AppServicesWrapper&) = delete;

    AppServices& services() { return _services; }

    // The frame's build: the first one starts every service, later ones (a new language) only
    // set the root folder's name again. Failures of a service are reported, and the next ones
    // still start.
    void build();

private:
    void _followVisibility(bool visible);

    AppServices _services;
    Observable<bool>& _isAppVisibleNotifier;
    bool _started = false;
    Subscription _visibility;
};

}  // namespace kelvaro
