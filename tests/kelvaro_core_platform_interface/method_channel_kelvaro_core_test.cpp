// The channel implementation against a scripted native side.
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"
#include "foundation/base64.h"
#include "foundation/json_io.h"
#include "kelvaro_core_platform_interface/companion_errors.h"
#include "kelvaro_core_platform_interface/kelvaro_platform.h"
#include "support/fake_channel.h"
#include "support/run_task.h"

#include <gmock/gmock.h>

namespace kelvaro {
namespace {

using testing::FakeChannel;
constexpr auto runTask = [](auto&& task) { return testing::runTaskRethrowing(std::move(task)); };

class MethodChannelKelvaroCoreTest : public ::testing::Test {
protected:
    MethodChannelKelvaroCoreTest() { core = MethodChannelKelvaroCore::registerWith(native.messenger()); }
    ~MethodChannelKelvaroCoreTest() override { KelvaroCorePlatform::setInstance(nullptr); }

    FakeChannel native;
    std::shared_ptr<MethodChannelKelvaroCore> core;
    const QByteArray key = QByteArray(64, '\x07');
};

TEST_F(MethodChannelKelvaroCoreTest, SendsEachMethodWithItsArgumentMap) {
    native.answer("getDeviceType", "PC");
    native.answer("copySensitiveDataToClipboard", true);
    native.answer("getBiometryAvailability", "available_and_enrolled");
    native.answer("getKeychainItem", ChannelMap{{"success", true}, {"itemValue", "QUJD"}});
    native.answer("upsertBiometricSecureItem", ChannelMap{{"status", "ok"}});
    native.answer("getBiometricSecureItem", ChannelMap{{"status", "user_cancelled"}});
    native.answer("encryptToStringWithKey", ChannelMap{{"encryptedMessage", "cipher"}});
    native.answer("decryptStringWithKey", ChannelMap{{"value", "plain"}, {"authenticationSuccess", true}});

    EXPECT_EQ(runTask(KelvaroPlatform::getDeviceType()), QString("PC"));
    runTask(KelvaroPlatform::copySensitiveDataToClipboard("s3cret", 45));
    EXPECT_EQ(runTask(KelvaroPlatform::getBiometryAvailability()), BiometryAvailabilityStatus::availableAndEnrolled);
    EXPECT_EQ(runTask(core->getKeychainItem("APP_KEY")), (KeychainGetResult{true, QString("QUJD"), {}}));
    EXPECT_EQ(runTask(core->upsertKeychainItem("APP_KEY", "QUJD")).status, KeychainUpsertStatus::ok);
    EXPECT_EQ(runTask(core->getBiometricKeychainItem("APP_KEY", "Unlock?", "Cancel")).status,
              BiometryGetStatus::cancelledByUser);
    EXPECT_EQ(runTask(KelvaroPlatform::encryptToStringWithKey("plain", key)), QString("cipher"));
    EXPECT_EQ(runTask(KelvaroPlatform::decryptStringWithKey("cipher", key)), DecryptionResult::success("plain"));

    const QString keyBase64 = base64Encode(key);
    EXPECT_TRUE(native.callsOf("getDeviceType").front().arguments.isNull());
    EXPECT_EQ(native.onlyArgumentsOf("copySensitiveDataToClipboard"),
              (ChannelMap{{"textToCopy", "s3cret"}, {"secondsToLive", 45}}));
    EXPECT_EQ(native.onlyArgumentsOf("getKeychainItem"), (ChannelMap{{"itemKey", "APP_KEY"}}));
    EXPECT_EQ(native.onlyArgumentsOf("upsertBiometricSecureItem"),
              (ChannelMap{{"itemKey", "APP_KEY"}, {"itemValue", "QUJD"}}));
    EXPECT_EQ(
        native.onlyArgumentsOf("getBiometricSecureItem"),
        (ChannelMap{{"biometricPrompt", "Unlock?"}, {"biometricPromptCancel", "Cancel"}, {"itemKey", "APP_KEY"}}));
    EXPECT_EQ(native.onlyArgumentsOf("encryptToStringWithKey"),
              (ChannelMap{{"message", "plain"}, {"key512Base64", keyBase64}}));
    EXPECT_EQ(native.onlyArgumentsOf("decryptStringWithKey"),
              (ChannelMap{{"encryptedMessage", "cipher"}, {"key512Base64", keyBase64}}));
}

TEST_F(MethodChannelKelvaroCoreTest, ProxiedRequestTravelsAsItsMapAndComesBackAsTheAnswer) {
    NativeRequest request;
    request.host = "api.example.org";
    request.scheme = "https";
    request.path = "/v1/get?x=1";
    request.port = 443;
    request.method = "POST";
    request.data = "{}";
    request.acceptHeader = "application/json";
    request.headers.insert("Content-Type", "application/json; Charset=UTF-8");
    native.answer("makeProxiedNativeRequest", ChannelMap{{"success", true}, {"responseStatusCode", 200}});

    const auto answer = runTask(KelvaroPlatform::sendNativeRequest(request));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value("responseStatusCode").toInt(), 200);
    const auto sent = native.onlyArgumentsOf("makeProxiedNativeRequest");
    EXPECT_EQ(sent.keys().size(), 11);
    EXPECT_TRUE(sent.value("dataBytes").isNull());
    EXPECT_EQ(sent.value("timeoutSeconds").toInt(), 30);
    EXPECT_EQ(NativeRequest::fromArguments(sent), request);
}

TEST_F(MethodChannelKelvaroCoreTest, KeyOperationsFailOnNoAnswerAnErrorTextOrAMissingField) {
    native.answer("encryptToStringWithKey", ChannelValue());
    EXPECT_THROW(runTask(KelvaroPlatform::encryptToStringWithKey("m", key)), CompanionError);

    native.answer("encryptToStringWithKey", ChannelMap{{"error", "bad key length"}});
    try {
        runTask(KelvaroPlatform::encryptToStringWithKey("m", key));
        FAIL() << "an error answer must fail";
    } catch (const CompanionError& e) {
        EXPECT_EQ(e.error, "bad key length");
    }

    native.answer("decryptStringWithKey", ChannelMap{{"value", "x"}});
    EXPECT_THROW(runTask(KelvaroPlatform::decryptStringWithKey("c", key)), JsonFormatError);

    // Not authenticating is an answer, not a failure, and its text is not passed on.
    native.answer("decryptStringWithKey", ChannelMap{{"value", "garbage"}, {"authenticationSuccess", false}});
    EXPECT_EQ(runTask(KelvaroPlatform::decryptStringWithKey("c", key)), DecryptionResult::error());
}

TEST_F(MethodChannelKelvaroCoreTest, ChannelFailuresReachTheCaller) {
    EXPECT_THROW(runTask(KelvaroPlatform::getDeviceType()), MissingChannelHandlerError);
    native.replyError("getBiometryAvailability", "native_failure", "TPM unavailable");
    try {
        runTask(KelvaroPlatform::getBiometryAvailability());
        FAIL() << "an error reply must fail";
    } catch (const ChannelErrorReply& e) {
        EXPECT_EQ(e.code, "native_failure");
        EXPECT_EQ(e.message, "TPM unavailable");
    }
}

TEST_F(MethodChannelKelvaroCoreTest, StoreUpdateProgressReachesOnlyTheUpdateUnderWay) {
    std::vector<double> seen;
    runTask(native.sendToProgram("storeUpdateProgress", 0.1));  // none under way: ignored

    native.hold("installStoreUpdate");
    native.answer("installStoreUpdate", ChannelMap{{"status", "COMPLETED"}});
    auto update = KelvaroPlatform::installWindowsStoreUpdate([&seen](double p) { seen.push_back(p); });
    runTask(native.sendToProgram("storeUpdateProgress", 0.25));
    runTask(native.sendToProgram("storeUpdateProgress", 1));
    runTask(native.sendToProgram("somethingElse", 0.5));
    native.release("installStoreUpdate");
    EXPECT_EQ(runTask(std::move(update)), StoreUpdateResponse(StoreUpdateCompleted{}));

    runTask(native.sendToProgram("storeUpdateProgress", 0.9));  // ended: ignored
    EXPECT_EQ(seen, (std::vector<double>{0.25, 1.0}));
}

TEST_F(MethodChannelKelvaroCoreTest, AFailedStoreUpdateAlsoEmptiesTheProgressSlot) {
    int calls = 0;
    native.replyError("installStoreUpdate", "store_down");
    EXPECT_THROW(runTask(KelvaroPlatform::installWindowsStoreUpdate([&calls](double) { ++calls; })), ChannelErrorReply);
    runTask(native.sendToProgram("storeUpdateProgress", 0.5));
    EXPECT_EQ(calls, 0);
}

TEST_F(MethodChannelKelvaroCoreTest, StoreQueriesReadTheirAnswers) {
    native.answer("hasUpdatesAvailableOnStore", ChannelMap{{"status", "SUCCESS"}, {"hasUpdatesAvailable", true}});
    EXPECT_EQ(runTask(KelvaroPlatform::hasUpdatesAvailableOnStore()),
              HasUpdatesAvailableOnStoreResponse(HasUpdateAvailableOnStoreSuccessResponse{true}));
    native.answer("installStoreUpdate", ChannelValue());
    EXPECT_EQ(runTask(KelvaroPlatform::installWindowsStoreUpdate({})), StoreUpdateResponse(StoreUpdateUnknownStatus{}));
}

TEST_F(MethodChannelKelvaroCoreTest, FilesDirectoryIsKeptOnceFoundAndAskedAgainUntilThen) {
    int asked = 0;
    std::optional<QString> next;
    core->setFilesDirLookup([&](QString flavor) -> QCoro::Task<std::optional<QString>> {
        ++asked;
        EXPECT_EQ(flavor, "prod");
        co_return next;
    });
    EXPECT_EQ(runTask(KelvaroPlatform::getFilesDir("prod")), std::nullopt);
    next = "/data/kelvaro";
    EXPECT_EQ(runTask(KelvaroPlatform::getFilesDir("prod")), QString("/data/kelvaro"));
    next = "/elsewhere";
    EXPECT_EQ(runTask(KelvaroPlatform::getFilesDir("prod")), QString("/data/kelvaro"));
    EXPECT_EQ(asked, 2);
}

class RecordingKeychainWrapper final : public KeychainWrapperOperations {
public:
    QCoro::Task<BiometryUpsertResult> upsertBiometricSecureValue(QString item, QString, QString flavor) override {
        seen.push_back("upsert " + item + " " + flavor);
        co_return BiometryUpsertResult{BiometryUpsertStatus::ok, {}};
    }
    QCoro::Task<BiometryGetResult> retrieveBiometricSecureValue(QString item, QString prompt, QString,
                                                                QString) override {
        seen.push_back("get " + item + " " + prompt);
        co_return BiometryGetResult{BiometryGetStatus::ok, QString("pw"), {}};
    }
    QCoro::Task<KeychainDeleteResult> deleteSecureValue(QString item, QString) override {
        seen.push_back("delete " + item);
        co_return KeychainDeleteResult{true, {}};
    }
    QStringList seen;
};

TEST_F(MethodChannelKelvaroCoreTest, KeychainOperationsGoToTheInstalledWrapper) {
    EXPECT_THROW(runTask(KelvaroPlatform::deleteKeychainItem("vault1.PASSWORD", "prod")), UnimplementedOperationError);
    auto wrapper = std::make_shared<RecordingKeychainWrapper>();
    core->setKeychainWrapper(wrapper);
    EXPECT_EQ(runTask(KelvaroPlatform::upsertBiometricSecureItem("vault1.PASSWORD", "pw", "prod")).status,
              BiometryUpsertStatus::ok);
    EXPECT_EQ(runTask(KelvaroPlatform::getBiometricSecureItem("vault1.PASSWORD", "Unlock", "Cancel", "prod")).itemValue,
              QString("pw"));
    EXPECT_TRUE(runTask(KelvaroPlatform::deleteKeychainItem("vault1.PASSWORD", "prod")).success);
    EXPECT_EQ(wrapper->seen,
              (QStringList{"upsert vault1.PASSWORD prod", "get vault1.PASSWORD Unlock", "delete vault1.PASSWORD"}));
    EXPECT_TRUE(native.calls().empty());
}

TEST_F(MethodChannelKelvaroCoreTest, StoreInstallationTestIsTheInstalledCheck) {
    EXPECT_FALSE(KelvaroPlatform::isStoreApp());
    core->setStoreAppCheck([] { return true; });
    EXPECT_TRUE(KelvaroPlatform::isStoreApp());
    EXPECT_THROW(runTask(KelvaroPlatform::encryptWithPassword("m", "p")), UnimplementedOperationError);
}

TEST(DefaultKelvaroCore, AnswersItsDefaultsAndFailsEverythingElseAsUnimplemented) {
    KelvaroCorePlatform::setInstance(nullptr);
    EXPECT_EQ(runTask(KelvaroPlatform::hasUpdatesAvailableOnStore()),
              HasUpdatesAvailableOnStoreResponse(HasUpdateAvailableOnStoreSuccessResponse{false}));
    EXPECT_EQ(runTask(KelvaroPlatform::installWindowsStoreUpdate([](double) {})),
              StoreUpdateResponse(StoreUpdateNoUpdateAvailable{}));
    EXPECT_TRUE(KelvaroPlatform::isStoreApp());
    EXPECT_FALSE(runTask(KelvaroPlatform::isIOS16OrLess()));

    const std::vector<std::pair<const char*, std::function<void()>>> unimplemented{
        {"sendNativeRequest", [] { runTask(KelvaroPlatform::sendNativeRequest({})); }},
        {"getFilesDir", [] { runTask(KelvaroPlatform::getFilesDir("prod")); }},
        {"getDeviceType", [] { runTask(KelvaroPlatform::getDeviceType()); }},
        {"copySensitiveDataToClipboard", [] { runTask(KelvaroPlatform::copySensitiveDataToClipboard("t", 45)); }},
        {"getBiometryAvailability", [] { runTask(KelvaroPlatform::getBiometryAvailability()); }},
        {"getBiometricSecureItem", [] { runTask(KelvaroPlatform::getBiometricSecureItem("i", "p", "c", "prod")); }},
        {"upsertBiometricSecureItem", [] { runTask(KelvaroPlatform::upsertBiometricSecureItem("i", "v", "prod")); }},
        {"deleteKeychainItem", [] { runTask(KelvaroPlatform::deleteKeychainItem("i", "prod")); }},
        {"encryptToStringWithKey", [] { runTask(KelvaroPlatform::encryptToStringWithKey("m", {})); }},
        {"decryptStringWithKey", [] { runTask(KelvaroPlatform::decryptStringWithKey("c", {})); }},
        {"encryptWithPassword", [] { runTask(KelvaroPlatform::encryptWithPassword("m", "p")); }},
    };
    for (const auto& [name, call] : unimplemented) EXPECT_THROW(call(), UnimplementedOperationError) << name;
}

}  // namespace
}  // namespace kelvaro
