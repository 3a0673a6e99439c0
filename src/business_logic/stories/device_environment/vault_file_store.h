#pragma once
// Where a device reads and writes its personal vault files: the vault file persistor in the
// program; something that can fail on demand in tests.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace kelvaro {

class PersoVaultPersistor;

class VaultFileStore {
public:
    virtual ~VaultFileStore() = default;
    // Replaces the file atomically with the UTF-8 of its text: a failed or interrupted write
    // leaves the previous file.
    virtual QCoro::Task<void> write(std::int64_t vaultIndex, QByteArray utf8) = 0;
    // None when there is no file.
    virtual QCoro::Task<std::optional<QString>> read(std::int64_t vaultIndex) = 0;
    // The same as the file's bytes, which an unlock checks and decrypts as they lie.
    virtual QCoro::Task<std::optional<QByteArray>> readBytes(std::int64_t vaultIndex) = 0;
    // Whether there is a file, without reading it; fails as read would when something else
    // than a readable file stands there.
    virtual QCoro::Task<bool> exists(std::int64_t vaultIndex) = 0;
};

class PersistorVaultFileStore final : public VaultFileStore {
public:
    explicit PersistorVaultFileStore(std::shared_ptr<PersoVaultPersistor> persistor);
    QCoro::Task<void> write(std::int64_t vaultIndex, QByteArray utf8) override;
    QCoro::Task<std::optional<QString>> read(std::int64_t vaultIndex) override;
    QCoro::Task<std::optional<QByteArray>> readBytes(std::int64_t vaultIndex) override;
    QCoro::Task<bool> exists(std::int64_t vaultIndex) override;

private:
    std::shared_ptr<PersoVaultPersistor> _persistor;
};

}  // namespace kelvaro
