/*
 * Builds the stack trace, class name and diagnostic text behind the program's exceptions, and
 * sorts a std::exception_ptr into user exception, programming error or neither. The name and kind
 * lookups expand the same exception table as the ExceptionKind enum, so a new row reaches all of
 * them. The kind queries all go through asKelvaroException, which rethrows the pointer to find out
 * what it holds.
 */
#include "foundation/exceptions/kelvaro_exception.h"

#include "foundation/exceptions/exceptions.h"

#include <boost/stacktrace.hpp>

#include <sstream>

namespace kelvaro {

class CapturedStackTrace {
public:
    // Skips the 3 innermost frames and keeps at most 48.
    CapturedStackTrace() : frames(3, 48) {}
    boost::stacktrace::stacktrace frames;
};

const char* exceptionClassName(ExceptionKind kind) {
    switch (kind) {
#define KELVARO_X(cls, family, k, fields) \
    case ExceptionKind::cls: return #cls;
        KELVARO_EXCEPTION_TABLE(KELVARO_X)
#undef KELVARO_X
    }
    return "KelvaroException";
}

bool isUserExceptionKind(ExceptionKind kind) {
    switch (kind) {
// The kind letter is turned into text and its first character compared, so U gives true and P
// false.
#define KELVARO_X(cls, family, k, fields) \
    case ExceptionKind::cls: return #k[0] == 'U';
        KELVARO_EXCEPTION_TABLE(KELVARO_X)
#undef KELVARO_X
    }
    return false;
}

KelvaroException::KelvaroException(std::optional<QString> message, std::optional<QString> stackTrace)
    : _message(std::move(message)),
      _givenTrace(std::move(stackTrace)),
      _captured(std::make_shared<const CapturedStackTrace>()) {}

// A copy shares the captured frames, so its trace stays that of the first construction.
KelvaroException::KelvaroException(const KelvaroException&) = default;
KelvaroException::~KelvaroException() = default;

std::optional<QString> KelvaroException::stackTrace() const {
    if (_givenTrace) return _givenTrace;
    if (!_captured) return std::nullopt;
    std::ostringstream out;
    out << _captured->frames;
    return QString::fromStdString(out.str());
}

const char* KelvaroException::what() const noexcept {
    try {
        // The text is kept in the object because the returned pointer must outlive this call.
        if (_what.empty()) _what = toString().toStdString();
        return _what.c_str();
    } catch (...) {
        return "KelvaroException";
    }
}

std::shared_ptr<const KelvaroException> asKelvaroException(const std::exception_ptr& error) {
    if (!error) return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const KelvaroException& e) {
        // The exception object lives as long as some exception_ptr refers to it.
        return std::shared_ptr<const KelvaroException>(std::make_shared<std::exception_ptr>(error), &e);
    } catch (...) {
        return nullptr;
    }
}

bool isKelvaroException(const std::exception_ptr& error) { return asKelvaroException(error) != nullptr; }

bool isUserException(const std::exception_ptr& error) {
    auto e = asKelvaroException(error);
    return e && e->isUserException();
}

// Not the negation of isUserException: both are false for a null pointer or a foreign exception.
bool isProgrammingError(const std::exception_ptr& error) {
    auto e = asKelvaroException(error);
    return e && !e->isUserException();
}

}  // namespace kelvaro
