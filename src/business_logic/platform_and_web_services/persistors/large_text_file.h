#pragma once
// Reads and writes of the large persisted texts (vault data, shared vaults, offline caches)
// on a short-lived worker thread, so the event loop never waits on the disk.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kelvaro {

// Replaces the file's content atomically (owner-only, flushed to disk).
QCoro::Task<void> writeTextOnWorker(QString path, QString text);
// The same with the bytes of the text, which the worker lets go once written.
QCoro::Task<void> writeBytesOnWorker(QString path, QByteArray bytes);
// The whole text, or none when the file does not exist.
QCoro::Task<std::optional<QString>> readTextOnWorker(QString path);
// The same as the file's bytes.
QCoro::Task<std::optional<QByteArray>> readBytesOnWorker(QString path);
// Whether the file exists and would be read by readTextOnWorker, without reading it; the same
// failures when something else stands there.
QCoro::Task<bool> readableTextExistsOnWorker(QString path);

}  // namespace kelvaro
