#pragma once
// Whole-file reads and atomic, owner-only writes of the files the program keeps.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace kelvaro {

// A file-system failure; the text names the operation, the file name (never the path: it
// holds the user's home directory) and the system's reason.
class FileAccessError : public std::runtime_error {
public:
    FileAccessError(const QString& operation, const QString& path, const QString& reason);
};

// The reason of a failed file operation for a FileAccessError: the text of the errno captured
// right after it, else Qt's text with the path cut down to the file name.
QString fileErrorReason(int error, const QString& qtText, const QString& path);

// Called after each chunk of an atomic write with the bytes written so far. Tests use it
// to fail or kill the writer half-way; production passes nothing.
using WriteProgressHook = std::function<void(qint64 written)>;

// Replaces the file's content with the bytes: written to a temporary file beside it, flushed
// to disk, then renamed over it, so a crash or an error leaves the previous content whole. A
// new file is readable and writable by its owner only.
void writeFileAtomically(const QString& path, const QByteArray& bytes, const WriteProgressHook& hook = {});
void writeTextAtomically(const QString& path, const QString& text, const WriteProgressHook& hook = {});

// Size bounds of the files the program reads back, far above what it ever writes into them:
// a file past its bound is refused instead of filling the memory.
inline constexpr qint64 kSmallFileMaxBytes = qint64(1) << 20;  // identifiers, keys, administrator settings
inline constexpr qint64 kFileMaxBytes = qint64(16) << 20;      // settings, vault list, one day's log
inline constexpr qint64 kDataFileMaxBytes = qint64(1) << 30;   // vault data, shared vaults, caches

// The whole content, or none when the file does not exist. Only a regular file is read (a link
// is followed to one): a directory, a FIFO or a device in its place, or a file over maxBytes,
// fails with FileAccessError before anything waits or is read.
std::optional<QByteArray> readFileIfExists(const QString& path, qint64 maxBytes = kFileMaxBytes);
std::optional<QString> readTextIfExists(const QString& path, qint64 maxBytes = kFileMaxBytes);

// Opens the file for appending, created owner-only when missing, never through a link and only
// when it is a regular file; the descriptor, or FileAccessError.
int openForAppendNoFollow(const QString& path);

bool regularFileExists(const QString& path);
// Deletes the file when it exists.
void deleteFileIfExists(const QString& path);

}  // namespace kelvaro
