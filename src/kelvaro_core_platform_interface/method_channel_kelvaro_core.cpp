/*
 * Carries out the platform operations by sending method calls over the companion's channel and
 * turning the answers into typed results. Biometric items and keychain deletion go through
 * _keychainWrapper instead, and the files directory comes from a lookup function whose result is
 * cached. In the other direction, the companion reports the progress of a store update through a
 * handler that passes it to the callback of the running update. registerWith() must be used to set
 * all this up, as it makes the object shared, installs it as the process-wide instance and
 * connects the handler.
 */
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"

#include "foundation/base64.h"
#include "foundation/json_io.h"
#include "kelvaro_core_platform_interface/channel_readers.h"
#include "kelvaro_core_platform_interface/companion_errors.h"

namespace kelvaro {

namespace {

// Steps 2 and 3 shared by the two key operations: no answer, or an "error", fails.
ChannelMap keyOperationAnswer(const ChannelValue& answer, const char* method) {
    const auto map = channel::asOptMap(answer);
    if (!map) throw CompanionError(QLatin1String(method) + QStringLiteral(" answered nothing"));
    // The presence of the key decides, not its value: {"error": none} also fails, with the text
    // "null", and so does an error that is not a text.
    if (map->contains(QStringLiteral("error"))) {
        const auto error = channel::textOrAbsent(map->value(QStringLiteral("error")));
        throw CompanionError(error.value_or(QStringLiteral("null")));
    }
    return *map;
}

}  // namespace

MethodChannelKelvaroCore::MethodChannelKelvaroCore(std::shared_ptr<ChannelMessenger> messenger)
    : _channel(kKelvaroCoreChannel, std::move(messenger)) {}

MethodChannelKelvaroCore::~MethodChannelKelvaroCore() = default;

std::shared_ptr<MethodChannelKelvaroCore> MethodChannelKelvaroCore::registerWith(
    std::shared_ptr<ChannelMessenger> messenger) {
    // The handler cannot be installed in the constructor: weak_from_this() is empty until a shared
    // pointer owns the object.
    auto implementation = std::make_shared<MethodChannelKelvaroCore>(std::move(messenger));
    KelvaroCorePlatform::setInstance(implementation);
    implementation->installNativeMethodCallHandler();
    return implementation;
}

void MethodChannelKelvaroCore::installNativeMethodCallHandler() {
    // A strong pointer would close a cycle, since this object holds the messenger through _channel
    // and the messenger holds the handler. Once the object is gone, the handler still answers none
    // but does nothing.
    std::weak_ptr<MethodChannelKelvaroCore> weak = weak_from_this();
    _channel.setMethodCallHandler([weak](QString method, ChannelValue arguments) -> QCoro::Task<ChannelValue> {
        if (auto self = weak.lock()) self->nativeMethodCallHandler(method, arguments);
        co_return ChannelValue();
    });
}

void MethodChannelKelvaroCore::nativeMethodCallHandler(const QString& method, const ChannelValue& arguments) {
    // Other methods, and progress that arrives while no update is running, are dropped silently.
    if (method != QLatin1String("storeUpdateProgress") || !_progressCallback) return;
    // An integer counts as well, so 1 arrives as 1.0; a value that is not a number is ignored.
    if (const auto progress = channel::realOrAbsent(arguments)) {
        auto callback = _progressCallback;  // the callback may start or end an update
        callback(*progress);
    }
}

QCoro::Task<std::optional<ChannelMap>> MethodChannelKelvaroCore::sendNativeRequest(NativeRequest request) {
    const auto answer =
        co_await _channel.invokeMethod(QStringLiteral("makeProxiedNativeRequest"), request.toArguments());
    co_return channel::asOptMap(answer);
}

QCoro::Task<std::optional<QString>> MethodChannelKelvaroCore::getFilesDir(QString flavorName) {
    if (_filesDir) {
        // A copy: this compiler moves a member named in co_return, which would empty the cache.
        std::optional<QString> kept = _filesDir;
        co_return kept;
    }
    if (!_filesDirLookup) throw UnimplementedOperationError();
    // Keeps this object alive over the await, because _filesDir is read and written afterwards.
    auto self = weak_from_this().lock();
    // The copy keeps the running function independent of the member while the call is suspended.
    auto lookup = _filesDirLookup;
    const auto found = co_await lookup(std::move(flavorName));
    // Only a found directory is kept: the next call asks again otherwise.
    if (found && !_filesDir) _filesDir = found;
    // When two first calls overlap, the one that finds a directory first fills the cache, yet both
    // return what their own lookup found.
    co_return found;
}

QCoro::Task<std::optional<QString>> MethodChannelKelvaroCore::getDeviceType() {
    const auto answer = co_await _channel.invokeMethod(QStringLiteral("getDeviceType"));
    co_return channel::asOptText(answer);
}

QCoro::Task<void> MethodChannelKelvaroCore::copySensitiveDataToClipboard(QString text, int secondsToLive) {
    ChannelMap arguments;
    arguments.insert(QStringLiteral("textToCopy"), text);
    arguments.insert(QStringLiteral("secondsToLive"), secondsToLive);
    // The answer is ignored, but an error reply or a missing handler still raises here.
    co_await _channel.invokeMethod(QStringLiteral("copySensitiveDataToClipboard"), arguments);
}

QCoro::Task<void> MethodChannelKelvaroCore::clearSensitiveDataFromClipboard() {
    co_await _channel.invokeMethod(QStringLiteral("clearSensitiveDataFromClipboard"));
}

QCoro::Task<BiometryAvailabilityStatus> MethodChannelKelvaroCore::getBiometryAvailability() {
    const auto answer = co_await _channel.invokeMethod(QStringLiteral("getBiometryAvailability"));
    // An answer that is not a text is passed on as absent instead of raising.
    co_return getBiometryAvailabilityStatusFromString(channel::textOrAbsent(answer));
}

QCoro::Task<BiometryGetResult> MethodChannelKelvaroCore::getBiometricSecureItem(QString itemName,
                                                                                QString biometricPrompt,
                                                                                QString biometricPromptCancel,
                                                                                QString flavorName) {
    // The local copy serves the whole call, even if the member is changed during the await.
    // Without a wrapper the operation fails just like the base default; the two methods below do
    // the same.
    auto wrapper = _keychainWrapper;
    if (!wrapper) throw UnimplementedOperationError();
    co_return co_await wrapper->retrieveBiometricSecureValue(std::move(itemName), std::move(biometricPrompt),
                                                             std::move(biometricPromptCancel), std::move(flavorName));
}

QCoro::Task<BiometryUpsertResult> MethodChannelKelvaroCore::upsertBiometricSecureItem(QString itemName, QString value,
                                                                                      QString flavorName) {
    auto wrapper = _keychainWrapper;
    if (!wrapper) throw UnimplementedOperationError();
    co_return co_await wrapper->upsertBiometricSecureValue(std::move(itemName), std::move(value),
                                                           std::move(flavorName));
}

QCoro::Task<KeychainDeleteResult> MethodChannelKelvaroCore::deleteKeychainItem(QString itemName, QString flavorName) {
    auto wrapper = _keychainWrapper;
    if (!wrapper) throw UnimplementedOperationError();
    co_return co_await wrapper->deleteSecureValue(std::move(itemName), std::move(flavorName));
}

QCoro::Task<QString> MethodChannelKelvaroCore::encryptToStringWithKey(QString message, QByteArray key) {
    ChannelMap arguments;
    arguments.insert(QStringLiteral("message"), message);
    // The key travels as base64 text; its 64 bytes are the 512 bits (64 x 8) in the argument name.
    arguments.insert(QStringLiteral("key512Base64"), base64Encode(key));
    const auto answer = co_await _channel.invokeMethod(QStringLiteral("encryptToStringWithKey"), arguments);
    const auto map = keyOperationAnswer(answer, "encryptToStringWithKey");
    const auto encrypted = channel::readOptText(map, QStringLiteral("encryptedMessage"));
    // readOptText raises by itself for a wrong type but gives absent for a missing or none entry,
    // so that case needs its own error.
    if (!encrypted) throw JsonFormatError("encryptedMessage", "text");
    co_return *encrypted;
}

QCoro::Task<DecryptionResult> MethodChannelKelvaroCore::decryptStringWithKey(QString encryptedMessage, QByteArray key) {
    ChannelMap arguments;
    arguments.insert(QStringLiteral("encryptedMessage"), encryptedMessage);
    arguments.insert(QStringLiteral("key512Base64"), base64Encode(key));
    const auto answer = co_await _channel.invokeMethod(QStringLiteral("decryptStringWithKey"), arguments);
    const auto map = keyOperationAnswer(answer, "decryptStringWithKey");
    const auto authenticated = channel::readOptBool(map, QStringLiteral("authenticationSuccess"));
    // A missing flag must not read as false, which would report a malformed answer as a failed
    // authentication.
    if (!authenticated) throw JsonFormatError("authenticationSuccess", "boolean");
    const auto value = channel::readOptText(map, QStringLiteral("value"));
    // Required whatever the flag says: {"authenticationSuccess": false} alone raises, while the
    // same answer with a "value" text gives DecryptionResult::error().
    if (!value) throw JsonFormatError("value", "text");
    // A text that does not authenticate still comes with a "value", which is not kept.
    co_return *authenticated ? DecryptionResult::success(*value) : DecryptionResult::error();
}

QCoro::Task<HasUpdatesAvailableOnStoreResponse> MethodChannelKelvaroCore::hasUpdatesAvailableOnStore() {
    const auto answer = co_await _channel.invokeMethod(QStringLiteral("hasUpdatesAvailableOnStore"));
    co_return hasUpdatesAvailableOnStoreResponseFromMap(answer);
}

QCoro::Task<StoreUpdateResponse> MethodChannelKelvaroCore::installWindowsStoreUpdate(
    StoreUpdateProgressCallback onProgress) {
    // Holds this object until the end, as _progressCallback is cleared after the await.
    auto self = weak_from_this().lock();
    // Installed again because the channel has a single program handler, which may have been
    // replaced since registration.
    installNativeMethodCallHandler();
    // Set before the call goes out, so that the first progress report already finds its receiver.
    _progressCallback = std::move(onProgress);
    ChannelValue answer;
    std::exception_ptr failure;
    try {
        answer = co_await _channel.invokeMethod(QStringLiteral("installStoreUpdate"));
    } catch (...) {
        // Kept for later so that success and failure both pass through the clearing of the
        // callback below.
        failure = std::current_exception();
    }
    // From here on a late progress report finds no callback and is dropped. Clearing also releases
    // whatever the callback had captured.
    _progressCallback = nullptr;
    if (failure) std::rethrow_exception(failure);
    co_return storeUpdateResponseFromMap(answer);
}

bool MethodChannelKelvaroCore::isStoreApp() {
    // Without a check the answer is false, unlike the base class, which answers true.
    return _storeAppCheck ? _storeAppCheck() : false;
}

QCoro::Task<KeychainGetResult> MethodChannelKelvaroCore::getKeychainItem(QString itemKey) {
    ChannelMap arguments;
    arguments.insert(QStringLiteral("itemKey"), itemKey);
    const auto answer = co_await _channel.invokeMethod(QStringLiteral("getKeychainItem"), arguments);
    // No answer gives a result without success, not an exception.
    co_return KeychainGetResult::fromMap(answer);
}

QCoro::Task<KeychainUpsertResult> MethodChannelKelvaroCore::upsertKeychainItem(QString itemKey,
                                                                               QString itemValueBase64) {
    ChannelMap arguments;
    arguments.insert(QStringLiteral("itemKey"), itemKey);
    // Sent as given: the caller has to encode the value beforehand, since no encoding takes place
    // here.
    arguments.insert(QStringLiteral("itemValue"), itemValueBase64);
    const auto answer = co_await _channel.invokeMethod(QStringLiteral("upsertBiometricSecureItem"), arguments);
    co_return KeychainUpsertResult::fromMap(answer);
}

// Asks over the channel directly, whereas getBiometricSecureItem goes through the wrapper; no
// flavor name is sent.
QCoro::Task<BiometryGetResult> MethodChannelKelvaroCore::getBiometricKeychainItem(QString itemKey,
                                                                                  QString biometricPrompt,
                                                                                  QString biometricPromptCancel) {
    ChannelMap arguments;
    arguments.insert(QStringLiteral("biometricPrompt"), biometricPrompt);
    arguments.insert(QStringLiteral("biometricPromptCancel"), biometricPromptCancel);
    arguments.insert(QStringLiteral("itemKey"), itemKey);
    const auto answer = co_await _channel.invokeMethod(QStringLiteral("getBiometricSecureItem"), arguments);
    co_return BiometryGetResult::fromMap(answer);
}

}  // namespace kelvaro
