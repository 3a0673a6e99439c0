#pragma once
// Whether the browser extensions must be set up in safe mode: the administrator's rule and the
// user's own choice.

#include "business_logic/external_models/browser_extension/browser_setup_preferences.h"

#include <qcoro/qcorotask.h>

#include <QString>

namespace kelvaro {

// Operations of the pro server client (KelvaroProApi).
class BrowserSetupPreferencesApi {
public:
    QCoro::Task<BrowserSetupPreferences> getBrowserSetupPreference();
    QCoro::Task<void> setBrowserSetupPreference(bool forceUseSafeBrowserSetup);

protected:
    BrowserSetupPreferencesApi() = default;
    ~BrowserSetupPreferencesApi() = default;
};

}  // namespace kelvaro
