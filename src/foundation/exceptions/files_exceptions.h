#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

class ReadFilesDirectoryException final : public ProgrammingError {
public:
    // The reason, when known, says why the directory cannot be had; never its path.
    explicit ReadFilesDirectoryException(std::optional<QString> reason = std::nullopt)
        : ProgrammingError(std::move(reason)) {}
    ExceptionKind kind() const override { return ExceptionKind::ReadFilesDirectoryException; }
    QString toString() const override;
};

}  // namespace kelvaro
