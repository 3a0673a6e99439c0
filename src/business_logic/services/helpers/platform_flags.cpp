/*
 * Stores one platform answer in a write-once flag and awaits another without keeping it.
 */
#include "business_logic/services/helpers/platform_flags.h"

namespace kelvaro {

void PlatformFlags::setIOS16OrLess(bool value) {
    // Tests whether a value is stored, not what it is: a stored false also blocks a second call.
    if (_isIOS16OrLess) throw PlatformFlagAlreadySet();
    _isIOS16OrLess = value;
}

// The flags are held by reference and must outlive the task.
QCoro::Task<void> checkIOS16OrLess(std::shared_ptr<PlatformQueries> platform, PlatformFlags& flags) {
    const bool answer = co_await platform->isIOS16OrLess();
    flags.setIOS16OrLess(answer);
}

QCoro::Task<void> fetchIsChromeOS(std::shared_ptr<PlatformQueries> platform) {
    co_await platform->isChromeOS();
}

}  // namespace kelvaro
