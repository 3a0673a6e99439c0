#pragma once
// Where the companion keeps its keychain items. Production uses the operating system's
// keyring through QtKeychain; tests give an in-memory backend so they never touch a real one.

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kelvaro {

class KeychainBackend {
public:
    struct ReadResult {
        bool success = false;
        std::optional<QString> value;  // absent when no such item exists
        QString error;                 // set when success is false
    };

    virtual ~KeychainBackend() = default;
    // A missing item is a success without a value.
    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    // The error text, or none when the item was stored.
    virtual QCoro::Task<std::optional<QString>> write(QString key, QString value) = 0;
};

class QtKeychainBackend final : public KeychainBackend {
public:
    explicit QtKeychainBackend(QString service = QStringLiteral("Kelvaro")) : _service(std::move(service)) {}
    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<std::optional<QString>> write(QString key, QString value) override;

private:
    QString _service;
};

}  // namespace kelvaro
