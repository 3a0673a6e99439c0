/*
 * Checks that a vault's biometry flag in the settings file and its password file in the protected
 * keychain agree after setup, removal and failure. The persistor's keychain calls go through the
 * platform instance installed by the fixture, so a setup runs through the keychain wrapper, over
 * the scripted channel and into a file in the temporary directory. Tests steer the outcome by
 * replacing channel answers, then look at the settings, the files and the recorded reports. The
 * order of writes matters as much as the end state: one test samples the settings file while the
 * store is still in progress.
 */
#include "business_logic/platform_and_web_services/keychain/biometry_persistor.h"

#include "business_logic/platform_and_web_services/keychain/fake_keychain_companion.h"
#include "business_logic/platform_and_web_services/local_log/local_logger.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "foundation/exceptions/exceptions.h"
#include "support/recording_error_reporter.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

namespace kelvaro::testing {
namespace {

class BiometryPersistorTest : public KeychainFixture {
protected:
    std::shared_ptr<SimpleStorage> settings =
        std::make_shared<SimpleStorage>(files, std::make_shared<LocalLogger>(files, clock));
    std::shared_ptr<RecordingErrorReporter> deviceReporter = std::make_shared<RecordingErrorReporter>();
    // Members are initialised in declaration order, so this one has to stay below the settings and
    // the reporter it is built from.
    BiometryPersistor persistor{settings, deviceReporter};

    // Three results are possible: no value when the key was never written, and true or false once
    // it was. Comparing with false therefore fails for a flag that was never stored.
    std::optional<bool> storedFlag(std::int64_t vault) {
        return runChecked(settings->getBool(SimpleStorage::buildKeyForVault(vault, QStringLiteral("USES_BIOMETRY"))));
    }
    BiometryGetResult password(std::int64_t vault) {
        return runChecked(persistor.getPasswordWithBiometry(vault, QStringLiteral("Unlock"), QStringLiteral("Cancel")));
    }
};

TEST_F(BiometryPersistorTest, SetupStoresThePasswordAndUnsetupRemovesIt) {
    EXPECT_FALSE(runChecked(persistor.hasBiometrySetup(3)));
    runChecked(persistor.setupBiometry(3, QStringLiteral("m@ster")));

    EXPECT_TRUE(runChecked(persistor.hasBiometrySetup(3)));
    EXPECT_EQ(storedFlag(3), true);
    EXPECT_THAT(names(), ::testing::IsSupersetOf({"KEYCHAIN_PROTECTED_vault3.PASSWORD.txt", "v6-settings.json"}));
    EXPECT_EQ(password(3), (BiometryGetResult{BiometryGetStatus::ok, QStringLiteral("m@ster"), {}}));
    // An absent password is an ok status with no value, so callers have to look at itemValue and
    // not just at the status.
    EXPECT_EQ(password(4), (BiometryGetResult{BiometryGetStatus::ok, {}, {}}));  // nothing stored for vault 4

    runChecked(persistor.unsetupBiometry(3));
    // Removal writes false and does not drop the key; an empty optional would fail here.
    EXPECT_EQ(storedFlag(3), false);
    EXPECT_FALSE(exists("KEYCHAIN_PROTECTED_vault3.PASSWORD.txt"));
    EXPECT_EQ(password(3).itemValue, std::nullopt);
}

TEST_F(BiometryPersistorTest, EmptyPasswordTouchesNothing) {
    EXPECT_THROW(runChecked(persistor.setupBiometry(3, QString())), BiometrySetupException);
    // The empty password is refused before the first channel call and before the settings file is
    // created, so there is nothing to undo.
    EXPECT_TRUE(companion.channel.calls().empty());
    EXPECT_FALSE(exists("v6-settings.json"));
}

TEST_F(BiometryPersistorTest, FailedStoreIsReportedAndUndone) {
    ScopedRecordingReporter reporter;
    reporter.shareWith(deviceReporter);
    // This answer replaces the fake's own handler. The wrapper cannot read the application key, so
    // the store fails before a password file is written.
    companion.channel.answer(
        QStringLiteral("getKeychainItem"),
        ChannelMap{{QStringLiteral("success"), false}, {QStringLiteral("error"), QStringLiteral("locked")}});
    try {
        runChecked(persistor.setupBiometry(3, QStringLiteral("m@ster")));
        FAIL() << "setupBiometry succeeded";
    } catch (const BiometrySetupException& e) {
        // The caller gets an exception without a message; the cause, "locked", appears in the
        // report alone.
        EXPECT_FALSE(e.message());
    }
    // A fatal assertion, because the next lines index the first report.
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].storyName, QStringLiteral("biometryPersistor.setupBiometry"));
    EXPECT_EQ(reporter->reports[0].text, QStringLiteral("BiometrySetupException locked"));
    EXPECT_THAT(reporter->reports[0].text.toStdString(), ::testing::Not(::testing::HasSubstr("m@ster")));

    // The undo runs on its own; once it has, the flag is off again.
    for (int i = 0; i < 20 && storedFlag(3) != false; ++i) QCoreApplication::processEvents();
    // The wait above gives up after 20 rounds, so an undo that does not finish fails here instead
    // of hanging the test.
    EXPECT_EQ(storedFlag(3), false);
    EXPECT_EQ(reporter->reports.size(), 1u);  // the failed deletion is ignored
}

// A quit or a failure while the password is being stored must never leave a vault that says
// "biometry" with no password behind it: the flag reaches the file only after the store.
TEST_F(BiometryPersistorTest, TheFlagIsWrittenOnlyAfterThePasswordIsStored) {
    // Reads the raw file and not the settings object, because the file is what a quit would leave
    // behind. A missing file counts as no flag.
    const auto flagOnDisk = [this] {
        return content("v6-settings.json").value_or(QByteArray()).contains(R"("VAULT_3_USES_BIOMETRY":true)");
    };
    for (const bool storeWorks : {true, false}) {
        SCOPED_TRACE(storeWorks);
        ScopedRecordingReporter reporter;
        // Starts empty so that a handler that never ran is noticed: an empty optional does not
        // equal false in the check below.
        std::optional<bool> flagDuringStore;
        // Removing biometry leaves the application key in place, so without this the second round
        // would find a key, skip the upsert and never reach the handler.
        companion.state->keychain.clear();
        // The application key is created at the first store: that is when the keychain is written.
        companion.channel.answerWith(QStringLiteral("upsertBiometricSecureItem"), [&, this](const ChannelValue& a) {
            flagDuringStore = flagOnDisk();
            const auto map = a.toMap();
            companion.state->keychain.insert(map.value(QStringLiteral("itemKey")).toString(),
                                             map.value(QStringLiteral("itemValue")).toString());
            return ChannelValue(
                ChannelMap{{QStringLiteral("status"), storeWorks ? QStringLiteral("ok") : QStringLiteral("error")}});
        });
        if (storeWorks) {
            runChecked(persistor.setupBiometry(3, QStringLiteral("m@ster")));
        } else {
            EXPECT_THROW(runChecked(persistor.setupBiometry(3, QStringLiteral("m@ster"))), BiometrySetupException);
        }
        EXPECT_EQ(flagDuringStore, false);
        EXPECT_EQ(flagOnDisk(), storeWorks);
        // Puts the flag back to false, so the next round cannot pass or fail on what this one
        // left.
        runChecked(persistor.unsetupBiometry(3));
    }
}

TEST_F(BiometryPersistorTest, UnsetupOfAVaultWithoutBiometryClearsTheFlag) {
    // Vault 7 has no password file, and deleting a missing item is reported as a failure by the
    // wrapper; the removal has to complete all the same.
    runChecked(persistor.unsetupBiometry(7));
    EXPECT_EQ(storedFlag(7), false);
}

// Only "available and enrolled" counts; production's companion answers "not_available".
TEST_F(BiometryPersistorTest, AvailabilityMapping) {
    // The match is exact and case-sensitive, and a null answer means unavailable rather than an
    // error.
    const std::vector<std::pair<ChannelValue, bool>> answers{
        {QStringLiteral("available_and_enrolled"), true},
        {QStringLiteral("available_but_not_enrolled"), false},
        {QStringLiteral("not_available"), false},
        {QStringLiteral("disabled_by_policy"), false},
        {QStringLiteral("unimplemented_prior_to_windows10"), false},
        {QStringLiteral("security_update_required"), false},
        {QStringLiteral("unsupported_android_version"), false},
        {QStringLiteral("Available_And_Enrolled"), false},
        {ChannelValue(), false},
    };
    for (const auto& [answer, available] : answers) {
        SCOPED_TRACE(answer.toString().toStdString());
        // The fake's handler reads this field at the time of the call, so changing it is enough
        // and no handler needs replacing.
        companion.state->availability = answer;
        EXPECT_EQ(runChecked(BiometryPersistor::isBiometryAvailable()), available);
    }
}

}  // namespace
}  // namespace kelvaro::testing
