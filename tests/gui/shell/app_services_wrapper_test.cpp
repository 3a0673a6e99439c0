/*
 * Checks that AppServicesWrapper::build() starts the app's services in a fixed order, and that the
 * emergency fetch follows the visibility flag. The fixture replaces each service with a lambda
 * that appends a tag to one shared list, so the order and the number of starts can both be read
 * from it. The last test takes the default services instead and reads the root folder's name back.
 */
#include "gui/shell/app_services_wrapper.h"

#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "gui/gui_test_support.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelvaro {
namespace {

using testing::ScopedRecordingReporter;

class AppServicesWrapperTest : public ::testing::Test {
protected:
    AppServicesWrapperTest() {
        services.setRootFolderName = [this] { calls.append("rootFolder"); };
        services.useSystemTray = [this] { calls.append("tray"); };
        services.useBrowserUIEvents = [this] { calls.append("browserUIEvents"); };
        services.usePeriodicAppVersionCheck = [this] { calls.append("updateCheck"); };
        services.useVaultClipboardPreference = [this] { calls.append("clipboardPreference"); };
        services.useAppLinks = [this] { calls.append("appLinks"); };
        services.launchEmergencyMessagePeriodicFetch = [this] { calls.append("emergency:launch"); };
        services.pauseEmergencyMessagePeriodicFetch = [this] { calls.append("emergency:pause"); };
    }

    ScopedRecordingReporter reporter;
    // True from the start, so a build launches the emergency fetch unless the test changes the
    // flag first.
    Observable<bool> visible{true};
    AppServices services;
    QStringList calls;
};

TEST_F(AppServicesWrapperTest, StartsEachServiceOnceInOrderAndRenamesTheRootFolderAtEveryBuild) {
    AppServicesWrapper wrapper(services, visible);
    wrapper.build();
    EXPECT_EQ(calls, QStringList({"rootFolder", "tray", "browserUIEvents", "updateCheck", "clipboardPreference",
                                  "appLinks", "emergency:launch"}));
    calls.clear();
    wrapper.build();
    EXPECT_EQ(calls, QStringList({"rootFolder"}));
}

TEST_F(AppServicesWrapperTest, TheEmergencyFetchFollowsTheWindowsVisibility) {
    visible.setValue(false);
    AppServicesWrapper wrapper(services, visible);
    wrapper.build();
    EXPECT_EQ(calls.last(), "emergency:pause");
    // From here on no build() runs: each tag comes from a change of the flag alone.
    calls.clear();
    visible.setValue(true);
    visible.setValue(false);
    visible.setValue(true);
    EXPECT_EQ(calls, QStringList({"emergency:launch", "emergency:pause", "emergency:launch"}));
}

TEST_F(AppServicesWrapperTest, AFailingServiceIsReportedAndTheNextOnesStillStart) {
    // The throwing check leaves no tag and accounts for the single report expected below; the
    // empty function is passed over without one.
    services.usePeriodicAppVersionCheck = [] { throw std::runtime_error("no check"); };
    services.useBrowserUIEvents = nullptr;  // not installed yet
    AppServicesWrapper wrapper(services, visible);
    wrapper.build();
    EXPECT_EQ(calls, QStringList({"rootFolder", "tray", "clipboardPreference", "appLinks", "emergency:launch"}));
    ASSERT_EQ(reporter->reports.size(), 1u);
}

TEST(AppServicesDefaults, NameTheRootFolderInTheInterfaceLanguage) {
    Observable<bool> visible{true};
    AppServicesWrapper wrapper(AppServices::withDefaults(), visible);
    for (const auto& [language, name] :
         {std::pair{Language::fr, "Dossier racine"}, std::pair{Language::en, "Root folder"}}) {
        testing::LanguageGuard guard(language);
        // The same wrapper serves both languages, so the second pass finds the right name only if
        // a later build() sets it again.
        setRootFolderName(QStringLiteral("stale"));
        wrapper.build();
        EXPECT_EQ(rootFolderName(), name);
    }
}

}  // namespace
}  // namespace kelvaro
