#pragma once
// Whole-file reads and atomic, owner-only writes of the files the program keeps.

#include "foundation/exceptions/files_exceptions.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace kelvaro {

// A file-system failure; the text names the operation, the file name (never the path: it
// holds the user's home directory) and the system's reason. The problem says the same in terms
// the user can be told.
class FileAccessError : public std::runtime_error {
public:
    FileAccessError(const QString& operation, const QString& path, const QString& reason,
                    FileProblem problem = FileProblem::other);
    FileProblem problem() const { return _problem; }
    // The file's name, never its path.
    const QString& fileName() const { return _fileName; }

private:
    FileProblem _problem;
    QString _fileName;
};

// The reason of a failed file operation for a FileAccessError: the text of the errno captured
// right after it, else Qt's text with the path cut down to the file name.
QString fileErrorReason(int error, const QString& qtText, const QString& path);
// What an errno says stands in the way.
FileProblem fileProblemOf(int error);

// Whether a link at a file's own path is followed. The files the program keeps are never read
// or written through one: a link placed there would send their content elsewhere, or read
// someone else's file as theirs. Files the user chooses (imports, exports) may be links.
enum class Links { refuse, follow };

// Called after each chunk of an atomic write with the bytes written so far. Tests use it
// to fail or kill the writer half-way; production passes nothing.
using WriteProgressHook = std::function<void(qint64 written)>;

// Replaces the file's content with the bytes: written to a temporary file beside it, flushed
// to disk, then renamed over it, so a crash or an error leaves the previous content whole. A
// new file is readable and writable by its owner only. With Links::refuse, whatever stands at
// the path (a link, a FIFO) is replaced, never written through; a folder there fails.
void writeFileAtomically(const QString& path, const QByteArray& bytes, const WriteProgressHook& hook = {},
                         Links links = Links::refuse);
void writeTextAtomically(const QString& path, const QString& text, const WriteProgressHook& hook = {},
                         Links links = Links::refuse);

// Size bounds of the files the program reads back, far above what it ever writes into them:
// a file past its bound is refused instead of filling the memory.
inline constexpr qint64 kSmallFileMaxBytes = qint64(1) << 20;  // identifiers, keys, administrator settings
inline constexpr qint64 kFileMaxBytes = qint64(16) << 20;      // settings, vault list, one day's log
inline constexpr qint64 kDataFileMaxBytes = qint64(1) << 30;   // vault data, shared vaults, caches

// The whole content, or none when the file does not exist. Only a regular file is read (with
// Links::follow, a link is followed to one): a directory, a FIFO or a device in its place, a
// link refused, or a file over maxBytes, fails with FileAccessError before anything waits or is
// read.
std::optional<QByteArray> readFileIfExists(const QString& path, qint64 maxBytes = kFileMaxBytes,
                                           Links links = Links::refuse);
std::optional<QString> readTextIfExists(const QString& path, qint64 maxBytes = kFileMaxBytes,
                                        Links links = Links::refuse);
// Whether the file exists, checked as readFileIfExists would read it (the same failures, with
// the same FileAccessError), without reading it.
bool readableFileExists(const QString& path, qint64 maxBytes = kFileMaxBytes, Links links = Links::refuse);

// Moves whatever stands at the path (a file, a folder, a FIFO, a link) beside it as
// "<file name>.unreadable-<n>", n the first number free, and answers that name; none when
// nothing is there. Nothing is opened or read. FileAccessError when it cannot be moved.
std::optional<QString> setAside(const QString& path);
// "<path>.unreadable-<n>".
QString setAsidePath(const QString& path, int n);

// Opens the file for appending, created owner-only when missing, never through a link and only
// when it is a regular file; the descriptor, or FileAccessError.
int openForAppendNoFollow(const QString& path);

bool regularFileExists(const QString& path);
// Deletes the file when it exists.
void deleteFileIfExists(const QString& path);

}  // namespace kelvaro
