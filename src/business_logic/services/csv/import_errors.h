#pragma once
// Failures of the import readers that are not the CSV reader's own exceptions. Their texts name
// the problem and never quote the file: its cells hold passwords.

#include <stdexcept>
#include <string>

namespace kelvaro {

// The file's structure cannot be read: a damaged or over-large workbook, malformed XML, an
// entry that lacks a required part.
class ImportFormatError : public std::runtime_error {
public:
    explicit ImportFormatError(const std::string& what) : std::runtime_error(what) {}
};

// A text file (CSV, XML or JSON) whose bytes are not UTF-8.
class ImportEncodingError : public std::runtime_error {
public:
    ImportEncodingError() : std::runtime_error("the import file is not UTF-8 text") {}
};

}  // namespace kelvaro
