/*
 * Calls a set of optional service callbacks in a fixed order, each through one wrapper that skips
 * an empty slot and reports an exception so that the next service still runs. The first build also
 * applies the current visibility and then follows its changes.
 */
#include "gui/shell/app_services_wrapper.h"

#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "foundation/error_reporting.h"
#include "gui/shell/shell_texts.h"

namespace kelvaro {

namespace {

const QString kStoryName = QStringLiteral("AppServicesWrapper");

template <typename F, typename... Args>
void runService(const F& service, Args&&... args) {
    if (!service) return;
    try {
        service(std::forward<Args>(args)...);
    } catch (...) {
        reportException(kStoryName, std::current_exception());
    }
}

}  // namespace

AppServices AppServices::withDefaults() {
    AppServices services;
    services.setRootFolderName = [] { kelvaro::setRootFolderName(shell_texts::rootFolder()); };
    return services;
}

AppServicesWrapper::AppServicesWrapper(AppServices services, Observable<bool>& isAppVisibleNotifier)
    : _services(std::move(services)), _isAppVisibleNotifier(isAppVisibleNotifier) {}

void AppServicesWrapper::build() {
    runService(_services.setRootFolderName);
    if (_started) return;
    // Set before the services run, so a build re-entered from one of them does not start them
    // again.
    _started = true;
    runService(_services.useSystemTray);
    runService(_services.useBrowserUIEvents);
    runService(_services.usePeriodicAppVersionCheck);
    runService(_services.useVaultClipboardPreference);
    runService(_services.useAppLinks);
    // The value held now is applied directly: a window already visible launches the fetch without
    // waiting for a change.
    _followVisibility(_isAppVisibleNotifier.value());
    _visibility = _isAppVisibleNotifier.subscribe([this](bool visible) { _followVisibility(visible); });
}

void AppServicesWrapper::_followVisibility(bool visible) {
    if (visible) {
        runService(_services.launchEmergencyMessagePeriodicFetch);
    } else {
        runService(_services.pauseEmergencyMessagePeriodicFetch);
    }
}

}  // namespace kelvaro
