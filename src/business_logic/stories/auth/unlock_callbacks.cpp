/*
 * Gives an unlock error its text: the enumerator's bare name, and that name prefixed with the
 * enum's own.
 */
#include "business_logic/stories/auth/unlock_callbacks.h"

namespace kelvaro {

const char* toName(UiStoryOnSelectVaultForUnlockErrors value) {
    switch (value) {
        case UiStoryOnSelectVaultForUnlockErrors::pendingAdminAuthorization:
            return "pendingAdminAuthorization";
        case UiStoryOnSelectVaultForUnlockErrors::deactivatedByAdmin:
            return "deactivatedByAdmin";
        case UiStoryOnSelectVaultForUnlockErrors::deviceRevoked:
            return "deviceRevoked";
        case UiStoryOnSelectVaultForUnlockErrors::connectionIssue:
            return "connectionIssue";
        case UiStoryOnSelectVaultForUnlockErrors::outdatedBiometricPassword:
            return "outdatedBiometricPassword";
        case UiStoryOnSelectVaultForUnlockErrors::outdatedBiometricPasswordTemporized:
            return "outdatedBiometricPasswordTemporized";
    }
    // The switch has no default, so a compiler that checks enum switches can point out an
    // enumerator added without a name. Only a value outside the enumerators, made by a cast, gets
    // here.
    return "unknown";
}

QString toString(UiStoryOnSelectVaultForUnlockErrors value) {
    return QStringLiteral("UiStoryOnSelectVaultForUnlockErrors.") + QLatin1String(toName(value));
}

}  // namespace kelvaro
