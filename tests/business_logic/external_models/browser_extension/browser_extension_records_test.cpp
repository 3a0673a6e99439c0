/*
 * Checks how two browser extension records are read from JSON: the cache of port and authorized
 * sessions, and the flags for the safe browser setup. The cache is also written and read back, and
 * its text form must not show a secret key. Between them the tests draw the line between what is
 * tolerated, such as an unknown browser name or an absent flag, and what throws JsonFormatError.
 */
#include "business_logic/external_models/browser_extension/browser_extension_quick_mode_cache.h"
#include "business_logic/external_models/browser_extension/browser_setup_preferences.h"
#include "foundation/json_io.h"

#include <gtest/gtest.h>

using namespace kelvaro;

namespace {

// For texts whose outermost value is an object, the form that both fromJson() functions take.
boost::json::object parse(std::string_view text) {
    return json::asObject(json::parse(text));
}

TEST(BrowserExtensionQuickModeCache, WritesAndReadsBackItsSessions) {
    const BrowserExtensionQuickModeCache cache{
        .port = 52817,
        .authorizedSessions = {{.sessionId = "s1", .secretKeyBase64 = "c2VjcmV0", .browser = BrowserApp::firefox},
                               {.sessionId = "s2", .secretKeyBase64 = "a2V5", .browser = BrowserApp::unknown}}};
    const std::string written = json::write(cache.toJson());
    // The whole text is compared, so the order of the keys and the lack of spaces are fixed too.
    // The unknown browser is written by name and not left out.
    EXPECT_EQ(
        written,
        R"({"port":52817,"authorizedSessions":[{"sessionId":"s1","secretKeyBase64":"c2VjcmV0","browser":"firefox"},)"
        R"({"sessionId":"s2","secretKeyBase64":"a2V5","browser":"unknown"}]})");
    EXPECT_EQ(BrowserExtensionQuickModeCache::fromJson(parse(written)), cache);
    EXPECT_FALSE(cache.toString().contains("c2VjcmV0"));
}

TEST(BrowserExtensionQuickModeCache, ABrowserOfNoKnownKindReadsAsUnknown) {
    const auto cache = BrowserExtensionQuickModeCache::fromJson(
        parse(R"({"port":50000,"authorizedSessions":[{"sessionId":"s","secretKeyBase64":"k","browser":"netscape"},)"
              R"({"sessionId":"t","secretKeyBase64":"k","browser":"edge"}]})"));
    // Both sessions are kept: a name that isn't known costs neither its own session nor the one
    // after it.
    ASSERT_EQ(cache.authorizedSessions.size(), 2u);
    EXPECT_EQ(cache.authorizedSessions[0].browser, BrowserApp::unknown);
    EXPECT_EQ(cache.authorizedSessions[1].browser, BrowserApp::edge);
}

TEST(BrowserExtensionQuickModeCache, RefusesAWrongShape) {
    // A number of the wrong kind is refused even when its value would do, as 50000.0 is for the
    // port. A browser given as 3 fails too, unlike an unknown name, because it isn't a string.
    for (const char* text : {
             R"({"port":50000.0,"authorizedSessions":[]})",
             R"({"port":"50000","authorizedSessions":[]})",
             R"({"authorizedSessions":[]})",
             R"({"port":50000})",
             R"({"port":50000,"authorizedSessions":{}})",
             R"({"port":50000,"authorizedSessions":["s"]})",
             R"({"port":50000,"authorizedSessions":[{"sessionId":"s","browser":"edge"}]})",
             R"({"port":50000,"authorizedSessions":[{"sessionId":"s","secretKeyBase64":"k","browser":3}]})",
         })
        EXPECT_THROW(BrowserExtensionQuickModeCache::fromJson(parse(text)), JsonFormatError) << text;
}

TEST(BrowserSetupPreferences, ReadsEachFlagAsFalseWhenAbsent) {
    struct Case {
        const char* text;
        bool admin;
        bool user;
    };
    // A null flag counts as absent and reads as false. The last case sets the other flag to true,
    // which shows that the two are read independently.
    for (const Case& c : {Case{"{}", false, false}, Case{R"({"userUseSafeBrowserSetup":true})", false, true},
                          Case{R"({"adminForceSafeBrowserSetup":true,"userUseSafeBrowserSetup":null})", true, false}}) {
        const auto preferences = BrowserSetupPreferences::fromJson(parse(c.text));
        EXPECT_EQ(preferences.adminForceSafeBrowserSetup, c.admin) << c.text;
        EXPECT_EQ(preferences.userUseSafeBrowserSetup, c.user) << c.text;
    }
    EXPECT_EQ(BrowserSetupPreferences::unknown(), BrowserSetupPreferences::fromJson(parse("{}")));
    // Nothing is converted to a boolean: the string "true" and the number 1 are errors, not true.
    EXPECT_THROW(BrowserSetupPreferences::fromJson(parse(R"({"userUseSafeBrowserSetup":"true"})")), JsonFormatError);
    EXPECT_THROW(BrowserSetupPreferences::fromJson(parse(R"({"adminForceSafeBrowserSetup":1})")), JsonFormatError);
}

}  // namespace
