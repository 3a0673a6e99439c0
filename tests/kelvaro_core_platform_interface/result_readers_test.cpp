// The lenient readers of the companion's answers, as tables.
#include "foundation/json_io.h"
#include "kelvaro_core_platform_interface/biometry_results.h"
#include "kelvaro_core_platform_interface/keychain_results.h"
#include "kelvaro_core_platform_interface/store_update_responses.h"

#include <gmock/gmock.h>

namespace kelvaro {
namespace {

using S = BiometryAvailabilityStatus;

// This reader never throws for the texts tried here: a missing, empty or unknown text, a different
// letter case and a single trailing space all fall back to notAvailable. A text the companion adds
// later would therefore read as no biometry until it gets its own mapping.
TEST(BiometryAvailabilityReader, MapsExactTextsAndEverythingElseToNotAvailable) {
    // The optional in each pair gives the missing answer a row of its own beside the empty text.
    const std::vector<std::pair<std::optional<QString>, S>> cases{
        {"available_and_enrolled", S::availableAndEnrolled},
        {"available_but_not_enrolled", S::availableButNotEnrolled},
        {"not_available", S::notAvailable},
        {"disabled_by_policy", S::disabledByPolicy},
        {"unimplemented_prior_to_windows10", S::unimplementedPriorToWindows10},
        {"security_update_required", S::securityUpdateRequired},
        {"unsupported_android_version", S::unsupportedAndroidVersion},
        {"Available_And_Enrolled", S::notAvailable},  // letter case matters
        {"available_and_enrolled ", S::notAvailable},
        {"", S::notAvailable},
        {std::nullopt, S::notAvailable},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(getBiometryAvailabilityStatusFromString(text), expected) << text.value_or("<none>").toStdString();
}

// The texts can't be derived from the enumerator names: "user_cancelled" becomes cancelledByUser
// and "device_not_present" becomes missingDevice. The status is also read more leniently than the
// item value, since the number 42 gives otherError here instead of an exception.
TEST(BiometryGetResultReader, ReadsEveryStatusTextAndDefaultsToOtherError) {
    using G = BiometryGetStatus;
    const std::vector<std::pair<ChannelValue, G>> cases{
        {"ok", G::ok},
        {"user_cancelled", G::cancelledByUser},
        {"auth_failed", G::failedAuth},
        {"lockout", G::lockout},
        {"security_update_required", G::securityUpdateRequired},
        {"device_busy", G::deviceBusy},
        {"device_not_present", G::missingDevice},
        {"not_enrolled", G::notEnrolled},
        {"disabled_by_policy", G::disabledByPolicy},
        {"OK", G::otherError},
        {"something_new", G::otherError},
        {ChannelValue(), G::otherError},
        {42, G::otherError},
    };
    for (const auto& [status, expected] : cases) {
        // The "status" key is present in every row, even when its value is a default-constructed
        // ChannelValue, so the loop covers an empty status and not an absent one.
        const auto r = BiometryGetResult::fromMap(ChannelMap{{"status", status}});
        EXPECT_EQ(r.status, expected) << status.toString().toStdString();
        // Keys left out of the map must stay nullopt, not turn into empty strings, so that a
        // caller can tell no item from an empty one.
        EXPECT_EQ(r.itemValue, std::nullopt);
        EXPECT_EQ(r.error, std::nullopt);
    }
}

TEST(BiometryGetResultReader, NoMapIsOtherErrorWithNothingAndValuesAreRead) {
    // The extra parentheses around the expected value keep the commas inside its braces from
    // splitting the macro's arguments.
    EXPECT_EQ(BiometryGetResult::fromMap(ChannelValue()), (BiometryGetResult{BiometryGetStatus::otherError, {}, {}}));
    // The item value comes out as the same text that went in, without any conversion, and an error
    // text beside "ok" does not change the status.
    EXPECT_EQ(BiometryGetResult::fromMap(ChannelMap{{"status", "ok"}, {"itemValue", "c2VjcmV0"}, {"error", "e"}}),
              (BiometryGetResult{BiometryGetStatus::ok, QString("c2VjcmV0"), QString("e")}));
    // An empty value under a present key counts as missing, not as mistyped.
    EXPECT_EQ(BiometryGetResult::fromMap(ChannelMap{{"status", "ok"}, {"itemValue", ChannelValue()}}).itemValue,
              std::nullopt);
}

TEST(CompanionReaders, MistypedValuesFailWithTheKeyNamedButNotTheValue) {
    // EXPECT_THROW would check only the type; catching by hand lets the test inspect the key and
    // the message.
    try {
        BiometryGetResult::fromMap(ChannelMap{{"status", "ok"}, {"itemValue", 1234567}});
        // Without this line a reader that accepted the number would pass. FAIL also returns from
        // the test, so the checks below would not run.
        FAIL() << "a number is not an item value";
    } catch (const JsonFormatError& e) {
        EXPECT_EQ(e.key(), "itemValue");
        // A real item value can be a secret, and an exception's message may be printed or logged.
        EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("1234567")));
    }
    // The text "true" is not coerced to a bool.
    EXPECT_THROW(KeychainGetResult::fromMap(ChannelMap{{"success", "true"}}), JsonFormatError);
    EXPECT_THROW(KeychainGetResult::fromMap(QStringLiteral("not a map")), JsonFormatError);
    // An empty list is refused, although an empty map is accepted and gives
    // StoreUpdateUnknownStatus.
    EXPECT_THROW(storeUpdateResponseFromMap(ChannelList{}), JsonFormatError);
}

// An absent flag or status must read as failure, so that an incomplete answer is never taken for
// success.
TEST(KeychainResultReaders, DefaultsOfMissingKeys) {
    EXPECT_EQ(KeychainGetResult::fromMap(ChannelMap{}), (KeychainGetResult{false, {}, {}}));
    EXPECT_EQ(KeychainGetResult::fromMap(ChannelValue()), (KeychainGetResult{false, {}, {}}));
    // Success without an item is a valid result, so a true flag alone does not promise a value.
    EXPECT_EQ(KeychainGetResult::fromMap(ChannelMap{{"success", true}}), (KeychainGetResult{true, {}, {}}));
    EXPECT_EQ(KeychainGetResult::fromMap(ChannelMap{{"success", false}, {"error", "locked"}}),
              (KeychainGetResult{false, {}, QString("locked")}));

    using U = KeychainUpsertStatus;
    EXPECT_EQ(KeychainUpsertResult::fromMap(ChannelMap{{"status", "ok"}}).status, U::ok);
    // Upsert statuses are matched by exact letter case, and an unmatched text becomes an error
    // without an exception.
    EXPECT_EQ(KeychainUpsertResult::fromMap(ChannelMap{{"status", "OK"}}).status, U::error);
    EXPECT_EQ(KeychainUpsertResult::fromMap(ChannelMap{}).status, U::error);
    EXPECT_EQ(KeychainUpsertResult::fromMap(ChannelValue()), (KeychainUpsertResult{U::error, {}}));
    EXPECT_EQ(KeychainUpsertResult::fromMap(ChannelMap{{"status", "error"}, {"error", "denied"}}).error,
              QString("denied"));
}

TEST(CompanionResults, TextFormsShowStatusAndErrorButNeverTheItem) {
    // The whole text is compared, including the space before the closing brace and the word null
    // for an absent error.
    EXPECT_EQ(KeychainUpsertResult({KeychainUpsertStatus::ok, {}}).toString(),
              "{status: KeychainUpsertStatus.ok, error: null }");
    EXPECT_EQ(BiometryUpsertResult({BiometryUpsertStatus::error, QString("boom")}).toString(),
              "{status: BiometryUpsertStatus.error, error: boom }");
    EXPECT_EQ(KeychainDeleteResult({false, QString("missing")}).toString(), "{success: false, error: missing }");
    const QString secret = "hunter2-master-password";
    // The results holding an item carry no error, so the secret could reach the text only through
    // the item field.
    EXPECT_FALSE(KeychainGetResult({true, secret, {}}).toString().contains(secret));
    EXPECT_FALSE(BiometryGetResult({BiometryGetStatus::ok, secret, {}}).toString().contains(secret));
    EXPECT_EQ(BiometryGetResult({BiometryGetStatus::cancelledByUser, {}, {}}).toString(),
              "{status: BiometryGetStatus.cancelledByUser, error: null }");
}

TEST(StoreUpdateResponseReader, StatusTable) {
    // Equality covers the message as well as the kind of response, so the two FAILED rows also pin
    // the text passed through and the one used when "errorMessage" is absent.
    const std::vector<std::pair<ChannelValue, StoreUpdateResponse>> cases{
        {ChannelValue(), StoreUpdateUnknownStatus{}},
        {ChannelMap{{"status", "COMPLETED"}}, StoreUpdateCompleted{}},
        {ChannelMap{{"status", "CANCELED"}}, StoreUpdateCanceled{}},
        {ChannelMap{{"status", "ERROR_LOW_BATTERY"}}, StoreUpdateErrorLowBattery{}},
        {ChannelMap{{"status", "ERROR_WIFI_RECOMMENDED"}}, StoreUpdateErrorWifiRecommended{}},
        {ChannelMap{{"status", "ERROR_WIFI_REQUIRED"}}, StoreUpdateErrorWifiRequired{}},
        {ChannelMap{{"status", "OTHER_ERROR"}}, StoreUpdateOtherError{}},
        {ChannelMap{{"status", "UNKNOWN_STATUS"}}, StoreUpdateUnknownStatus{}},
        {ChannelMap{{"status", "NO_UPDATE_AVAILABLE"}}, StoreUpdateNoUpdateAvailable{}},
        {ChannelMap{{"status", "FAILED"}, {"errorMessage", "disk full"}}, StoreUpdateFailed{"disk full"}},
        {ChannelMap{{"status", "FAILED"}}, StoreUpdateFailed{"error message not provided"}},
        {ChannelMap{{"status", "completed"}}, StoreUpdateUnknownStatus{}},
        {ChannelMap{{"status", "SOMETHING_ELSE"}}, StoreUpdateUnknownStatus{}},
        {ChannelMap{}, StoreUpdateUnknownStatus{}},
    };
    for (const auto& [answer, expected] : cases)
        EXPECT_EQ(storeUpdateResponseFromMap(answer), expected) << toString(expected).toStdString();
}

// An absent answer and an empty map differ here: the first is a success without updates, the
// second an error with the default message. Merging the two paths would break one of these rows.
TEST(HasUpdatesAvailableOnStoreReader, SuccessAndErrorWithTheirDefaults) {
    using R = HasUpdatesAvailableOnStoreResponse;
    const std::vector<std::pair<ChannelValue, R>> cases{
        {ChannelValue(), HasUpdateAvailableOnStoreSuccessResponse{false}},
        {ChannelMap{{"status", "SUCCESS"}}, HasUpdateAvailableOnStoreSuccessResponse{false}},
        {ChannelMap{{"status", "SUCCESS"}, {"hasUpdatesAvailable", true}},
         HasUpdateAvailableOnStoreSuccessResponse{true}},
        {ChannelMap{{"status", "ERROR"}}, HasUpdateAvailableOnStoreErrorResponse{"error message not provided"}},
        {ChannelMap{{"status", "ERROR"}, {"errorMessage", "offline"}},
         HasUpdateAvailableOnStoreErrorResponse{"offline"}},
        {ChannelMap{}, HasUpdateAvailableOnStoreErrorResponse{"error message not provided"}},
    };
    // The index identifies a failing row, counted from zero: case 0 is the absent answer and case
    // 5 the empty map.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(hasUpdatesAvailableOnStoreResponseFromMap(cases[i].first), cases[i].second) << "case " << i;
}

}  // namespace
}  // namespace kelvaro
