#pragma once
// Protection of stored secrets for the current user: a random key held by the keyring (or,
// where no keyring service runs, in an owner-only key file) encrypts the text. Protected
// texts carry a prefix, so plain texts written by earlier versions are still told apart.

#include "business_logic/platform_and_web_services/persistors/secret_keyring.h"
#include "foundation/async.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace kelvaro {

class SecretBytes;

// A protected text that this user's key does not open (other user, lost key, damaged text).
class ProtectedDataError : public std::runtime_error {
public:
    ProtectedDataError() : std::runtime_error("Protected data cannot be opened for the current user") {}
};

class UserDataProtector {
public:
    // keyring may be null: the key file alone is then used.
    UserDataProtector(std::shared_ptr<SecretKeyring> keyring, QString keyFilePath);
    ~UserDataProtector();
    UserDataProtector(const UserDataProtector&) = delete;
    UserDataProtector& operator=(const UserDataProtector&) = delete;

    // The desktop keyring, with a key file in the user's configuration directory.
    static std::shared_ptr<UserDataProtector> forCurrentUser();

    static bool isProtected(const QString& text);

    QCoro::Task<QString> protect(QString plain);
    // Throws ProtectedDataError when the text was not protected with this user's key.
    QCoro::Task<QString> unprotect(QString text);

private:
    enum class Source { keyring, file };
    static QString _sourceName(Source source);

    QCoro::Task<Source> _writingSource();
    QCoro::Task<void> _loadKey(Source source, bool createIfMissing);
    const SecretBytes* _cached(Source source) const;

    std::shared_ptr<SecretKeyring> _keyring;
    QString _keyFilePath;
    AsyncMutex _keyLock;  // two first writers must not make two keys
    std::optional<Source> _writeSource;
    std::unique_ptr<SecretBytes> _keyringKey;
    std::unique_ptr<SecretBytes> _fileKey;
};

}  // namespace kelvaro
