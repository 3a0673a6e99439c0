/*
 * Names the flavour and holds it in a slot that is written once, before the first read; breaking
 * that order throws.
 */
#include "business_logic/business_state/flags/app_flavor.h"

#include <stdexcept>

namespace kelvaro {

const char* toName(AppFlavor flavor) {
    switch (flavor) {
        case AppFlavor::dev:
            return "dev";
        case AppFlavor::prod:
            return "prod";
    }
    // Reached only by a value outside the enumerators, which counts as prod.
    return "prod";
}

void AppFlavorValue::set(AppFlavor flavor) {
    if (_flavor) throw std::logic_error("the app flavor is already set");
    _flavor = flavor;
}

AppFlavor AppFlavorValue::get() const {
    if (!_flavor) throw std::logic_error("the app flavor is read before it is set");
    return *_flavor;
}

}  // namespace kelvaro
