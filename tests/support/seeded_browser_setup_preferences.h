#pragma once
// Browser set-up preferences whose entries a test sets as a vault's server or start-up would.

#include "business_logic/stories/browser_extension/browser_setup_preference_stories.h"

namespace kelvaro::testing {

class SeededBrowserSetupPreferences : public BrowserSetupPreferenceStories {
public:
    using BrowserSetupPreferenceStories::BrowserSetupPreferenceStories;

    void seed(std::int64_t vaultIndex, BrowserSetupPreferences preferences) {
        _setBrowserSetupPreferencesForVault(vaultIndex, preferences);
    }
};

}  // namespace kelvaro::testing
