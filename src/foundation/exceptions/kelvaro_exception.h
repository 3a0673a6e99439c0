#pragma once
// The root of the program's own exceptions and its two kinds.

#include "foundation/exceptions/exception_table.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace kelvaro {

enum class ExceptionKind {
#define KELVARO_X(cls, family, kind, fields) cls,
    KELVARO_EXCEPTION_TABLE(KELVARO_X)
#undef KELVARO_X
};

inline constexpr int kExceptionClassCount = 0
#define KELVARO_X(cls, family, kind, fields) +1
    KELVARO_EXCEPTION_TABLE(KELVARO_X)
#undef KELVARO_X
    ;

const char* exceptionClassName(ExceptionKind kind);
bool isUserExceptionKind(ExceptionKind kind);

// Frames captured when an exception is built; rendered only when asked.
class CapturedStackTrace;

class KelvaroException : public std::exception {
public:
    ~KelvaroException() override;
    KelvaroException(const KelvaroException&);
    KelvaroException& operator=(const KelvaroException&) = delete;

    virtual ExceptionKind kind() const = 0;
    virtual bool isUserException() const = 0;
    const char* className() const { return exceptionClassName(kind()); }

    // The optional message of the root (set only by the classes that name it).
    const std::optional<QString>& message() const { return _message; }
    // The stack trace: the one the class was given, else the frames captured at construction.
    std::optional<QString> stackTrace() const;

    // The diagnostic text used in logs and reports.
    virtual QString toString() const { return QString::fromLatin1(className()); }
    const char* what() const noexcept override;

protected:
    explicit KelvaroException(std::optional<QString> message = std::nullopt,
                              std::optional<QString> stackTrace = std::nullopt);

private:
    std::optional<QString> _message;
    std::optional<QString> _givenTrace;
    std::shared_ptr<const CapturedStackTrace> _captured;
    mutable std::string _what;
};

class UserException : public KelvaroException {
public:
    bool isUserException() const final { return true; }

protected:
    using KelvaroException::KelvaroException;
};

class ProgrammingError : public KelvaroException {
public:
    bool isUserException() const final { return false; }

protected:
    using KelvaroException::KelvaroException;
};

// Kind queries on any failure.
bool isKelvaroException(const std::exception_ptr& error);
bool isUserException(const std::exception_ptr& error);
bool isProgrammingError(const std::exception_ptr& error);
// The failure as a KelvaroException, or null when it is something else.
std::shared_ptr<const KelvaroException> asKelvaroException(const std::exception_ptr& error);

#define KELVARO_U_BASE UserException
#define KELVARO_P_BASE ProgrammingError

// A class of the table without fields: its diagnostic text is its name.
#define KELVARO_SIMPLE_EXCEPTION(cls, kindLetter)                          \
    class cls final : public KELVARO_##kindLetter##_BASE {                 \
    public:                                                                \
        cls() = default;                                                   \
        ExceptionKind kind() const override { return ExceptionKind::cls; } \
    };

}  // namespace kelvaro
