#pragma once
// Platform answers asked once at start-up.

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace kelvaro {

// The platform's answers (false on desktop systems; tests use a fake).
class PlatformQueries {
public:
    virtual ~PlatformQueries() = default;
    virtual QCoro::Task<bool> isIOS16OrLess() = 0;
    virtual QCoro::Task<bool> isChromeOS() = 0;
};

class PlatformFlagAlreadySet : public std::logic_error {
public:
    PlatformFlagAlreadySet() : std::logic_error("isIOS16OrLess is already set") {}
};

// Where the answer of checkIOS16OrLess is kept (one per device environment); it can be set only once.
class PlatformFlags {
public:
    // False until checkIOS16OrLess has stored the platform's answer.
    bool isIOS16OrLess() const { return _isIOS16OrLess.value_or(false); }
    bool isIOS16OrLessKnown() const { return _isIOS16OrLess.has_value(); }
    // Throws PlatformFlagAlreadySet when the flag is already set.
    void setIOS16OrLess(bool value);

private:
    std::optional<bool> _isIOS16OrLess;
};

// Awaits the platform's answer and stores it in flags; a second call fails with
// PlatformFlagAlreadySet.
QCoro::Task<void> checkIOS16OrLess(std::shared_ptr<PlatformQueries> platform, PlatformFlags& flags);
// Awaits the platform's ChromeOS answer and keeps nothing.
QCoro::Task<void> fetchIsChromeOS(std::shared_ptr<PlatformQueries> platform);

}  // namespace kelvaro
