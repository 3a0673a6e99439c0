/*
 * Decides shared-vault permissions by comparing two numbers: the user's access level and the least
 * level the operation needs are both turned into a rank, and the operation passes when the first
 * is at least the second. The functions keep no state. An enum value outside the listed cases
 * falls to the strict side on both ends: the weakest rank for a user, the owner's level for an
 * operation.
 */
#include "business_logic/stories/access_policy.h"

namespace kelvaro {

namespace {

// The order is written out here, so comparisons do not depend on how AccessLevel numbers its
// enumerators. A new level needs its own case, or it ranks with BlindAccess.
int rank(AccessLevel level) {
    switch (level) {
        case AccessLevel::BlindAccess: return 0;
        case AccessLevel::ReaderAccess: return 1;
        case AccessLevel::EditorAccess: return 2;
        case AccessLevel::OwnerAccess: return 3;
    }
    return 0;
}

}  // namespace

AccessLevel AccessPolicy::minimumLevel(SharedVaultOperation operation) {
    switch (operation) {
        case SharedVaultOperation::showSecrets: return AccessLevel::ReaderAccess;
        case SharedVaultOperation::addElement:
        case SharedVaultOperation::editElement:
        case SharedVaultOperation::moveWithin:
        case SharedVaultOperation::renameSharedVault: return AccessLevel::EditorAccess;
        case SharedVaultOperation::deleteElement:
        case SharedVaultOperation::moveOut:
        case SharedVaultOperation::manageRecipients:
        case SharedVaultOperation::unshare:
        case SharedVaultOperation::deleteSharedVault:
        case SharedVaultOperation::exportContent: return AccessLevel::OwnerAccess;
    }
    return AccessLevel::OwnerAccess;
}

// EditorAccess (2) passes moveWithin, which needs 2, and is refused deleteElement, which needs 3.
bool AccessPolicy::allows(AccessLevel level, SharedVaultOperation operation) {
    return rank(level) >= rank(minimumLevel(operation));
}

QString AccessPolicy::operationName(SharedVaultOperation operation) {
    switch (operation) {
        case SharedVaultOperation::showSecrets: return QStringLiteral("showSecrets");
        case SharedVaultOperation::addElement: return QStringLiteral("addElement");
        case SharedVaultOperation::editElement: return QStringLiteral("editElement");
        case SharedVaultOperation::moveWithin: return QStringLiteral("moveWithin");
        case SharedVaultOperation::renameSharedVault: return QStringLiteral("renameSharedVault");
        case SharedVaultOperation::deleteElement: return QStringLiteral("deleteElement");
        case SharedVaultOperation::moveOut: return QStringLiteral("moveOut");
        case SharedVaultOperation::manageRecipients: return QStringLiteral("manageRecipients");
        case SharedVaultOperation::unshare: return QStringLiteral("unshare");
        case SharedVaultOperation::deleteSharedVault: return QStringLiteral("deleteSharedVault");
        case SharedVaultOperation::exportContent: return QStringLiteral("exportContent");
    }
    // A value outside the enumerators gives a null string.
    return {};
}

}  // namespace kelvaro
