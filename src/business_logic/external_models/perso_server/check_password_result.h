#pragma once
// The outcome of checking a master-password candidate.

#include "foundation/date_time.h"
#include "foundation/exceptions/kelvaro_exception.h"

#include <memory>
#include <variant>

namespace kelvaro {

struct CheckPasswordSuccess {};
struct CheckPasswordFailed {};
// Attempts are blocked until this date.
struct CheckPasswordTemporized {
    DateTime until;
};
// The check itself failed; the program's own exception when it was one.
struct CheckPasswordError {
    std::shared_ptr<const KelvaroException> exception;
};

using CheckPasswordResult =
    std::variant<CheckPasswordSuccess, CheckPasswordFailed, CheckPasswordTemporized, CheckPasswordError>;

}  // namespace kelvaro
