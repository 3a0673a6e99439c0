#pragma once
// Whole-file reads and atomic, owner-only writes of the files the program keeps.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace kelvaro {

// A file-system failure; the text names the operation, the file name and the system's reason.
class FileAccessError : public std::runtime_error {
public:
    FileAccessError(const QString& operation, const QString& path, const QString& reason);
};

// Called after each chunk of an atomic write with the bytes written so far. Tests use it
// to fail or kill the writer half-way; production passes nothing.
using WriteProgressHook = std::function<void(qint64 written)>;

// Replaces the file's content with the bytes: written to a temporary file beside it, flushed
// to disk, then renamed over it, so a crash or an error leaves the previous content whole. A
// new file is readable and writable by its owner only.
void writeFileAtomically(const QString& path, const QByteArray& bytes, const WriteProgressHook& hook = {});
void writeTextAtomically(const QString& path, const QString& text, const WriteProgressHook& hook = {});

// The whole content, or none when the file does not exist.
std::optional<QByteArray> readFileIfExists(const QString& path);
std::optional<QString> readTextIfExists(const QString& path);

bool regularFileExists(const QString& path);
// Deletes the file when it exists.
void deleteFileIfExists(const QString& path);

}  // namespace kelvaro
