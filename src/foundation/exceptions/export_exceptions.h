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


}  // namespace kelvaro
