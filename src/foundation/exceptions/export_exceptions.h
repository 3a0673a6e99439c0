#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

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

}  // namespace kelvaro
