#pragma once
// Reads and writes of the large persisted texts (vault data, shared vaults, offline caches)
// on a short-lived worker thread, so the event loop never waits on the disk. What is written
// is read back with the same bound on its size: a text past it is refused when it is written
// (FileAccessError, FileProblem::tooLarge, the file as it was), not when it is next read.

#include "business_logic/platform_and_web_services/files/file_io.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kelvaro {

// Replaces the file's content atomically (owner-only, flushed to disk).
QCoro::Task<void> writeTextOnWorker(QString path, QString text, qint64 maxBytes = kDataFileMaxBytes);
// The same with the bytes of the text, which the worker lets go once written.
QCoro::Task<void> writeBytesOnWorker(QString path, QByteArray bytes, qint64 maxBytes = kDataFileMaxBytes);
// The whole text, or none when the file does not exist.
QCoro::Task<std::optional<QString>> readTextOnWorker(QString path, qint64 maxBytes = kDataFileMaxBytes);
// The same as the file's bytes.
QCoro::Task<std::optional<QByteArray>> readBytesOnWorker(QString path, qint64 maxBytes = kDataFileMaxBytes);
// Whether the file exists and would be read by readTextOnWorker, without reading it; the same
// failures when something else stands there.
QCoro::Task<bool> readableTextExistsOnWorker(QString path, qint64 maxBytes = kDataFileMaxBytes);

}  // namespace kelvaro
