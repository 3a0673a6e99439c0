// The desktop companion's answers on its two channels, apart from HTTP.
#include "kelvaro_core_desktop/kelvaro_core_desktop.h"
#include "business_logic/platform_and_web_services/platform_channel/kelvaro_platform_channel.h"
#include "foundation/base64.h"
#include "foundation/json_io.h"
#include "kelvaro_core_desktop/key512_cipher.h"
#include "kelvaro_core_platform_interface/kelvaro_platform.h"
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"
#include "memory_keychain_backend.h"
#include "support/fake_channel.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include <gmock/gmock.h>

namespace kelvaro {
namespace {

using testing::runTaskRethrowing;

// Checks what the desktop companion answers when the program calls it by method name over its two
// channels, and below that the key cipher, the files directory and the start-up registration. Each
// fixture test gets its own messenger, fake clock, in-memory keychain and attached companion, so a
// call travels through the messenger to the companion and its reply or error comes back to the
// test. Time moves only when a test advances the fake clock. The clipboard, the environment and
// the platform instance belong to the whole process, so tests that change them put them back or
// clear them at the end.
class DesktopCompanionTest : public ::testing::Test {
protected:
    // The members below are initialised before this body runs, so the options can already share
    // them. Without attach() no handler answers, and calls end in MissingChannelHandlerError, as
    // the test that detaches shows.
    DesktopCompanionTest() {
        DesktopCompanionOptions options;
        options.messenger = messenger;
        options.timers = timers;
        options.keychain = keychain;
        native = std::make_shared<KelvaroCoreDesktop>(options);
        native->attach();
    }

    // Runs the asynchronous call to its end and throws its error here, which lets the tests use
    // EXPECT_THROW on it.
    ChannelValue call(const QString& method, ChannelValue arguments = {}) {
        return runTaskRethrowing(MessageChannel(kKelvaroCoreChannel, messenger).invokeMethod(method, arguments));
    }
    ChannelValue callPlatform(const QString& method) {
        return runTaskRethrowing(MessageChannel(kKelvaroPlatformChannel, messenger).invokeMethod(method));
    }

    // The test and the companion share these objects: through the typed pointers a test moves
    // time, makes the keychain fail or looks at its items after the companion has used them.
    std::shared_ptr<ChannelMessenger> messenger = std::make_shared<ChannelMessenger>();
    std::shared_ptr<testing::FakeTimerFactory> timers = std::make_shared<testing::FakeTimerFactory>();
    std::shared_ptr<testing::MemoryKeychainBackend> keychain = std::make_shared<testing::MemoryKeychainBackend>();
    std::shared_ptr<KelvaroCoreDesktop> native;
};

TEST_F(DesktopCompanionTest, NoBiometryStoreOrInstallerUpdatesOnThisMachine) {
    EXPECT_EQ(call("getBiometryAvailability"), "not_available");
    EXPECT_EQ(call("getDeviceType"), "PC");
    // The whole map is compared, so a missing or additional key in the answer fails too.
    EXPECT_EQ(call("hasUpdatesAvailableOnStore"),
              ChannelValue(ChannelMap{{"status", "SUCCESS"}, {"hasUpdatesAvailable", false}}));
    EXPECT_EQ(call("installStoreUpdate"), ChannelValue(ChannelMap{{"status", "NO_UPDATE_AVAILABLE"}}));
    const auto biometric = call("getBiometricSecureItem", ChannelMap{{"biometricPrompt", "Unlock"},
                                                                     {"biometricPromptCancel", "Cancel"},
                                                                     {"itemKey", "KELVARO_BIOMETRIC_APP_KEY"}})
                               .toMap();
    EXPECT_EQ(biometric.value("status"), "device_not_present");
    // The key itself must be absent; a null value under it would fail here.
    EXPECT_FALSE(biometric.contains("itemValue"));

    EXPECT_TRUE(callPlatform("checkForMsiUpdates").isNull());
}

// Nothing here keeps windows out of captures: the program hears "unavailable", never "done".
TEST_F(DesktopCompanionTest, ScreenCaptureProtectionIsReportedUnavailable) {
    // A plain try block is used because the error's code is checked, not only its type.
    // ADD_FAILURE does not leave the loop, so the second method is still tried after the first one
    // fails.
    for (const char* method : {"enableScreenshotProtection", "disableScreenshotProtection"}) {
        try {
            callPlatform(method);
            ADD_FAILURE() << method << " claimed to work";
        } catch (const ChannelErrorReply& e) {
            EXPECT_EQ(e.code, "unavailable") << method;
        }
    }
    // The facade keeps its messenger in static state. EXPECT_THROW carries on after a failure, so
    // the reset to null below is still reached and later tests do not inherit this fixture's
    // messenger.
    KelvaroPlatformChannel::setMessenger(messenger);
    EXPECT_THROW(runTaskRethrowing(KelvaroPlatformChannel::disableScreenCapture()), ChannelErrorReply);
    EXPECT_THROW(runTaskRethrowing(KelvaroPlatformChannel::enableScreenCapture()), ChannelErrorReply);
    KelvaroPlatformChannel::setMessenger(nullptr);
}

TEST_F(DesktopCompanionTest, UnknownMethodsAndMalformedArgumentsFailAsChannelErrors) {
    // Two kinds of failure are kept apart: a name nobody handles gives MissingChannelHandlerError,
    // while a known method with a missing key, a value that is not a map or an incomplete request
    // gives ChannelErrorReply.
    EXPECT_THROW(call("makeCoffee"), MissingChannelHandlerError);
    EXPECT_THROW(callPlatform("makeCoffee"), MissingChannelHandlerError);
    EXPECT_THROW(call("getKeychainItem", ChannelMap{}), ChannelErrorReply);
    EXPECT_THROW(call("copySensitiveDataToClipboard", "not a map"), ChannelErrorReply);
    EXPECT_THROW(call("makeProxiedNativeRequest", ChannelMap{{"host", "example.org"}}), ChannelErrorReply);
    // Detaching comes last, since it takes away the handlers the checks above depend on.
    native->detach();
    EXPECT_THROW(call("getDeviceType"), MissingChannelHandlerError);
}

TEST_F(DesktopCompanionTest, SessionLockNoticeReachesTheProgram) {
    int notices = 0;
    // Here the direction is reversed: the test plays the program and handles the platform channel,
    // and the companion is the caller. The handler refers to the local counter, so the notice must
    // be run to its end within this test.
    MessageChannel(kKelvaroPlatformChannel, messenger)
        .setMethodCallHandler([&notices](QString method, ChannelValue) -> QCoro::Task<ChannelValue> {
            if (method == "platformSessionLock") ++notices;
            co_return ChannelValue();
        });
    runTaskRethrowing(native->notifySessionLocked());
    EXPECT_EQ(notices, 1);
}

TEST_F(DesktopCompanionTest, KeychainItemsRoundTripAndAMissingItemIsASuccessWithoutValue) {
    // Nothing is stored yet. The null itemValue alone says so; success stays true, which separates
    // a missing item from a keychain that failed.
    EXPECT_EQ(call("getKeychainItem", ChannelMap{{"itemKey", "APP_KEY"}}).toMap(),
              (ChannelMap{{"success", true}, {"itemValue", ChannelValue()}, {"error", ChannelValue()}}));

    // 64 bytes are the 512 bits of a key. The value has to be base64, as the refusal further down
    // shows.
    const QString value = base64Encode(QByteArray(64, '\x2a'));
    EXPECT_EQ(call("upsertBiometricSecureItem", ChannelMap{{"itemKey", "APP_KEY"}, {"itemValue", value}})
                  .toMap()
                  .value("status"),
              "ok");
    EXPECT_EQ(call("getKeychainItem", ChannelMap{{"itemKey", "APP_KEY"}}).toMap().value("itemValue"), value);

    const auto refused = call("upsertBiometricSecureItem", ChannelMap{{"itemKey", "X"}, {"itemValue", "not base64!"}});
    EXPECT_EQ(refused.toMap().value("status"), "error");
    // The refusal comes before any write, so nothing is left under the key.
    EXPECT_FALSE(keychain->items.contains("X"));

    // The fake keychain keeps failing from here on, so this part stands last. Both methods pass
    // the text on, each in its own shape: success false for the read, status "error" for the
    // write.
    keychain->failure = "The keyring is locked";
    EXPECT_EQ(call("getKeychainItem", ChannelMap{{"itemKey", "APP_KEY"}}).toMap(),
              (ChannelMap{{"success", false}, {"itemValue", ChannelValue()}, {"error", "The keyring is locked"}}));
    const auto failed = call("upsertBiometricSecureItem", ChannelMap{{"itemKey", "APP_KEY"}, {"itemValue", value}});
    EXPECT_EQ(failed.toMap(), (ChannelMap{{"status", "error"}, {"error", "The keyring is locked"}}));
}

TEST_F(DesktopCompanionTest, KeyCipherInvertsItselfAndReportsAuthentication) {
    const QByteArray key(64, '\x11');
    const QString keyText = base64Encode(key);
    // The last three characters take 2, 3 and 4 bytes in UTF-8, and the emoji is two UTF-16 units
    // in a QString, so a conversion that loses or splits characters shows up in the round trip.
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

    // Only the last of the 64 bytes differs, so a cipher that ignored the end of the key would be
    // caught.
    QByteArray otherKey = key;
    otherKey[63] = '\x12';
    QString tampered = text;
    // An A becomes B and any other character becomes A, so the text is sure to change. The third
    // place from the end lies before the two '=' signs that base64 can end with at most.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == u'A' ? u'B' : u'A';
    // A wrong key, a changed text, another format's prefix and texts with no format at all give
    // the same answer: the flag is false and there is no error key. An unusable key is reported
    // differently, with an error.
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

// Texts made independently (make_key512_vectors.py): every value stored through the keychain
// wrapper is one, so the cipher (its subkey, nonce, associated data) must keep reading them.
TEST(Key512CipherVectors, StoredTextsStillDecrypt) {
    QFile file(kelvaro::testing::besideTestProgram(KELVARO_TEST_DATA_DIR "/key512_vectors.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The view carries an explicit length and points into bytes, which therefore has to stay alive
    // while it is parsed.
    const auto vectors = json::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    QByteArray otherKey;
    for (const auto& value : vectors.as_array()) {
        const auto& v = value.as_object();
        // Names the vector in every failure message of this round.
        SCOPED_TRACE(json::readString(v, "name").toStdString());
        const QByteArray key = base64Decode(json::readString(v, "key")).value();
        const QString text = json::readString(v, "text");
        EXPECT_EQ(Key512Cipher::decrypt(text, key), json::readString(v, "message"));
        // Each text is also tried with the key of the vector before it; the first has none. This
        // requires neighbouring vectors in the data file to have different keys, or decryption
        // would rightly succeed.
        if (!otherKey.isEmpty()) {
            EXPECT_EQ(Key512Cipher::decrypt(text, otherKey), std::nullopt);
        }
        otherKey = key;
    }
}

TEST_F(DesktopCompanionTest, SensitiveCopiesCarryTheHintAndExpireOnlyIfStillThere) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    call("copySensitiveDataToClipboard", ChannelMap{{"textToCopy", "p4ssw0rd"}, {"secondsToLive", 45}});
    ASSERT_EQ(clipboard->text(), "p4ssw0rd");
    // Clipboard managers that know this MIME type, such as KDE's, leave the entry out of their
    // history.
    EXPECT_EQ(clipboard->mimeData()->data("x-kde-passwordManagerHint"), "secret");
    // Tests the exact edge: at 44,999 ms the text is still there, and one more millisecond makes
    // the 45 s.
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
    // The first copy would expire at 10 s. The second is made at 5 s and lasts until 50 s, so
    // after ten more seconds, at 15 s, the first deadline has passed and the second has not.
    timers->advance(std::chrono::seconds(5));
    call("copySensitiveDataToClipboard", ChannelMap{{"textToCopy", "second"}, {"secondsToLive", 45}});
    timers->advance(std::chrono::seconds(10));
    EXPECT_EQ(clipboard->text(), "second");
    clipboard->clear();
}

TEST_F(DesktopCompanionTest, AtLockAndQuitAnExpiringCopyIsClearedOnlyIfStillThere) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const auto lock = [&] { call("clearSensitiveDataFromClipboard"); };
    // The application's quit notice, as QCoreApplication::quit sends it.
    const auto quit = [] { QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"); };
    // The two lambdas have different types, so std::function gives the list a single one. Sending
    // the quit notice does not stop the application, and both endings run through the same cases
    // on one companion.
    for (const auto& end : {std::function<void()>(lock), std::function<void()>(quit)}) {
        call("copySensitiveDataToClipboard", ChannelMap{{"textToCopy", "p4ssw0rd"}, {"secondsToLive", 45}});
        end();
        EXPECT_EQ(clipboard->text(), "");
        // Its expiry went with it: a later copy of the same text by the user stays.
        clipboard->setText("p4ssw0rd");
        // The text equals the expired copy, so comparing texts could not protect it; only an
        // expiry cancelled by the early clearing leaves it in place after 45 s.
        timers->advance(std::chrono::seconds(45));
        EXPECT_EQ(clipboard->text(), "p4ssw0rd");

        call("copySensitiveDataToClipboard", ChannelMap{{"textToCopy", "p4ssw0rd"}, {"secondsToLive", 45}});
        clipboard->setText("shopping list");
        end();
        EXPECT_EQ(clipboard->text(), "shopping list");

        // Without a time to live the user keeps the copy.
        call("copySensitiveDataToClipboard", ChannelMap{{"textToCopy", "forever"}, {"secondsToLive", 0}});
        end();
        EXPECT_EQ(clipboard->text(), "forever");
    }
    clipboard->clear();
}

// Points KELVARO_DATA_DIR somewhere for the scope of a test.
class ScopedDataDir {
public:
    // The old value is read in the initialiser, before the body overwrites it. The environment is
    // shared by the process, so two of these must be nested, not interleaved.
    explicit ScopedDataDir(const QString& path) : _previous(qgetenv("KELVARO_DATA_DIR")) {
        qputenv("KELVARO_DATA_DIR", path.toUtf8());
    }
    ~ScopedDataDir() {
        // qgetenv returns a null array for an unset variable and a non-null one for a variable set
        // to nothing, so an unset variable is unset again instead of being left empty.
        if (_previous.isNull())
            qunsetenv("KELVARO_DATA_DIR");
        else
            qputenv("KELVARO_DATA_DIR", _previous);
    }

private:
    QByteArray _previous;
};

// A mask for everyone but the owner. A directory ANDed with it gives 0 when group and others have
// no access, whatever the owner's own bits are.
constexpr QFile::Permissions kOthers =
    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

TEST(DesktopFilesDir, UsesTheOverrideWithAFolderPerFlavourOwnedByTheUserOnly) {
    testing::TempDir temp;
    // Declared after the temporary directory, so it is destroyed first and the variable no longer
    // names the directory when that goes away.
    ScopedDataDir dataDir(temp.file("data"));
    const auto prod = runTaskRethrowing(desktopFilesDir("prod"));
    const auto dev = runTaskRethrowing(desktopFilesDir("dev"));
    const auto beta = runTaskRethrowing(desktopFilesDir("beta"));

    // "prod" uses the override directory itself; the other flavours get a sub-directory with their
    // own name.
    EXPECT_EQ(prod, temp.file("data"));
    EXPECT_EQ(dev, temp.file("data/dev"));
    EXPECT_EQ(beta, temp.file("data/beta"));
    for (const auto& dir : {prod, dev, beta}) {
        EXPECT_EQ(QFileInfo(*dir).permissions() & kOthers, 0) << dir->toStdString();
    }
}

// A directory the program finds (a home directory named by mistake, one a script made) is
// used as it is: its mode is the user's business.
TEST(DesktopFilesDir, NeverChangesTheModeOfADirectoryItDidNotCreate) {
    testing::TempDir temp;
    const QString shared = temp.file("shared");
    ASSERT_TRUE(QDir().mkdir(shared));
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                      QFile::ReadOther | QFile::ExeOther;
    // Set explicitly, because the mode mkdir gives depends on the process's umask. The result is
    // 0755, of which the mask keeps 055.
    ASSERT_TRUE(QFile::setPermissions(shared, mode));
    ScopedDataDir dataDir(shared);
    EXPECT_EQ(runTaskRethrowing(desktopFilesDir("prod")), shared);
    // The second call finds a directory that was already in use, and must leave its mode alone as
    // well.
    EXPECT_EQ(runTaskRethrowing(desktopFilesDir("prod")), shared);
    EXPECT_EQ(QFileInfo(shared).permissions() & kOthers, mode & kOthers);
    // A flavour's sub-directory is the program's own.
    EXPECT_EQ(QFileInfo(*runTaskRethrowing(desktopFilesDir("dev"))).permissions() & kOthers, 0);
}

// The registration as start-up does it: the facade's keychain operations work over the
// desktop keychain and files directory instead of failing as unimplemented.
TEST(DesktopCompanionRegistration, InstallsTheKeychainWrapper) {
    testing::TempDir temp;
    ScopedDataDir dataDir(temp.file("data"));
    DesktopCompanionOptions options;
    options.messenger = std::make_shared<ChannelMessenger>();
    options.timers = std::make_shared<testing::FakeTimerFactory>();
    auto keychain = std::make_shared<testing::MemoryKeychainBackend>();
    options.keychain = keychain;
    const auto companion = registerDesktopCompanion(options);
    // Both sides are brought to the same base class, so the comparison asks whether the registered
    // instance is the companion's own program object.
    EXPECT_EQ(KelvaroCorePlatform::instance().get(), static_cast<KelvaroCorePlatform*>(companion.program.get()));

    const auto stored =
        runTaskRethrowing(KelvaroPlatform::upsertBiometricSecureItem("vault3.PASSWORD", "m@ster", "prod"));
    EXPECT_EQ(stored.status, BiometryUpsertStatus::ok) << stored.error.value_or("").toStdString();
    // "prod" has no sub-directory, so the file lies directly in the data directory. The value is
    // split from its key: the file holds the encrypted text, the keychain the key that the check
    // below looks for.
    QFile file(temp.file("data/KEYCHAIN_PROTECTED_vault3.PASSWORD.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("m@ster"));
    EXPECT_TRUE(keychain->items.contains("KELVARO_BIOMETRIC_APP_KEY"));

    // No biometric prompt here: the stored value is never handed out.
    const auto read =
        runTaskRethrowing(KelvaroPlatform::getBiometricSecureItem("vault3.PASSWORD", "Unlock", "Cancel", "prod"));
    EXPECT_EQ(read.status, BiometryGetStatus::missingDevice);
    EXPECT_EQ(read.itemValue, std::nullopt);

    EXPECT_TRUE(runTaskRethrowing(KelvaroPlatform::deleteKeychainItem("vault3.PASSWORD", "prod")).success);
    // exists() looks the name up again, so the handle opened above does not hide the deletion.
    EXPECT_FALSE(file.exists());
    // The instance is process-wide; left in place, it would serve later tests with this test's
    // keychain.
    KelvaroCorePlatform::setInstance(nullptr);
}

}  // namespace
}  // namespace kelvaro
