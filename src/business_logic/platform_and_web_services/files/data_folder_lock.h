#pragma once
// One program at a time on a data folder: the program holds the lock of its folder for its whole
// life, so that two programs never read and write the same vaults. The lock is the system's
// (flock on "v6-instance.lock"): it goes with the program, even when the program is killed.

#include <QString>

#include <optional>

namespace kelvaro {

class DataFolderLock {
public:
    inline static const QString kFileName = QStringLiteral("instance.lock");

    // The lock of the folder, or none when another program holds it. FileAccessError when the
    // lock's file cannot be opened (a link or a folder in its place, a folder closed to writing).
    static std::optional<DataFolderLock> tryLock(const QString& directory);

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

private:
    explicit DataFolderLock(int descriptor) : _descriptor(descriptor) {}
    int _descriptor = -1;
};

}  // namespace kelvaro
