#pragma once
// The build flavour. Under dev the error reporter runs the application without starting error
// reporting; this program always runs as prod. Each device environment holds its own.

#include <optional>

namespace kelvaro {

enum class AppFlavor { dev, prod };

const char* toName(AppFlavor flavor);

// Written once at start-up, before any screen reads it.
class AppFlavorValue {
public:
    // A second write is a programming error (std::logic_error).
    void set(AppFlavor flavor);
    // Reading before the write is a programming error (std::logic_error).
    AppFlavor get() const;
    bool isSet() const { return _flavor.has_value(); }

private:
    std::optional<AppFlavor> _flavor;
};

}  // namespace kelvaro
