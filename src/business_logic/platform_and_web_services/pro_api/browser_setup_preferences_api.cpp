/*
 * Reads and writes the browser setup preference through the KelvaroProApi that this object is a
 * base of. Reading identifies the device without a session and is sent once; writing carries the
 * device session, so a 401 leads to a renewal and one repeat. Any answer that is not a success
 * ends in throwUnexpected.
 */
#include "business_logic/platform_and_web_services/pro_api/browser_setup_preferences_api.h"

#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/platform_and_web_services/pro_api/pro_api_answers.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

namespace kelvaro {

using namespace pro_api;

QCoro::Task<BrowserSetupPreferences> BrowserSetupPreferencesApi::getBrowserSetupPreference() {
    // The frame's own reference keeps the client alive across the co_await, even if the caller
    // lets go of its pointer.
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._deviceBody();
    // Added by hand because _deviceBody, unlike _identityBody, leaves the version out.
    body["appVersion"] = json::stringValue(api._appVersion());
    const auto response = co_await api._post(QStringLiteral("get-browser-setup-preference"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
    co_return BrowserSetupPreferences::fromJson(parseObject(response));
}

QCoro::Task<void> BrowserSetupPreferencesApi::setBrowserSetupPreference(bool forceUseSafeBrowserSetup) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    body["forceUseSafeBrowserSetup"] = forceUseSafeBrowserSetup;
    const auto response = co_await api._postWithReauth(QStringLiteral("set-browser-setup-preference"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
}

}  // namespace kelvaro
