#pragma once
// Our desktop implementation of the companion's native side. It answers the methods of the
// channel "kelvaro_core_windows" (proxied HTTP, device type, secure clipboard, biometry,
// keychain, the 64-byte key cipher, store updates) and of "kelvaro_platform_channel"
// (screen-capture protection, installer updates), and sends the session-lock notice back.
// This machine has no biometric prompt, screen-capture protection, store or installer updates:
// biometry is reported unavailable, both screenshot-protection methods fail with the error code
// "unavailable", and both update paths answer "no update".

#include "foundation/clock.h"
#include "kelvaro_core_desktop/desktop_http_client.h"
#include "kelvaro_core_desktop/desktop_secure_clipboard.h"
#include "kelvaro_core_desktop/keychain_backend.h"
#include "kelvaro_core_platform_interface/message_channel.h"

#include <QHash>

#include <memory>
#include <optional>

class QClipboard;

namespace kelvaro {

class MethodChannelKelvaroCore;

struct DesktopCompanionOptions {
    std::shared_ptr<ChannelMessenger> messenger = ChannelMessenger::shared();
    std::shared_ptr<TimerFactory> timers = sharedQtTimerFactory();
    // The operating system's keyring when none is given.
    std::shared_ptr<KeychainBackend> keychain;
    // The application's clipboard when none is given.
    QClipboard* clipboard = nullptr;
};

class KelvaroCoreDesktop : public std::enable_shared_from_this<KelvaroCoreDesktop> {
public:
    explicit KelvaroCoreDesktop(DesktopCompanionOptions options = {});
    ~KelvaroCoreDesktop();
    KelvaroCoreDesktop(const KelvaroCoreDesktop&) = delete;
    KelvaroCoreDesktop& operator=(const KelvaroCoreDesktop&) = delete;

    // Installs the native handlers of both channels on the messenger (the object must be
    // owned by a shared_ptr); detach removes them.
    void attach();
    void detach();

    // One call of each channel; an unknown method fails with MissingChannelHandlerError and
    // malformed arguments with ChannelErrorReply "invalid_arguments".
    QCoro::Task<ChannelValue> handleCoreCall(QString method, ChannelValue arguments);
    QCoro::Task<ChannelValue> handlePlatformCall(QString method, ChannelValue arguments);

    // Tells the program that the user's session was locked.
    QCoro::Task<void> notifySessionLocked();

    // The error code of a facility this machine does not have.
    inline static const QString kUnavailableCode = QStringLiteral("unavailable");

private:
    using Handler = QCoro::Task<ChannelValue> (KelvaroCoreDesktop::*)(ChannelValue arguments);
    static const QHash<QString, Handler>& _coreHandlers();
    static const QHash<QString, Handler>& _platformHandlers();
    static QCoro::Task<ChannelValue> _dispatch(std::weak_ptr<KelvaroCoreDesktop> weak, QString channel, QString method,
                                               ChannelValue arguments);

    QCoro::Task<ChannelValue> _makeProxiedNativeRequest(ChannelValue arguments);
    QCoro::Task<ChannelValue> _getDeviceType(ChannelValue arguments);
    QCoro::Task<ChannelValue> _copySensitiveDataToClipboard(ChannelValue arguments);
    QCoro::Task<ChannelValue> _clearSensitiveDataFromClipboard(ChannelValue arguments);
    QCoro::Task<ChannelValue> _getBiometryAvailability(ChannelValue arguments);
    QCoro::Task<ChannelValue> _getKeychainItem(ChannelValue arguments);
    QCoro::Task<ChannelValue> _upsertBiometricSecureItem(ChannelValue arguments);
    QCoro::Task<ChannelValue> _getBiometricSecureItem(ChannelValue arguments);
    QCoro::Task<ChannelValue> _encryptToStringWithKey(ChannelValue arguments);
    QCoro::Task<ChannelValue> _decryptStringWithKey(ChannelValue arguments);
    QCoro::Task<ChannelValue> _hasUpdatesAvailableOnStore(ChannelValue arguments);
    QCoro::Task<ChannelValue> _installStoreUpdate(ChannelValue arguments);
    QCoro::Task<ChannelValue> _enableScreenshotProtection(ChannelValue arguments);
    QCoro::Task<ChannelValue> _disableScreenshotProtection(ChannelValue arguments);
    QCoro::Task<ChannelValue> _checkForMsiUpdates(ChannelValue arguments);

    std::shared_ptr<ChannelMessenger> _messenger;
    std::shared_ptr<KeychainBackend> _keychain;
    std::unique_ptr<DesktopHttpClient> _http;
    std::unique_ptr<DesktopSecureClipboard> _clipboard;
};

// The files directory of a build flavour on this machine: $KELVARO_DATA_DIR when set, else
// the application's local data location; "dev" and other non-production flavours use a
// sub-directory ("dev", "beta"). Each is the program's own data directory (ownDataDirectory):
// created owner-only when missing, never changed when present. None when impossible.
QCoro::Task<std::optional<QString>> desktopFilesDir(QString flavorName);

struct DesktopCompanion {
    std::shared_ptr<KelvaroCoreDesktop> native;
    std::shared_ptr<MethodChannelKelvaroCore> program;
};

// At start-up: attaches the desktop native side to the messenger and registers the program's
// channel implementation as the facade's instance, with the desktop files directory and the
// keychain wrapper. The process keeps both alive.
DesktopCompanion registerDesktopCompanion(DesktopCompanionOptions options = {});

}  // namespace kelvaro
