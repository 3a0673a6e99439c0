#pragma once
// The app files directory and the names of the files in it: every file the program keeps
// is "v6-" followed by the name its owner chooses.

#include <QFileInfoList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace kelvaro {

class KelvaroFiles {
public:
    // Answers the directory, or none when it cannot be found.
    using DirectoryLookup = std::function<std::optional<QString>()>;

    inline static const QString kFilePrefix = QStringLiteral("v6-");

    explicit KelvaroFiles(DirectoryLookup lookup);
    // Over a known directory (tests, simulated devices); created when missing.
    static std::shared_ptr<KelvaroFiles> inDirectory(const QString& directory);
    // Over this machine's directory (defaultFilesDirectory()).
    static std::shared_ptr<KelvaroFiles> forThisMachine();

    // The directory, looked up at the first call and kept; ReadFilesDirectoryException while
    // the lookup answers none or fails (the next call asks again).
    QString filesDir();

    // The path of "v6-" + name; neither creates nor opens the file. The name must be a bare
    // file name: one holding a path separator is refused (std::invalid_argument).
    QString getFile(const QString& name);

    // Every entry at the top level (files, directories, links, FIFOs alike), links not
    // followed, in the order the system lists them.
    QFileInfoList listDirectoryContent();
    // Deletes every regular file whose name starts with "v6-" + prefix.
    void deleteAllFilesStartingWith(const QString& prefix);
    // Whether a regular file's name starts with "v6-" + prefix.
    bool hasFileStartingWith(const QString& prefix);
    // Whether anything (a file, a folder, a link, a FIFO) has a name starting with "v6-" + prefix.
    bool hasEntryStartingWith(const QString& prefix);

private:
    DirectoryLookup _lookup;
    std::mutex _mutex;  // the directory may be first asked for from a worker thread
    std::optional<QString> _directory;
};

// The program's own data directory at the path, as an absolute path. One that is missing is
// created readable by its owner only (its missing parents with the usual mode). One that exists
// keeps its mode: the program never changes a directory it did not create, and warns when
// other users can read it. ReadFilesDirectoryException, with the reason, when it is not a
// directory or cannot be created.
QString requireOwnDataDirectory(const QString& path);
// The same, none instead of the failure.
std::optional<QString> ownDataDirectory(const QString& path);

// The directory named by KELVARO_DATA_DIR when set, else the per-user application data
// location (which may not exist yet).
QString defaultFilesDirectoryPath();
// That directory through ownDataDirectory.
std::optional<QString> defaultFilesDirectory();

// The stem of every per-vault file name: "vault" + index. Refuses a negative index, which
// no vault list holds (std::invalid_argument).
QString vaultFileStem(std::int64_t vaultIndex);

}  // namespace kelvaro
