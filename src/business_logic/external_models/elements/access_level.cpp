/*
 * Converts access levels to and from their wire names and answers what a level permits. An
 * unrecognised name falls to the lowest level, so it never grants more than blind access.
 */
#include "business_logic/external_models/elements/access_level.h"

namespace kelvaro {

template <>
AccessLevel fromName<AccessLevel>(const std::optional<QString>& name) {
    if (!name) return AccessLevel::BlindAccess;
    if (*name == QLatin1String("owner")) return AccessLevel::OwnerAccess;
    if (*name == QLatin1String("editor")) return AccessLevel::EditorAccess;
    if (*name == QLatin1String("reader")) return AccessLevel::ReaderAccess;
    // "blind" has no test of its own and ends here, as does "Owner" with a capital.
    return AccessLevel::BlindAccess;
}

QString toName(AccessLevel level) {
    switch (level) {
        case AccessLevel::BlindAccess:
            return QStringLiteral("blind");
        case AccessLevel::ReaderAccess:
            return QStringLiteral("reader");
        case AccessLevel::EditorAccess:
            return QStringLiteral("editor");
        case AccessLevel::OwnerAccess:
            return QStringLiteral("owner");
    }
    return QStringLiteral("blind");
}

bool seesSecrets(AccessLevel level) {
    // Written as an exclusion, so a level added to the enum would see secrets by default, whereas
    // changesContent would refuse it until listed.
    return level != AccessLevel::BlindAccess;
}

bool changesContent(AccessLevel level) {
    return level == AccessLevel::EditorAccess || level == AccessLevel::OwnerAccess;
}

}  // namespace kelvaro
