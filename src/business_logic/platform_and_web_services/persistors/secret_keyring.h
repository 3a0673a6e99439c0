#pragma once
// The operating system's keyring, behind a seam so tests never touch a real one.

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace kelvaro {

class SecretKeyring {
public:
    enum class Status { found, notFound, unavailable };
    struct ReadResult {
        Status status = Status::unavailable;
        QString value;
    };

    virtual ~SecretKeyring() = default;
    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    // False when the keyring cannot store it (no keyring service, access refused).
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
};

// The desktop keyring (Secret Service on Linux) through QtKeychain.
class QtKeychainKeyring final : public SecretKeyring {
public:
    explicit QtKeychainKeyring(QString service) : _service(std::move(service)) {}
    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;

private:
    QString _service;
};

}  // namespace kelvaro
