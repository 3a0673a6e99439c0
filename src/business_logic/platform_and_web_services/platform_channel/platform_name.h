#pragma once
// The name of the platform the program runs on, as the error reporter's environment and the
// update check use it.

#include <QString>

namespace kelvaro {

class PlatformName {
public:
    PlatformName() = delete;
    // "linux", "windows" or "macos".
    static QString getCurrent();
};

}  // namespace kelvaro
