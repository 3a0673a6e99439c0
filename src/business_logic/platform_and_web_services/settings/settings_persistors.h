#pragma once
// Every settings persistor.

#include "business_logic/platform_and_web_services/settings/app_rating_persistor.h"
#include "business_logic/platform_and_web_services/settings/browser_extension_force_safe_persistor.h"
#include "business_logic/platform_and_web_services/settings/folding_state_persistor.h"
#include "business_logic/platform_and_web_services/settings/has_password_persistor.h"
#include "business_logic/platform_and_web_services/settings/lock_delay_persistor.h"
#include "business_logic/platform_and_web_services/settings/lock_with_session_persistor.h"
#include "business_logic/platform_and_web_services/settings/secure_clipboard_pref_persistor.h"
#include "business_logic/platform_and_web_services/settings/should_force_backup_updates.h"
