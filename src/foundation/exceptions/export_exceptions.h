#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <QStringList>

#include <cstdint>
#include <optional>

namespace kelvaro {

KELVARO_SIMPLE_EXCEPTION(NotKeepassFileException, U)
KELVARO_SIMPLE_EXCEPTION(CSVEmptyException, U)
class CSVWrongFormatException final : public ProgrammingError {
public:
    explicit CSVWrongFormatException(QString message) : ProgrammingError(std::move(message)) {}
    ExceptionKind kind() const override { return ExceptionKind::CSVWrongFormatException; }
    QString toString() const override;
};

// A value longer than a cell of the export format can hold. The entry's name is kept for the
// screen's message only: the diagnostic text gives the entry's number and the column.
class ExportCellTooLongException final : public UserException {
public:
    ExportCellTooLongException(QString entryName, qsizetype entryNumber, QString column, qsizetype length)
        : entryName(std::move(entryName)), entryNumber(entryNumber), column(std::move(column)), length(length) {}
    ExceptionKind kind() const override { return ExceptionKind::ExportCellTooLongException; }
    QString toString() const override;

    const QString entryName;
    const qsizetype entryNumber;  // from 1, in the order of the file
    const QString column;         // as the file's header names it
    const qsizetype length;       // in UTF-16 code units
};

// Entries holding a value too long to be synchronised, left out of an import or refused by a
// form's story. Their names are kept for the screen's message only: the diagnostic text gives
// their count and the limit.
class ElementValueTooLargeException final : public UserException {
public:
    ElementValueTooLargeException(QStringList entryNames, qsizetype limit)
        : entryNames(std::move(entryNames)), limit(limit) {}
    ExceptionKind kind() const override { return ExceptionKind::ElementValueTooLargeException; }
    QString toString() const override;

    const QStringList entryNames;
    const qsizetype limit;  // in UTF-16 code units
};

// Entries of an import placed in a folder higher than their file's: their folder path nests
// deeper than a vault's folders may. Their names are kept for the screen's message only: the
// diagnostic text gives their count and the depth.
class ImportFolderTooDeepException final : public UserException {
public:
    ImportFolderTooDeepException(QStringList entryNames, qsizetype maxDepth)
        : entryNames(std::move(entryNames)), maxDepth(maxDepth) {}
    ExceptionKind kind() const override { return ExceptionKind::ImportFolderTooDeepException; }
    QString toString() const override;

    const QStringList entryNames;
    const qsizetype maxDepth;  // in folders, the vault's root not counted
};

// An import file that gives more entries than one import takes: refused before anything of it is
// queued.
class TooManyImportEntriesException final : public UserException {
public:
    explicit TooManyImportEntriesException(qsizetype limit) : limit(limit) {}
    ExceptionKind kind() const override { return ExceptionKind::TooManyImportEntriesException; }
    QString toString() const override;

    const qsizetype limit;
};

// Why an import file is refused before anything of it is read into the vault, in terms the user
// can be told.
enum class ImportFileProblem {
    tooLarge,      // it unpacks, or its cells repeat, past what any export holds
    notAWorkbook,  // an ".xlsx" file that is no workbook
    damaged,       // its structure cannot be read (a broken archive, malformed XML, a missing part)
    noEntry,       // it reads, but gives no account or code
};

// An import file refused as a whole. The detail names the part and the cap for the log (never a
// cell: they hold passwords); the user is told the problem.
class ImportFileRefusedException final : public UserException {
public:
    ImportFileRefusedException(ImportFileProblem problem, QString detail)
        : UserException(std::move(detail)), problem(problem) {}
    ExceptionKind kind() const override { return ExceptionKind::ImportFileRefusedException; }
    QString toString() const override;

    const ImportFileProblem problem;
};

}  // namespace kelvaro
