/*
 * Declares exceptions for operations on shared vaults and contacts, told apart by kind. Two of
 * them carry a text for the catching code, and the others have no fields.
 */
#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

// Since toString() is not overridden, the vault id is available to the catcher but does not appear
// in the diagnostic text.
class SharedVaultSecretKeyDecryptionError final : public UserException {
public:
    explicit SharedVaultSecretKeyDecryptionError(QString sharedVaultId) : sharedVaultId(std::move(sharedVaultId)) {}
    ExceptionKind kind() const override { return ExceptionKind::SharedVaultSecretKeyDecryptionError; }

    const QString sharedVaultId;
};

KELVARO_SIMPLE_EXCEPTION(LastOwnerException, U)
KELVARO_SIMPLE_EXCEPTION(CannotShareAFolderAlreadyContainingASharedFolder, U)
KELVARO_SIMPLE_EXCEPTION(MoveSharedVaultInsideSharedVaultException, U)
KELVARO_SIMPLE_EXCEPTION(ContactInvitationRevokedException, U)
KELVARO_SIMPLE_EXCEPTION(SelfInvitationException, U)
KELVARO_SIMPLE_EXCEPTION(SharedVaultMissingException, U)
KELVARO_SIMPLE_EXCEPTION(SharedVaultAccessRevokedException, U)
// The user's access level in a shared vault does not allow the operation.
KELVARO_SIMPLE_EXCEPTION(SharedVaultAccessDeniedException, U)
KELVARO_SIMPLE_EXCEPTION(PendingInvitationException, U)
KELVARO_SIMPLE_EXCEPTION(RevokedContactException, U)
class ContactMessageDecryptionException final : public ProgrammingError {
public:
    // Unlike the other classes here this is a programming error, so isUserException() is false.
    // The contact's name stays out of the diagnostic text, which is the class name.
    explicit ContactMessageDecryptionException(QString contactName) : contactName(std::move(contactName)) {}
    ExceptionKind kind() const override { return ExceptionKind::ContactMessageDecryptionException; }

    const QString contactName;
};


}  // namespace kelvaro
