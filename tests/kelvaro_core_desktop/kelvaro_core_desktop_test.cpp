// The desktop companion's answers on its two channels, apart from HTTP.
#include "kelvaro_core_desktop/kelvaro_core_desktop.h"
#include "foundation/base64.h"
#include "kelvaro_core_desktop/key512_cipher.h"
#include "memory_keychain_backend.h"
#include "support/fake_channel.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include <gmock/gmock.h>

namespace kelvaro {
namespace {

using testing::runTaskRethrowing;

class DesktopCompanionTest : public ::testing::Test {
protected:
    DesktopCompanionTest() {
        DesktopCompanionOptions options;
        options.messenger = messenger;
        options.timers = timers;
        options.keychain = keychain;
        native = std::make_shared<KelvaroCoreDesktop>(options);
        native->attach();
    }

    ChannelValue call(const QString& method, ChannelValue arguments = {}) {
        return runTaskRethrowing(MessageChannel(kKelvaroCoreChannel, messenger).invokeMethod(method, arguments));
    }
    ChannelValue callPlatform(const QString& method) {
        return runTaskRethrowing(MessageChannel(kKelvaroPlatformChannel, messenger).invokeMethod(method));
    }

    std::shared_ptr<ChannelMessenger> messenger = std::make_shared<ChannelMessenger>();
    std::shared_ptr<testing::FakeTimerFactory> timers = std::make_shared<testing::FakeTimerFactory>();
    std::shared_ptr<testing::MemoryKeychainBackend> keychain = std::make_shared<testing::MemoryKeychainBackend>();
    std::shared_ptr<KelvaroCoreDesktop> native;
};

TEST_F(DesktopCompanionTest, NoBiometryStoreOrInstallerUpdatesOnThisMachine) {
    EXPECT_EQ(call("getBiometryAvailability"), "not_available");
    EXPECT_EQ(call("getDeviceType"), "PC");
    EXPECT_EQ(call("hasUpdatesAvailableOnStore"),
              ChannelValue(ChannelMap{{"status", "SUCCESS"}, {"hasUpdatesAvailable", false}}));
    EXPECT_EQ(call("installStoreUpdate"), ChannelValue(ChannelMap{{"status", "NO_UPDATE_AVAILABLE"}}));
    const auto biometric = call("getBiometricSecureItem", ChannelMap{{"biometricPrompt", "Unlock"},
                                                                     {"biometricPromptCancel", "Cancel"},
                                                                     {"itemKey", "KELVARO_BIOMETRIC_APP_KEY"}})
                               .toMap();
    EXPECT_EQ(biometric.value("status"), "device_not_present");
    EXPECT_FALSE(biometric.contains("itemValue"));

    EXPECT_TRUE(callPlatform("checkForMsiUpdates").isNull());
    callPlatform("enableScreenshotProtection");
    EXPECT_TRUE(native->screenshotProtectionRequested());
    callPlatform("disableScreenshotProtection");
    EXPECT_FALSE(native->screenshotProtectionRequested());
}

TEST_F(DesktopCompanionTest, UnknownMethodsAndMalformedArgumentsFailAsChannelErrors) {
    EXPECT_THROW(call("makeCoffee"), MissingChannelHandlerError);
    EXPECT_THROW(callPlatform("makeCoffee"), MissingChannelHandlerError);
    EXPECT_THROW(call("getKeychainItem", ChannelMap{}), ChannelErrorReply);
    EXPECT_THROW(call("copySensitiveDataToClipboard", "not a map"), ChannelErrorReply);
    EXPECT_THROW(call("makeProxiedNativeRequest", ChannelMap{{"host", "example.org"}}), ChannelErrorReply);
    native->detach();
    EXPECT_THROW(call("getDeviceType"), MissingChannelHandlerError);
}

TEST_F(DesktopCompanionTest, SessionLockNoticeReachesTheProgram) {
    int notices = 0;
    MessageChannel(kKelvaroPlatformChannel, messenger)
        .setMethodCallHandler([&notices](QString method, ChannelValue) -> QCoro::Task<ChannelValue> {
            if (method == "platformSessionLock") ++notices;
            co_return ChannelValue();
        });
    runTaskRethrowing(native->notifySessionLocked());
    EXPECT_EQ(notices, 1);
}

TEST_F(DesktopCompanionTest, KeychainItemsRoundTripAndAMissingItemIsASuccessWithoutValue) {
    EXPECT_EQ(call("getKeychainItem", ChannelMap{{"itemKey", "APP_KEY"}}).toMap(),
              (ChannelMap{{"success", true}, {"itemValue", ChannelValue()}, {"error", ChannelValue()}}));

    const QString value = base64Encode(QByteArray(64, '\x2a'));
    EXPECT_EQ(call("upsertBiometricSecureItem", ChannelMap{{"itemKey", "APP_KEY"}, {"itemValue", value}})
                  .toMap()
                  .value("status"),
              "ok");
    EXPECT_EQ(call("getKeychainItem", ChannelMap{{"itemKey", "APP_KEY"}}).toMap().value("itemValue"), value);

    const auto refused = call("upsertBiometricSecureItem", ChannelMap{{"itemKey", "X"}, {"itemValue", "not base64!"}});
    EXPECT_EQ(refused.toMap().value("status"), "error");
    EXPECT_FALSE(keychain->items.contains("X"));

    keychain->failure = "The keyring is locked";
    EXPECT_EQ(call("getKeychainItem", ChannelMap{{"itemKey", "APP_KEY"}}).toMap(),
              (ChannelMap{{"success", false}, {"itemValue", ChannelValue()}, {"error", "The keyring is locked"}}));
    const auto failed = call("upsertBiometricSecureItem", ChannelMap{{"itemKey", "APP_KEY"}, {"itemValue", value}});
    EXPECT_EQ(failed.toMap(), (ChannelMap{{"status", "error"}, {"error", "The keyring is locked"}}));
}

TEST_F(DesktopCompanionTest, KeyCipherInvertsItselfAndReportsAuthentication) {
    const QByteArray key(64, '\x11');
    const QString keyText = base64Encode(key);
    const QString message = QStringLiteral("{\"action\":\"getPassword\",\"x\":\"é€😀\"}");
    const auto encrypted =
        call("encryptToStringWithKey", ChannelMap{{"message", message}, {"key512Base64", keyText}}).toMap();
    const QString text = encrypted.value("encryptedMessage").toString();
    EXPECT_TRUE(text.startsWith("formatK512$"));
    EXPECT_FALSE(text.contains(message));

    auto decrypt = [&](const QString& t, const QString& k) {
        return call("decryptStringWithKey", ChannelMap{{"encryptedMessage", t}, {"key512Base64", k}}).toMap();
    };
    EXPECT_EQ(decrypt(text, keyText), (ChannelMap{{"value", message}, {"authenticationSuccess", true}}));

    QByteArray otherKey = key;
    otherKey[63] = '\x12';
    QString tampered = text;
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == u'A' ? u'B' : u'A';
    for (const auto& [t, k] : std::vector<std::pair<QString, QString>>{{text, base64Encode(otherKey)},
                                                                       {tampered, keyText},
                                                                       {"formatK002$AAAA$AAAA", keyText},
                                                                       {"garbage", keyText},
                                                                       {"", keyText}})
        EXPECT_EQ(decrypt(t, k), (ChannelMap{{"value", ""}, {"authenticationSuccess", false}})) << t.toStdString();

    // A key of any other length is refused, not used.
    for (const auto& bad : {base64Encode(QByteArray(63, 'k')), base64Encode(QByteArray(65, 'k')), QString("%%")}) {
        EXPECT_TRUE(decrypt(text, bad).contains("error"));
        EXPECT_TRUE(call("encryptToStringWithKey", ChannelMap{{"message", "m"}, {"key512Base64", bad}})
                        .toMap()
                        .contains("error"));
    }
    // Two encryptions of one message differ (fresh nonce).
    EXPECT_NE(Key512Cipher::encrypt(message, key), Key512Cipher::encrypt(message, key));
}

TEST_F(DesktopCompanionTest, SensitiveCopiesCarryTheHintAndExpireOnlyIfStillThere) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    call("copySensitiveDataToClipboard", ChannelMap{{"textToCopy", "p4ssw0rd"}, {"secondsToLive", 45}});
    ASSERT_EQ(clipboard->text(), "p4ssw0rd");
    EXPECT_EQ(clipboard->mimeData()->data("x-kde-passwordManagerHint"), "secret");
    timers->advance(std::chrono::milliseconds(44'999));
    EXPECT_EQ(clipboard->text(), "p4ssw0rd");
    timers->advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(clipboard->text().isEmpty());

    // The user copied something else meanwhile: it stays.
    call("copySensitiveDataToClipboard", ChannelMap{{"textToCopy", "p4ssw0rd"}, {"secondsToLive", 45}});
    clipboard->setText("shopping list");
    timers->advance(std::chrono::seconds(45));
    EXPECT_EQ(clipboard->text(), "shopping list");

    // No time to live: no expiry.
    call("copySensitiveDataToClipboard", ChannelMap{{"textToCopy", "forever"}, {"secondsToLive", 0}});
    timers->advance(std::chrono::hours(24));
    EXPECT_EQ(clipboard->text(), "forever");

    // A new copy replaces the expiry of the previous one.
    call("copySensitiveDataToClipboard", ChannelMap{{"textToCopy", "first"}, {"secondsToLive", 10}});
    timers->advance(std::chrono::seconds(5));
    call("copySensitiveDataToClipboard", ChannelMap{{"textToCopy", "second"}, {"secondsToLive", 45}});
    timers->advance(std::chrono::seconds(10));
    EXPECT_EQ(clipboard->text(), "second");
    clipboard->clear();
}

TEST(DesktopFilesDir, UsesTheOverrideWithAFolderPerFlavourOwnedByTheUserOnly) {
    testing::TempDir temp;
    const QByteArray previous = qgetenv("KELVARO_DATA_DIR");
    qputenv("KELVARO_DATA_DIR", temp.file("data").toUtf8());
    const auto prod = runTaskRethrowing(desktopFilesDir("prod"));
    const auto dev = runTaskRethrowing(desktopFilesDir("dev"));
    const auto beta = runTaskRethrowing(desktopFilesDir("beta"));
    if (previous.isNull())
        qunsetenv("KELVARO_DATA_DIR");
    else
        qputenv("KELVARO_DATA_DIR", previous);

    EXPECT_EQ(prod, temp.file("data"));
    EXPECT_EQ(dev, temp.file("data/dev"));
    EXPECT_EQ(beta, temp.file("data/beta"));
    EXPECT_EQ(QFileInfo(*prod).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
}

}  // namespace
}  // namespace kelvaro
