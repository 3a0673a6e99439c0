#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

// Wraps a failure that is not one of the program's own; keeps its text and trace.
class UnknownError final : public ProgrammingError {
public:
    explicit UnknownError(std::exception_ptr failure);
    ExceptionKind kind() const override { return ExceptionKind::UnknownError; }
    const std::exception_ptr& failure() const { return _failure; }
    QString toString() const override;

private:
    std::exception_ptr _failure;
};


}  // namespace kelvaro
