#pragma once
// The encrypted data file of each personal vault, "v6-vault<i>.DATA.txt". One lock serves the
// files of every vault.

#include "foundation/async.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace kelvaro {

class KelvaroFiles;

class PersoVaultPersistor {
public:
    explicit PersoVaultPersistor(std::shared_ptr<KelvaroFiles> files);

    static QString fileName(std::int64_t vaultIndex);  // "vault<i>.DATA.txt"

    // The file's text as UTF-8 (the writer makes it so: megabytes for a large vault).
    QCoro::Task<void> write(std::int64_t vaultIndex, QByteArray utf8);
    // None when the file does not exist; UnreadableVaultFileException when something else than
    // a readable file of ours stands there.
    QCoro::Task<std::optional<QString>> read(std::int64_t vaultIndex);
    // The same as the file's bytes (ASCII as the writer makes it), for a reader that checks them
    // as they lie: half the memory of the text.
    QCoro::Task<std::optional<QByteArray>> readBytes(std::int64_t vaultIndex);
    // Whether the file exists, without reading it; UnreadableVaultFileException as read would.
    QCoro::Task<bool> exists(std::int64_t vaultIndex);

private:
    std::shared_ptr<KelvaroFiles> _files;
    AsyncMutex _lock;
};

}  // namespace kelvaro
