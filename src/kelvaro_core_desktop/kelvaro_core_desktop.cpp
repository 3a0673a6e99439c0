/*
 * Answers the calls the program sends over two method channels: HTTP requests, clipboard,
 * keychain, encryption with a given key, and a few fixed replies for features not offered here. A
 * call enters through the handler set by attach() and goes to _dispatch(), which holds the
 * companion, then to handleCoreCall() or handlePlatformCall(), which look the method up by name in
 * a static table. Malformed arguments on the core channel surface as one error code.
 * registerDesktopCompanion() ties this to the program's side of the same messenger and keeps both
 * alive.
 */
#include "kelvaro_core_desktop/kelvaro_core_desktop.h"

#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/keychain/keychain_wrapper.h"
#include "foundation/base64.h"
#include "foundation/json_io.h"
#include "kelvaro_core_desktop/key512_cipher.h"
#include "kelvaro_core_platform_interface/channel_readers.h"
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sodium.h>

#include <algorithm>
#include <limits>

namespace kelvaro {

namespace {

ChannelMap argumentMap(const ChannelValue& arguments) {
    auto map = channel::asOptMap(arguments, "<arguments>");
    if (!map) throw JsonFormatError("<arguments>", "map");
    return *map;
}

QString requiredText(const ChannelMap& map, const char* key) {
    auto v = channel::readOptText(map, QLatin1String(key));
    if (!v) throw JsonFormatError(key, "text");
    return *v;
}

std::int64_t requiredInt(const ChannelMap& map, const char* key) {
    auto v = channel::readOptInt(map, QLatin1String(key));
    if (!v) throw JsonFormatError(key, "integer");
    return *v;
}

ChannelMap errorAnswer(const QString& error) {
    return {{QStringLiteral("error"), error}};
}

// The 64 key bytes from "key512Base64"; none when they are not exactly that.
std::optional<QByteArray> key512(const ChannelMap& map) {
    auto key = base64Decode(requiredText(map, "key512Base64"));
    if (!key || key->size() != Key512Cipher::kKeyBytes) {
        // A decoded value of the wrong length may still be most of a key, so it is wiped before
        // being given up.
        if (key) sodium_memzero(key->data(), size_t(key->size()));
        return std::nullopt;
    }
    return key;
}

// QByteArray::data() detaches a shared array, so only bytes with a single owner are really erased;
// with a second copy alive, the fresh duplicate would be zeroed instead.
void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty()) sodium_memzero(bytes.data(), size_t(bytes.size()));
}

const QString kKeyError = QStringLiteral("key512Base64 must be the base64 text of 64 bytes");

}  // namespace

// A missing keychain falls back to QtKeychainBackend. Only the messenger and the keychain are
// moved out of the options; the timers are read twice, so the HTTP client and the clipboard share
// one factory.
KelvaroCoreDesktop::KelvaroCoreDesktop(DesktopCompanionOptions options)
    : _messenger(std::move(options.messenger)),
      _keychain(options.keychain ? std::move(options.keychain) : std::make_shared<QtKeychainBackend>()),
      _http(std::make_unique<DesktopHttpClient>(options.timers)),
      _clipboard(std::make_unique<DesktopSecureClipboard>(options.timers, options.clipboard)) {}

KelvaroCoreDesktop::~KelvaroCoreDesktop() = default;

// Built on the first call and shared by all instances: the entries are member function pointers,
// bound to an object only when handleCoreCall() applies them to this. A new core method needs its
// entry here to be reachable.
const QHash<QString, KelvaroCoreDesktop::Handler>& KelvaroCoreDesktop::_coreHandlers() {
    static const QHash<QString, Handler> handlers{
        {QStringLiteral("makeProxiedNativeRequest"), &KelvaroCoreDesktop::_makeProxiedNativeRequest},
        {QStringLiteral("getDeviceType"), &KelvaroCoreDesktop::_getDeviceType},
        {QStringLiteral("copySensitiveDataToClipboard"), &KelvaroCoreDesktop::_copySensitiveDataToClipboard},
        {QStringLiteral("clearSensitiveDataFromClipboard"), &KelvaroCoreDesktop::_clearSensitiveDataFromClipboard},
        {QStringLiteral("getBiometryAvailability"), &KelvaroCoreDesktop::_getBiometryAvailability},
        {QStringLiteral("getKeychainItem"), &KelvaroCoreDesktop::_getKeychainItem},
        {QStringLiteral("upsertBiometricSecureItem"), &KelvaroCoreDesktop::_upsertBiometricSecureItem},
        {QStringLiteral("getBiometricSecureItem"), &KelvaroCoreDesktop::_getBiometricSecureItem},
        {QStringLiteral("encryptToStringWithKey"), &KelvaroCoreDesktop::_encryptToStringWithKey},
        {QStringLiteral("decryptStringWithKey"), &KelvaroCoreDesktop::_decryptStringWithKey},
        {QStringLiteral("hasUpdatesAvailableOnStore"), &KelvaroCoreDesktop::_hasUpdatesAvailableOnStore},
        {QStringLiteral("installStoreUpdate"), &KelvaroCoreDesktop::_installStoreUpdate},
    };
    return handlers;
}

const QHash<QString, KelvaroCoreDesktop::Handler>& KelvaroCoreDesktop::_platformHandlers() {
    static const QHash<QString, Handler> handlers{
        {QStringLiteral("enableScreenshotProtection"), &KelvaroCoreDesktop::_enableScreenshotProtection},
        {QStringLiteral("disableScreenshotProtection"), &KelvaroCoreDesktop::_disableScreenshotProtection},
        {QStringLiteral("checkForMsiUpdates"), &KelvaroCoreDesktop::_checkForMsiUpdates},
    };
    return handlers;
}

// The handlers hold only a weak pointer, so the messenger does not keep the companion alive.
// weak_from_this() needs an object already owned by a shared_ptr: called from the constructor or
// on a stack object, it gives an empty pointer and every call would fail as unhandled.
void KelvaroCoreDesktop::attach() {
    std::weak_ptr<KelvaroCoreDesktop> weak = weak_from_this();
    _messenger->setNativeHandler(kKelvaroCoreChannel, [weak](QString method, ChannelValue arguments) {
        return _dispatch(weak, kKelvaroCoreChannel, std::move(method), std::move(arguments));
    });
    _messenger->setNativeHandler(kKelvaroPlatformChannel, [weak](QString method, ChannelValue arguments) {
        return _dispatch(weak, kKelvaroPlatformChannel, std::move(method), std::move(arguments));
    });
}

void KelvaroCoreDesktop::detach() {
    _messenger->setNativeHandler(kKelvaroCoreChannel, nullptr);
    _messenger->setNativeHandler(kKelvaroPlatformChannel, nullptr);
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::_dispatch(std::weak_ptr<KelvaroCoreDesktop> weak, QString channel,
                                                        QString method, ChannelValue arguments) {
    // Holds the companion for the whole call.
    auto self = weak.lock();
    if (!self) throw MissingChannelHandlerError(channel, method);
    // Awaiting here, rather than passing the inner task on, keeps self in this frame until the
    // handler is done.
    if (channel == kKelvaroCoreChannel) co_return co_await self->handleCoreCall(method, std::move(arguments));
    co_return co_await self->handlePlatformCall(method, std::move(arguments));
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::handleCoreCall(QString method, ChannelValue arguments) {
    const auto handler = _coreHandlers().value(method);
    if (!handler) throw MissingChannelHandlerError(kKelvaroCoreChannel, method);
    ChannelValue answer;
    QString invalid;
    // Only JsonFormatError is translated, whether thrown before the handler first suspends or
    // later, since co_await rethrows it here; other exceptions reach the caller unchanged.
    try {
        answer = co_await (this->*handler)(std::move(arguments));
    } catch (const JsonFormatError& e) {
        invalid = QString::fromUtf8(e.what());
    }
    if (!invalid.isNull()) throw ChannelErrorReply(QStringLiteral("invalid_arguments"), invalid);
    co_return answer;
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::handlePlatformCall(QString method, ChannelValue arguments) {
    const auto handler = _platformHandlers().value(method);
    if (!handler) throw MissingChannelHandlerError(kKelvaroPlatformChannel, method);
    co_return co_await (this->*handler)(std::move(arguments));
}

QCoro::Task<void> KelvaroCoreDesktop::notifySessionLocked() {
    // A copy of the pointer in the coroutine's frame keeps the messenger alive while the program
    // answers, even if the companion is destroyed meanwhile.
    auto messenger = _messenger;
    co_await messenger->callProgram(kKelvaroPlatformChannel, QStringLiteral("platformSessionLock"), ChannelValue());
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::_makeProxiedNativeRequest(ChannelValue arguments) {
    auto request = NativeRequest::fromArguments(arguments);
    // The request runs on a client the companion owns, so whoever calls handleCoreCall() directly
    // must keep the companion alive until the answer, as _dispatch() does.
    co_return co_await _http->perform(std::move(request));
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::_getDeviceType(ChannelValue) {
    co_return QStringLiteral("PC");
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::_copySensitiveDataToClipboard(ChannelValue arguments) {
    const auto map = argumentMap(arguments);
    const auto seconds = requiredInt(map, "secondsToLive");
    // The clamp guards the narrowing to int: 3000000000 becomes 2147483647, where a bare cast
    // would give -1294967296, which copy() takes as never expiring. Negative values become 0,
    // which also keeps the text.
    _clipboard->copy(requiredText(map, "textToCopy"),
                     int(std::clamp<std::int64_t>(seconds, 0, std::numeric_limits<int>::max())));
    co_return true;
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::_clearSensitiveDataFromClipboard(ChannelValue) {
    _clipboard->clearIfStillOurs();
    co_return true;
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::_getBiometryAvailability(ChannelValue) {
    co_return QStringLiteral("not_available");
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::_getKeychainItem(ChannelValue arguments) {
    const auto key = requiredText(argumentMap(arguments), "itemKey");
    auto keychain = _keychain;
    const auto read = co_await keychain->read(key);
    ChannelMap answer;
    answer.insert(QStringLiteral("success"), read.success);
    // A read that succeeds without a value answers success true with both itemValue and error
    // empty, so a caller must check the value itself.
    answer.insert(QStringLiteral("itemValue"), read.value ? ChannelValue(*read.value) : ChannelValue());
    answer.insert(QStringLiteral("error"), read.success ? ChannelValue() : ChannelValue(read.error));
    co_return answer;
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::_upsertBiometricSecureItem(ChannelValue arguments) {
    const auto map = argumentMap(arguments);
    const auto key = requiredText(map, "itemKey");
    const auto value = requiredText(map, "itemValue");
    // Decoded only to check that the value is base64; the decoded bytes are wiped at once and the
    // text is stored as received. A value that fails is answered with an error before the keychain
    // is touched.
    if (auto decoded = base64Decode(value))
        wipe(*decoded);
    else
        co_return ChannelMap{{QStringLiteral("status"), QStringLiteral("error")},
                             {QStringLiteral("error"), QStringLiteral("itemValue must be base64 text")}};
    auto keychain = _keychain;
    const auto error = co_await keychain->write(key, value);
    ChannelMap answer;
    answer.insert(QStringLiteral("status"), error ? QStringLiteral("error") : QStringLiteral("ok"));
    answer.insert(QStringLiteral("error"), error ? ChannelValue(*error) : ChannelValue());
    co_return answer;
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::_getBiometricSecureItem(ChannelValue arguments) {
    argumentMap(arguments);
    // No biometric prompt exists here, so the item is never handed out this way.
    ChannelMap answer;
    answer.insert(QStringLiteral("status"), QStringLiteral("device_not_present"));
    answer.insert(QStringLiteral("error"), QStringLiteral("Biometry is not available on this device"));
    co_return answer;
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::_encryptToStringWithKey(ChannelValue arguments) {
    const auto map = argumentMap(arguments);
    // Read before the key, so that a missing message throws while no decoded key bytes exist that
    // would need wiping.
    const auto message = requiredText(map, "message");
    auto key = key512(map);
    if (!key) co_return errorAnswer(kKeyError);
    ChannelMap answer;
    // Catching here lets refused input become an error answer and still reach the wipe below.
    try {
        answer.insert(QStringLiteral("encryptedMessage"), Key512Cipher::encrypt(message, *key));
    } catch (const std::invalid_argument& e) {
        answer = errorAnswer(QString::fromUtf8(e.what()));
    }
    wipe(*key);
    co_return answer;
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::_decryptStringWithKey(ChannelValue arguments) {
    const auto map = argumentMap(arguments);
    const auto text = requiredText(map, "encryptedMessage");
    auto key = key512(map);
    if (!key) co_return errorAnswer(kKeyError);
    // No value means the text could not be decrypted. The answer then carries an empty text, as it
    // also does for a genuine empty message, so only authenticationSuccess tells the two apart.
    const auto plain = Key512Cipher::decrypt(text, *key);
    wipe(*key);
    ChannelMap answer;
    answer.insert(QStringLiteral("value"), plain.value_or(QString()));
    answer.insert(QStringLiteral("authenticationSuccess"), plain.has_value());
    co_return answer;
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::_hasUpdatesAvailableOnStore(ChannelValue) {
    ChannelMap answer;
    answer.insert(QStringLiteral("status"), QStringLiteral("SUCCESS"));
    answer.insert(QStringLiteral("hasUpdatesAvailable"), false);
    co_return answer;
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::_installStoreUpdate(ChannelValue) {
    ChannelMap answer;
    answer.insert(QStringLiteral("status"), QStringLiteral("NO_UPDATE_AVAILABLE"));
    co_return answer;
}

// Nothing on this machine keeps a window out of screen captures: answering "done" would let a
// screen claim a protection it does not give.
QCoro::Task<ChannelValue> KelvaroCoreDesktop::_enableScreenshotProtection(ChannelValue) {
    // The co_return after it is never reached but makes this a coroutine, so the error is kept in
    // the task and thrown where it is awaited, not at the call.
    throw ChannelErrorReply(kUnavailableCode, QStringLiteral("Screen-capture protection is not available here"));
    co_return ChannelValue();
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::_disableScreenshotProtection(ChannelValue) {
    throw ChannelErrorReply(kUnavailableCode, QStringLiteral("Screen-capture protection is not available here"));
    co_return ChannelValue();
}

QCoro::Task<ChannelValue> KelvaroCoreDesktop::_checkForMsiUpdates(ChannelValue) {
    // No installer updates on this machine: the package manager updates the program.
    co_return ChannelValue();
}

// KELVARO_DATA_DIR wins over the standard location, and an empty one counts as unset. The flavor
// prod uses the base directory itself and dev its dev subfolder; any other name, a misspelt one
// included, lands in beta. No value is returned when no directory can be had.
QCoro::Task<std::optional<QString>> desktopFilesDir(QString flavorName) {
    QString base = qEnvironmentVariable("KELVARO_DATA_DIR");
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty()) co_return std::nullopt;
    const auto own = ownDataDirectory(base);
    if (!own || flavorName == QLatin1String("prod")) co_return own;
    co_return ownDataDirectory(
        QDir(*own).filePath(flavorName == QLatin1String("dev") ? QStringLiteral("dev") : QStringLiteral("beta")));
}

DesktopCompanion registerDesktopCompanion(DesktopCompanionOptions options) {
    auto messenger = options.messenger;
    auto native = std::make_shared<KelvaroCoreDesktop>(std::move(options));
    native->attach();
    auto program = MethodChannelKelvaroCore::registerWith(messenger);
    program->setFilesDirLookup(desktopFilesDir);
    program->setStoreAppCheck([] { return false; });
    // The keychain operations are program code over the channel: without the wrapper each one
    // fails as unimplemented.
    KeychainWrapper::installInto(program, desktopFilesDir);
    // The messenger's handlers hold the companion weakly, so this list is what keeps it alive when
    // the caller drops the returned pair. Each call adds an entry and none is removed.
    static std::vector<DesktopCompanion> kept;  // for the life of the process
    kept.push_back({native, program});
    return kept.back();
}

}  // namespace kelvaro
