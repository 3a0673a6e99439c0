#pragma once
// What this device's two key-pair files of each pro vault share: the pair kept protected for the
// current user, one file per vault, "v6-vault<i>." and the file's own suffix. A file holding the
// plain JSON of an earlier installation is still read; the next set writes it protected.

#include "foundation/async.h"

#include <boost/json/object.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace kelvaro {

struct Base64KeyPair;
class KelvaroFiles;
class UserDataProtector;

class ProDeviceKeyPairPersistor {
public:
    ProDeviceKeyPairPersistor(std::shared_ptr<KelvaroFiles> files, std::shared_ptr<UserDataProtector> protector,
                              QString fileSuffix);

    QString fileName(std::int64_t vaultIndex) const;  // "vault<i>." + suffix

    // The pair's JSON object ({"public", "private"}), written protected.
    QCoro::Task<void> setJson(std::int64_t vaultIndex, boost::json::object pair);
    // None when the file is missing; fails when the text is neither this user's protected
    // text nor a plain JSON object.
    QCoro::Task<std::optional<boost::json::object>> getJson(std::int64_t vaultIndex);

    QCoro::Task<void> set(std::int64_t vaultIndex, Base64KeyPair pair);
    QCoro::Task<std::optional<Base64KeyPair>> get(std::int64_t vaultIndex);

private:
    std::shared_ptr<KelvaroFiles> _files;
    std::shared_ptr<UserDataProtector> _protector;
    QString _fileSuffix;
    AsyncMutex _lock;
};

}  // namespace kelvaro
