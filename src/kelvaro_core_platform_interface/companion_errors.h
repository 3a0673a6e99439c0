#pragma once
// Failures of companion operations that are not the program's own exceptions.

#include <QString>

#include <stdexcept>

namespace kelvaro {

// An operation that the installed implementation does not provide. It carries no message.
class UnimplementedOperationError : public std::logic_error {
public:
    UnimplementedOperationError() : std::logic_error("UnimplementedError") {}
};

// The companion answered with an "error" text, or with nothing where an answer was due.
class CompanionError : public std::runtime_error {
public:
    explicit CompanionError(const QString& error) : std::runtime_error(error.toStdString()), error(error) {}
    const QString error;
};

}  // namespace kelvaro
