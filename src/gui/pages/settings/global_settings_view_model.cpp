/*
 * Derives from the ports which optional entries are offered and whether captures count as
 * prevented, and forwards the user's choices to those ports. Choosing a capture setting does not
 * write the state: the observable reports the new value, refresh rebuilds the state, and changed
 * is emitted only when it differs.
 */
#include "gui/pages/settings/global_settings_view_model.h"

#include "foundation/async.h"
#include "gui/l10n/retranslate.h"

namespace kelvaro {

GlobalSettingsViewModel::GlobalSettingsViewModel(GlobalSettingsPorts ports, QObject* parent)
    : QObject(parent), _ports(std::move(ports)) {
    if (_ports.preventScreenCapture) _capture = _ports.preventScreenCapture->subscribe([this] { refresh(); });
    refresh();
}

void GlobalSettingsViewModel::refresh() {
    GlobalSettingsState next;
    next.showRating = _ports.canRateApp && bool(_ports.openStore);
    next.showScreenCapture = _ports.preventScreenCapture && _ports.setPreventScreenCapture;
    // Without an observable the value reads as prevented, the same as the default of the state.
    next.preventScreenCapture = !_ports.preventScreenCapture || _ports.preventScreenCapture->value();
    next.showUpdates = !_ports.isStoreApp && bool(_ports.doUpdate);
    if (next == _state) return;
    _state = next;
    emit changed();
}

void GlobalSettingsViewModel::rate() {
    if (_ports.openStore) detach(_ports.openStore(), QStringLiteral("AppRating.storyOpenStore"));
}

QCoro::Task<void> GlobalSettingsViewModel::setPreventScreenCapture(bool prevent) {
    if (!_ports.setPreventScreenCapture) co_return;
    // The rest of the coroutine uses this copy in its own frame, so nothing after the duration
    // dialog reads a member of the view-model.
    GlobalSettingsPorts ports = _ports;
    // Wraps a text in a callback without arguments. The text is fetched when the toast is shown,
    // so it follows the language of that moment.
    auto toastOf = [ports](TextFn text) {
        return [ports, text] {
            if (ports.infoToast) ports.infoToast(text());
        };
    };
    std::optional<std::chrono::seconds> duration;
    // Preventing goes on with an empty duration. Allowing needs an answer first: 60 seconds leads
    // to a call with false and 60 s, while a missing or cancelled dialog ends here and leaves the
    // protection unchanged.
    if (!prevent) {
        if (!ports.askAllowDuration) co_return;
        duration = co_await ports.askAllowDuration();
        if (!duration) co_return;
    }
    co_await ports.setPreventScreenCapture(prevent, duration,
                                           toastOf([] { return qtTrId("settings_screen_capture_allowed"); }),
                                           toastOf([] { return qtTrId("settings_screen_capture_prevented"); }));
}

void GlobalSettingsViewModel::contactSupport() {
    if (_ports.showSupportInfoDialog) _ports.showSupportInfoDialog();
}

void GlobalSettingsViewModel::releaseNotes() {
    if (_ports.openReleaseNotes) _ports.openReleaseNotes();
}

void GlobalSettingsViewModel::searchForUpdates() {
    if (_ports.doUpdate) detach(_ports.doUpdate(), QStringLiteral("AppUpdateStories.doUpdate"));
}

void GlobalSettingsViewModel::privacyPolicy() {
    if (_ports.openPrivacyPolicy) _ports.openPrivacyPolicy();
}

void GlobalSettingsViewModel::termsOfService() {
    if (_ports.openTermsOfService) _ports.openTermsOfService();
}

}  // namespace kelvaro
