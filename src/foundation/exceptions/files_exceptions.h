#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

// What stands in the way of one file of the data folder, in terms the user can be told.
enum class FileProblem {
    accessDenied,     // the system refuses access (modes, ownership)
    folder,           // a folder stands at the file's place
    notARegularFile,  // a FIFO, a device or a socket stands there
    link,             // a symbolic link stands there
    tooLarge,         // far larger than anything the program writes there
    noSpace,          // the disk (or the user's quota) is full
    other,
};

// Why the data folder cannot be had.
enum class DataFolderProblem {
    unknown,
    noLocation,         // the system names no place for it
    notAFolder,         // a file stands where the folder should be
    parentNotWritable,  // its parent exists but the folder cannot be created in it
    cannotCreate,       // any other reason it cannot be created
};

class ReadFilesDirectoryException final : public ProgrammingError {
public:
    // The reason, when known, says why the directory cannot be had; never its path.
    explicit ReadFilesDirectoryException(std::optional<QString> reason = std::nullopt,
                                         DataFolderProblem problem = DataFolderProblem::unknown)
        : ProgrammingError(std::move(reason)), problem(problem) {}
    ExceptionKind kind() const override { return ExceptionKind::ReadFilesDirectoryException; }
    QString toString() const override;

    const DataFolderProblem problem;
};

// The data file of a personal vault is there but cannot be read as a file: the user is told
// what stands in its way.
class UnreadableVaultFileException final : public UserException {
public:
    explicit UnreadableVaultFileException(FileProblem problem) : problem(problem) {}
    ExceptionKind kind() const override { return ExceptionKind::UnreadableVaultFileException; }
    QString toString() const override;

    const FileProblem problem;
};

// Another program holds the data folder: this one must not open its vaults.
KELVARO_SIMPLE_EXCEPTION(DataFolderInUseException, U)

}  // namespace kelvaro
