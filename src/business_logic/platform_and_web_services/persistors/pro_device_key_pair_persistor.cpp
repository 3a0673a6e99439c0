/*
 * Keeps a key pair per vault as protected JSON text in a small file. Typed pairs are converted to
 * and from JSON objects on top of the JSON methods, which do the protecting and the file access.
 * Those two take the lock, so set and get must not take it themselves.
 */
#include "business_logic/platform_and_web_services/persistors/pro_device_key_pair_persistor.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/persistors/user_data_protector.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "foundation/json_io.h"
#include "kelvaro_core_platform_interface/cryptography_types.h"

namespace kelvaro {

ProDeviceKeyPairPersistor::ProDeviceKeyPairPersistor(std::shared_ptr<KelvaroFiles> files,
                                                     std::shared_ptr<UserDataProtector> protector, QString fileSuffix)
    : _files(std::move(files)), _protector(std::move(protector)), _fileSuffix(std::move(fileSuffix)) {}

// For vault 2 and the suffix "deviceAuthenticationKeyPair.txt" this gives
// "vault2.deviceAuthenticationKeyPair.txt".
QString ProDeviceKeyPairPersistor::fileName(std::int64_t vaultIndex) const {
    return vaultFileStem(vaultIndex) + QLatin1Char('.') + _fileSuffix;
}

QCoro::Task<void> ProDeviceKeyPairPersistor::setJson(std::int64_t vaultIndex, boost::json::object pair) {
    auto guard = co_await _lock.lock();
    QByteArray plain = QByteArray::fromStdString(json::write(pair));
    // Protection comes before the file is touched: if it throws, the pair stored earlier stays as
    // it was.
    const QString protectedText = co_await _protector->protect(QString::fromUtf8(plain));
    wipe(plain);
    writeTextAtomically(_files->getFile(fileName(vaultIndex)), protectedText);
}

QCoro::Task<std::optional<boost::json::object>> ProDeviceKeyPairPersistor::getJson(std::int64_t vaultIndex) {
    auto guard = co_await _lock.lock();
    auto text = readTextIfExists(_files->getFile(fileName(vaultIndex)), kSmallFileMaxBytes);
    // None means only that there is no file; a failure to unprotect or parse comes out as an
    // exception, so it is not mistaken for a missing pair.
    if (!text) co_return std::nullopt;
    // Earlier installations wrote the plain JSON.
    if (UserDataProtector::isProtected(*text)) text = co_await _protector->unprotect(*text);
    co_return json::asObject(json::parse(text->toStdString()), "<key pair>");
}

QCoro::Task<void> ProDeviceKeyPairPersistor::set(std::int64_t vaultIndex, Base64KeyPair pair) {
    co_await setJson(vaultIndex, pair.toJson());
}

// Reading a plain file does not rewrite it; it becomes protected the next time a pair is set.
QCoro::Task<std::optional<Base64KeyPair>> ProDeviceKeyPairPersistor::get(std::int64_t vaultIndex) {
    const auto json = co_await getJson(vaultIndex);
    if (!json) co_return std::nullopt;
    co_return Base64KeyPair::fromJson(*json);
}

}  // namespace kelvaro
