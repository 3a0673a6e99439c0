/*
 * Declares the failure to start a browser, carrying what its process left behind for the
 * diagnostic text.
 */
#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

class CannotOpenBrowser final : public ProgrammingError {
public:
    CannotOpenBrowser(QString browserName, int exitCode, QString errorOutput)
        : browserName(std::move(browserName)), exitCode(exitCode), errorOutput(std::move(errorOutput)) {}
    ExceptionKind kind() const override { return ExceptionKind::CannotOpenBrowser; }
    QString toString() const override;

    // Const fields keep the values fixed once thrown: the exception can be copied but not
    // assigned.
    const QString browserName;
    const int exitCode;
    const QString errorOutput;
};


}  // namespace kelvaro
