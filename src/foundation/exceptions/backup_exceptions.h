/*
 * Declares the exception types for backups of the master password and of data, through the shared
 * macro and without fields of their own here.
 */
#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

KELVARO_SIMPLE_EXCEPTION(PasswordChangeAbortedForBackupError, P)
KELVARO_SIMPLE_EXCEPTION(PasswordBackupFailedException, P)
KELVARO_SIMPLE_EXCEPTION(NoMasterPasswordBackupForThisContact, P)
KELVARO_SIMPLE_EXCEPTION(NoDataBackupForThisContact, P)
KELVARO_SIMPLE_EXCEPTION(CannotDecryptBackupData, P)

}  // namespace kelvaro
