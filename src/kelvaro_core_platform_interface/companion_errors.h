#pragma once
// Failures of companion operations that are not the program's own exceptions.

#include <QString>

#include <stdexcept>

namespace kelvaro {

// An operation or a case that the program does not provide. Without a message of its own its
// text is "UnimplementedError".
class UnimplementedOperationError : public std::logic_error {
public:
    UnimplementedOperationError() : std::logic_error("UnimplementedError") {}
    explicit UnimplementedOperationError(const char* message) : std::logic_error(message) {}
};

// The companion answered with an "error" text, or with nothing where an answer was due.
class CompanionError : public std::runtime_error {
public:
    explicit CompanionError(const QString& error) : std::runtime_error(error.toStdString()), error(error) {}
    const QString error;
};

}  // namespace kelvaro
