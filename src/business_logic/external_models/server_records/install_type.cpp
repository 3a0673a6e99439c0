/*
 * Converts the installation kind to and from text; reading never fails, since unknown text falls
 * to msi.
 */
#include "business_logic/external_models/server_records/install_type.h"

namespace kelvaro {

InstallType installTypeFromJson(const std::optional<QString>& text) {
    // The comparison is exact: "Store" gives msi.
    if (!text || *text == QLatin1String("store")) return InstallType::store;
    return InstallType::msi;
}

QString toName(InstallType type) {
    switch (type) {
        case InstallType::store:
            return QStringLiteral("store");
        case InstallType::msi:
            return QStringLiteral("msi");
    }
    // Reached only by a value outside the enumeration, such as one made by a cast; without it the
    // function would end with no result.
    return QStringLiteral("msi");
}

QString toString(InstallType type) {
    return QStringLiteral("InstallType.") + toName(type);
}

}  // namespace kelvaro
