/*
 * Encrypts and decrypts text with libsodium's secretbox, under a random key taken from the keyring
 * or from a key file. Protecting settles on one source and keeps it. Each protected text names its
 * source, so unprotecting loads the key of that source, whichever one new texts use. Keys are
 * loaded under the key lock and then cached for the life of the object, which lets the encryption
 * itself run outside the lock.
 */
#include "business_logic/platform_and_web_services/persistors/user_data_protector.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/services/cryptography/secret_bytes.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

namespace kelvaro {

namespace {

// "kelvaroProtected1:<keyring|file>:<base64 of nonce and secret box>"
const QString kPrefix = QStringLiteral("kelvaroProtected1:");
const QString kKeyringEntry = QStringLiteral("user-data-protection-key");
constexpr std::size_t kKeySize = crypto_secretbox_KEYBYTES;

std::unique_ptr<SecretBytes> newKey() {
    auto key = std::make_unique<SecretBytes>(kKeySize);
    randombytes_buf(key->data(), key->size());
    return key;
}

// None when the text is not a well-formed key.
std::unique_ptr<SecretBytes> keyFromText(const QString& text) {
    // Whitespace around the key, such as a final newline, is tolerated; any other character
    // outside the Base64 alphabet makes the decoding fail.
    auto result = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QByteArray& decoded = result.decoded;
    std::unique_ptr<SecretBytes> key;
    if (result && std::size_t(decoded.size()) == kKeySize)
        key = std::make_unique<SecretBytes>(SecretBytes::copyOf(BytesView(decoded)));
    // Runs for a refused key too, so a decoded value of the wrong length is also cleared.
    wipe(decoded);
    return key;
}

}  // namespace

UserDataProtector::UserDataProtector(std::shared_ptr<SecretKeyring> keyring, QString keyFilePath)
    : _keyring(std::move(keyring)), _keyFilePath(std::move(keyFilePath)) {
    // A result of 1 means the library was already initialised, so only a negative one is a
    // failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

// Defined here because the header only declares SecretBytes, and destroying the key pointers needs
// the complete type.
UserDataProtector::~UserDataProtector() = default;

std::shared_ptr<UserDataProtector> UserDataProtector::forCurrentUser() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dir.isEmpty())
        dir = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("Kelvaro");
    return std::make_shared<UserDataProtector>(std::make_shared<QtKeychainKeyring>(QStringLiteral("Kelvaro")),
                                               QDir(dir).filePath(QStringLiteral("user-data-protection.key")));
}

bool UserDataProtector::isProtected(const QString& text) {
    return text.startsWith(kPrefix);
}

QString UserDataProtector::_sourceName(Source source) {
    return source == Source::keyring ? QStringLiteral("keyring") : QStringLiteral("file");
}

const SecretBytes* UserDataProtector::_cached(Source source) const {
    return source == Source::keyring ? _keyringKey.get() : _fileKey.get();
}

// Fills the source's cache slot, or leaves it null when there is no key to use; callers look at
// the slot afterwards. A stored key that is malformed throws instead. Callers hold _keyLock,
// because the keyring calls can suspend between the check of the slot and its filling.
QCoro::Task<void> UserDataProtector::_loadKey(Source source, bool createIfMissing) {
    if (_cached(source)) co_return;
    if (source == Source::keyring) {
        if (!_keyring) co_return;
        const auto found = co_await _keyring->read(kKeyringEntry);
        if (found.status == SecretKeyring::Status::found) {
            _keyringKey = keyFromText(found.value);
            if (!_keyringKey) throw ProtectedDataError();  // never replace a key others may depend on
        } else if (found.status == SecretKeyring::Status::notFound && createIfMissing) {
            auto key = newKey();
            // The key is adopted only once the keyring has stored it; otherwise texts would be
            // encrypted with a key that is lost when the program ends.
            if (co_await _keyring->write(kKeyringEntry, key->toBase64())) _keyringKey = std::move(key);
        }
        co_return;
    }
    if (auto text = readTextIfExists(_keyFilePath)) {
        _fileKey = keyFromText(*text);
        if (!_fileKey) throw ProtectedDataError();
        co_return;
    }
    if (!createIfMissing) co_return;
    auto key = newKey();
    const QString dir = QFileInfo(_keyFilePath).absolutePath();
    if (!QDir().mkpath(dir)) throw FileAccessError(QStringLiteral("create"), dir, QStringLiteral("mkpath failed"));
    QByteArray encoded = key->toBase64().toLatin1();
    writeFileAtomically(_keyFilePath, encoded);
    wipe(encoded);
    // Cached last, so an exception while saving leaves no key in use that the file does not hold.
    _fileKey = std::move(key);
}

QCoro::Task<UserDataProtector::Source> UserDataProtector::_writingSource() {
    if (_writeSource) co_return *_writeSource;
    // The keyring when a keyring service runs, else the key file.
    co_await _loadKey(Source::keyring, true);
    // The slot is null when the keyring is absent, cannot be reached or refused the new key. A
    // malformed entry has already thrown, so it does not lead to the key file.
    if (_keyringKey) {
        _writeSource = Source::keyring;
    } else {
        co_await _loadKey(Source::file, true);
        _writeSource = Source::file;
    }
    co_return *_writeSource;
}

QCoro::Task<QString> UserDataProtector::protect(QString plain) {
    Source source;
    {
        auto guard = co_await _keyLock.lock();
        source = co_await _writingSource();
    }
    // A filled slot is never replaced, so this pointer stays valid after the lock is released.
    const SecretBytes* key = _cached(source);
    QByteArray message = plain.toUtf8();
    // Layout: 24 bytes of nonce, 16 of authentication tag, then the ciphertext, as long as the
    // message. A 5-byte message gives 45 bytes, or 60 Base64 characters.
    QByteArray sealed(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + message.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    // Each text needs a fresh nonce, since reusing one under the same key would break the
    // encryption. It is stored in front because opening needs it again.
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()), std::size_t(message.size()), out,
                          key->data());
    wipe(message);
    co_return kPrefix + _sourceName(source) + QLatin1Char(':') + QString::fromLatin1(sealed.toBase64());
}

QCoro::Task<QString> UserDataProtector::unprotect(QString text) {
    if (!isProtected(text)) throw ProtectedDataError();
    // For "kelvaroProtected1:file:QUJD" the body is "file:QUJD": the colon is at 4, the source
    // name is "file" and the data starts at 5.
    const QString body = text.mid(kPrefix.size());
    const qsizetype colon = body.indexOf(QLatin1Char(':'));
    if (colon < 0) throw ProtectedDataError();
    const QString sourceName = body.left(colon);
    Source source;
    if (sourceName == _sourceName(Source::keyring))
        source = Source::keyring;
    else if (sourceName == _sourceName(Source::file))
        source = Source::file;
    else
        throw ProtectedDataError();
    {
        auto guard = co_await _keyLock.lock();
        // No key is created here: a new one could not open a text that already exists.
        co_await _loadKey(source, false);
    }
    const SecretBytes* key = _cached(source);
    if (!key) throw ProtectedDataError();
    const auto decoded =
        QByteArray::fromBase64Encoding(body.mid(colon + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& sealed = decoded.decoded;
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Exactly 40 bytes is valid and stands for the empty text; anything shorter would give the
    // message a negative size.
    if (!decoded || sealed.size() < overhead) throw ProtectedDataError();
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray message(sealed.size() - overhead, '\0');
    // The tag is checked as part of opening, so a wrong key and altered data both end here, with
    // no partial text returned.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()), in + crypto_secretbox_NONCEBYTES,
                                   std::size_t(sealed.size()) - crypto_secretbox_NONCEBYTES, in, key->data()) != 0)
        throw ProtectedDataError();
    QString plain = QString::fromUtf8(message);
    wipe(message);
    co_return plain;
}

}  // namespace kelvaro
