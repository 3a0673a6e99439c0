/*
 * Maps the target system, fixed at compile time, to a lowercase name; targets other than Windows
 * and macOS count as "linux".
 */
#include "business_logic/platform_and_web_services/platform_channel/platform_name.h"

namespace kelvaro {

QString PlatformName::getCurrent() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

}  // namespace kelvaro
