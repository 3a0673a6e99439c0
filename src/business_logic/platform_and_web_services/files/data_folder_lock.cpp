/*
 * Takes a non-blocking exclusive flock on a file inside the data folder and ties it to the
 * lifetime of a move-only object. tryLock() opens the file, checks that it is a regular one, then
 * locks it; the resulting object owns the descriptor, and -1 marks one that owns nothing.
 */
#include "business_logic/platform_and_web_services/files/data_folder_lock.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kelvaro {

std::optional<DataFolderLock> DataFolderLock::tryLock(const QString& directory) {
    const QString path = QDir(directory).filePath(KelvaroFiles::kFilePrefix + kFileName);
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC matters for the lock itself: a descriptor inherited across exec would keep it held
    // after this program ends.
    constexpr int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | flags, S_IRUSR | S_IWUSR);
    // A folder the program may only read still has its lock (a shared lock needs no writing).
    if (descriptor < 0 && (errno == EACCES || errno == EROFS)) descriptor = ::open(name.constData(), O_RDONLY | flags);
    if (descriptor < 0) {
        // Saved at once, since the calls that build the exception may change errno.
        const int error = errno;
        throw FileAccessError(QStringLiteral("open"), path, fileErrorReason(error, {}, path), fileProblemOf(error));
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        throw FileAccessError(QStringLiteral("open"), path, QStringLiteral("not a regular file"),
                              FileProblem::notARegularFile);
    }
    int locked;
    do {
        // flock belongs to the open file, not the process, so a second tryLock() on the same
        // folder within one program also gets none.
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(descriptor);
        // Held elsewhere is an ordinary answer; other errors throw.
        if (error == EWOULDBLOCK) return std::nullopt;
        throw FileAccessError(QStringLiteral("lock"), path, fileErrorReason(error, {}, path), fileProblemOf(error));
    }
    return DataFolderLock(descriptor);
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept : _descriptor(std::exchange(other._descriptor, -1)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    // Without this test, self-assignment would close the descriptor and drop the lock.
    if (this != &other) {
        if (_descriptor >= 0) ::close(_descriptor);
        _descriptor = std::exchange(other._descriptor, -1);
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    // Closing lets the lock go; the file stays, empty, for the next program.
    if (_descriptor >= 0) ::close(_descriptor);
}

}  // namespace kelvaro
