#pragma once
// Failures of the import readers besides the CSV reader's own exceptions. Their texts name the
// problem and never quote the file: its cells hold passwords.

#include "foundation/exceptions/export_exceptions.h"

#include <QString>

#include <stdexcept>
#include <string>

namespace kelvaro {

// Refuses the whole file: the problem is what the user is told, the detail (a part, a cap) goes
// to the log.
[[noreturn]] inline void refuseImportFile(ImportFileProblem problem, const std::string& detail) {
    throw ImportFileRefusedException(problem, QString::fromStdString(detail));
}

// A text file (CSV, XML or JSON) whose bytes are not UTF-8.
class ImportEncodingError : public std::runtime_error {
public:
    ImportEncodingError() : std::runtime_error("the import file is not UTF-8 text") {}
};

}  // namespace kelvaro
