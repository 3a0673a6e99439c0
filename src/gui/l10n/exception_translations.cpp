/*
 * Turns a failure into the sentence shown to the user. An exception_ptr is first converted to the
 * program's own exception type; the pointer overload then passes it to t, or returns the generic
 * sentence when there is none. t switches on the exception's kind, usually looks up a translated
 * text by its id, and fills in details read from the concrete class. Nothing is stored between
 * calls, so a sentence already on screen must be asked for again after a language change.
 */
#include "gui/l10n/exception_translations.h"

#include "foundation/exceptions/exceptions.h"
#include "gui/l10n/localization.h"

#include <QLocale>
#include <QUrl>

#include <algorithm>

// A new kind of exception must get its sentence: a switch that misses one does not compile.
#pragma GCC diagnostic error "-Wswitch"

namespace kelvaro {

namespace {

// Reaches the fields of the concrete class. The cast is not checked at run time: call it only in
// the case whose kind belongs to E, since a wrong pairing is undefined behaviour.
template <typename E>
const E& as(const KelvaroException& exception) {
    return static_cast<const E&>(exception);
}

// Entries named in a sentence, each cut to a readable length (a name may be a value far too long),
// the first twenty of them and their number past that: an import may name a hundred thousand.
QString shortenedNames(const QStringList& entryNames) {
    // Bounds the number of names; the length of each is bounded separately in the loop, so the
    // whole text stays short whatever the input. An empty list gives an empty string.
    constexpr qsizetype kShown = 20;
    QStringList names;
    // first() requires a count within the list's size, hence the min: 3 names take 3, and 25 take
    // 20. A name of 60 UTF-16 units is kept whole, while one of 61 becomes its first 59 and an
    // ellipsis, 60 in all.
    for (const QString& name : entryNames.first(std::min(kShown, entryNames.size())))
        names << (name.size() > 60 ? name.left(59) + QChar(0x2026) : name);
    QString text = names.join(QStringLiteral(", "));
    // The number given is the total, not the remainder: 25 entries show 20 names and then the
    // figure 25. Exactly 20 entries show all their names and no figure.
    if (entryNames.size() > kShown)
        text += QStringLiteral(", ") + qtTrId("import_entries_in_all").arg(formatNumber(double(entryNames.size())));
    return text;
}

}  // namespace

QString genericErrorText() { return qtTrId("error_generic"); }

QString fileProblemText(FileProblem problem) {
    // There is no default label here, because one would silence the compiler's check that each
    // enumerator is handled.
    switch (problem) {
    case FileProblem::accessDenied: return qtTrId("file_problem_access_denied");
    case FileProblem::folder: return qtTrId("file_problem_folder");
    case FileProblem::notARegularFile: return qtTrId("file_problem_not_a_regular_file");
    case FileProblem::link: return qtTrId("file_problem_link");
    case FileProblem::tooLarge: return qtTrId("file_problem_too_large");
    case FileProblem::noSpace: return qtTrId("file_problem_no_space");
    case FileProblem::other: return qtTrId("file_problem_other");
    }
    // Reached only if the value is none of the enumerators, for example one cast from an integer.
    // It gives the same text as other.
    return qtTrId("file_problem_other");
}

// The clock matters to one kind only, the blocked authentication. For the rest the result depends
// on the exception and the current language.
QString KelvaroCoreExceptionTranslations::t(const KelvaroException& e, const Clock& clock) {
    // Each branch returns, so no case runs on into the next. When adding a kind that carries
    // details, add its text with as many place markers as there are values passed to arg.
    switch (e.kind()) {
    case ExceptionKind::UnknownError: return genericErrorText();
    case ExceptionKind::ServerInternalErrorException: return qtTrId("exception_server_internal_error");
    case ExceptionKind::TimeOutAPIException: return qtTrId("exception_time_out_api");
    case ExceptionKind::DeprecatedAppException: return qtTrId("exception_deprecated_app");
    case ExceptionKind::UnexpectedApiResult:
        // The reason phrase goes in as it was received; only the sentence around it is translated.
        return qtTrId("exception_unexpected_api_result").arg(as<UnexpectedApiResult>(e).reasonPhrase);
    case ExceptionKind::NoDataBackupForThisContact: return qtTrId("exception_no_data_backup_for_this_contact");
    case ExceptionKind::CannotDecryptBackupData: return qtTrId("exception_cannot_decrypt_backup_data");
    case ExceptionKind::NoMasterPasswordBackupForThisContact:
        return qtTrId("exception_no_master_password_backup_for_this_contact");
    case ExceptionKind::PasswordBackupFailedException: return qtTrId("exception_password_backup_failed");
    case ExceptionKind::BiometryNotUsedException: return qtTrId("exception_biometry_not_used");
    case ExceptionKind::BiometricFailedDecryptionException: return qtTrId("exception_biometric_failed_decryption");
    case ExceptionKind::BiometricOkButCorruptException: return qtTrId("exception_biometric_ok_but_corrupt");
    case ExceptionKind::BiometricCancelledByUserException: return qtTrId("exception_biometric_cancelled_by_user");
    case ExceptionKind::BiometricFailedAuthException: return qtTrId("exception_biometric_failed_auth");
    case ExceptionKind::BiometricLockoutException: return qtTrId("exception_biometric_lockout");
    case ExceptionKind::BiometricSecurityUpdateRequiredException:
        return qtTrId("exception_biometric_security_update_required");
    case ExceptionKind::BiometricDeviseBusyException: return qtTrId("exception_biometric_device_busy");
    case ExceptionKind::BiometricMissingDeviceException: return qtTrId("exception_biometric_missing_device");
    case ExceptionKind::BiometricNotEnrolledException: return qtTrId("exception_biometric_not_enrolled");
    case ExceptionKind::BiometricDisabledByPolicyException: return qtTrId("exception_biometric_disabled_by_policy");
    case ExceptionKind::BiometricOtherException:
        // The message is optional. When it is absent an empty string fills the marker, so the
        // sentence still appears, without its detail.
        return qtTrId("exception_biometric_other").arg(e.message().value_or(QString()));
    case ExceptionKind::BiometrySetupException: return qtTrId("exception_biometry_setup");
    // This branch looks up no translation. With no message the result is an empty string, not the
    // generic sentence.
    case ExceptionKind::ConnectorForbiddenException:
        // The partner's own words, in its language.
        return e.message().value_or(QString());
    case ExceptionKind::ConnectorAccountConnectionRefusedException:
        return qtTrId("exception_connector_connection_refused")
            .arg(as<ConnectorAccountConnectionRefusedException>(e).statusCode);
    case ExceptionKind::BadCryptoFormatException: return qtTrId("exception_bad_crypto_format");
    case ExceptionKind::CSVWrongFormatException:
        return qtTrId("exception_csv_wrong_format").arg(e.message().value_or(QString()));
    case ExceptionKind::CSVEmptyException: return qtTrId("exception_csv_empty");
    case ExceptionKind::ExportCellTooLongException: {
        const auto& tooLong = as<ExportCellTooLongException>(e);
        return qtTrId("exception_export_cell_too_long").arg(tooLong.entryName, tooLong.column);
    }
    case ExceptionKind::ElementValueTooLargeException: {
        // The limit is written with the locale's digit grouping, and the names pass through
        // shortenedNames because the list and each name in it can be very long.
        const auto& tooLarge = as<ElementValueTooLargeException>(e);
        return qtTrId("exception_element_value_too_large")
            .arg(QLocale().toString(qlonglong(tooLarge.limit)), shortenedNames(tooLarge.entryNames));
    }
    case ExceptionKind::ImportFileRefusedException:
        // A second switch on the cause of the refusal, also without a default so that a new cause
        // must be given a text.
        switch (as<ImportFileRefusedException>(e).problem) {
        case ImportFileProblem::tooLarge: return qtTrId("exception_import_file_too_large");
        case ImportFileProblem::notAWorkbook: return qtTrId("exception_import_file_not_a_workbook");
        case ImportFileProblem::damaged: return qtTrId("exception_import_file_damaged");
        case ImportFileProblem::noEntry: return qtTrId("exception_import_file_no_entry");
        }
        // Needed because the inner switch may match nothing if the value is outside its
        // enumerators; without this return, control would fall into the next case and read the
        // exception as the wrong class.
        return qtTrId("exception_import_file_damaged");
    case ExceptionKind::TooManyImportEntriesException:
        // formatNumber takes a double, which holds whole numbers exactly up to 2^53, so the limit
        // is cast explicitly.
        return qtTrId("exception_import_too_many_entries")
            .arg(formatNumber(double(as<TooManyImportEntriesException>(e).limit)));
    case ExceptionKind::ImportFolderTooDeepException: {
        const auto& tooDeep = as<ImportFolderTooDeepException>(e);
        // The depth fills the first marker and the shortened list of folders the second, so a
        // translation may place them in either order.
        return qtTrId("exception_import_folder_too_deep")
            .arg(formatNumber(double(tooDeep.maxDepth)), shortenedNames(tooDeep.entryNames));
    }
    case ExceptionKind::NotKeepassFileException: return qtTrId("exception_not_keepass_file");
    case ExceptionKind::ReadFilesDirectoryException: return qtTrId("exception_read_files_directory");
    case ExceptionKind::DataFolderInUseException: return qtTrId("exception_data_folder_in_use");
    case ExceptionKind::UnreadableVaultFileException:
        // Two lookups are nested: the file problem is translated first and then inserted as a part
        // of the outer sentence, so both texts must fit together grammatically in each language.
        return qtTrId("exception_unreadable_vault_file").arg(fileProblemText(as<UnreadableVaultFileException>(e).problem));
    case ExceptionKind::ProServerNotFoundException: return qtTrId("exception_pro_server_not_found");
    case ExceptionKind::UnauthorizedEmailAddressException: return qtTrId("exception_unauthorized_email_address");
    case ExceptionKind::UnauthorizedOSException: return qtTrId("exception_unauthorized_os");
    // Two kinds share one sentence: the user is told the same thing for both sorts of revoked
    // device.
    case ExceptionKind::ProDeviceRevokedException:
    case ExceptionKind::PersoDeviceRevokedException: return qtTrId("exception_device_revoked");
    case ExceptionKind::RevokedByAdminException: return qtTrId("exception_revoked_by_admin");
    case ExceptionKind::NewEmailAddressException: return qtTrId("exception_new_email_address");
    case ExceptionKind::PendingAuthorizationException: return qtTrId("exception_pending_authorization");
    case ExceptionKind::PendingAdminAuthorizationException: return qtTrId("exception_pending_admin_authorization");
    case ExceptionKind::WrongValidationCodeException: return qtTrId("exception_wrong_validation_code");
    case ExceptionKind::ExpiredCodeException: return qtTrId("exception_expired_code");
    case ExceptionKind::BadDeviceChallengeResponse: return qtTrId("exception_bad_device_challenge_response");
    case ExceptionKind::AuthBlockedException:
        // The seconds are worked out at the moment of the call and then fixed in the text. A
        // screen that counts down has to ask for the sentence again.
        return qtTrId("exception_auth_blocked").arg(as<AuthBlockedException>(e).seconds(clock));
    case ExceptionKind::OutdatedDataException: return qtTrId("exception_outdated_data");
    case ExceptionKind::PasswordResetRequestNotYetAuthorizedException:
        return qtTrId("exception_password_reset_not_yet_authorized");
    case ExceptionKind::PasswordResetRequestNotFoundException: return qtTrId("exception_password_reset_not_found");
    case ExceptionKind::PasswordResetRequestBadTokenException: return qtTrId("exception_password_reset_bad_token");
    case ExceptionKind::PasswordResetRequestExpiredTokenException:
        return qtTrId("exception_password_reset_expired_token");
    case ExceptionKind::LastOwnerException: return qtTrId("exception_last_owner");
    case ExceptionKind::UnableToDecryptProSharedVaultException:
        return qtTrId("exception_unable_to_decrypt_pro_shared_vault")
            .arg(as<UnableToDecryptProSharedVaultException>(e).name);
    case ExceptionKind::SharedVaultSecretKeyDecryptionError:
        return qtTrId("exception_shared_vault_secret_key_decryption")
            .arg(as<SharedVaultSecretKeyDecryptionError>(e).sharedVaultId);
    case ExceptionKind::ForbiddenOperationWhenOffline: return qtTrId("exception_forbidden_operation_when_offline");
    case ExceptionKind::RevokedContactException: return qtTrId("exception_revoked_contact");
    case ExceptionKind::PendingInvitationException: return qtTrId("exception_pending_invitation");
    case ExceptionKind::SharedVaultAccessRevokedException: return qtTrId("exception_shared_vault_access_revoked");
    case ExceptionKind::SharedVaultAccessDeniedException: return qtTrId("exception_shared_vault_access_denied");
    case ExceptionKind::SharedVaultMissingException: return qtTrId("exception_shared_vault_missing");
    case ExceptionKind::ContactMessageDecryptionException:
        return qtTrId("exception_contact_message_decryption")
            .arg(as<ContactMessageDecryptionException>(e).contactName);
    case ExceptionKind::SelfInvitationException: return qtTrId("exception_self_invitation");
    case ExceptionKind::ContactInvitationRevokedException: return qtTrId("exception_contact_invitation_revoked");
    case ExceptionKind::IncompleteServerUpdateException: return qtTrId("exception_incomplete_server_update");
    case ExceptionKind::WrongMasterPasswordException: return qtTrId("exception_wrong_master_password");
    case ExceptionKind::CorruptedVaultDataException: return qtTrId("exception_corrupted_vault_data");
    case ExceptionKind::EmptyVaultDataException: return qtTrId("exception_empty_vault_data");
    case ExceptionKind::VaultLockedException: return qtTrId("exception_vault_locked");
    case ExceptionKind::DecryptionException: return qtTrId("exception_decryption");
    case ExceptionKind::MissingVaultSyncIdException: return qtTrId("exception_missing_vault_sync_id");
    case ExceptionKind::MoveSharedVaultInsideSharedVaultException:
        return qtTrId("exception_move_shared_vault_inside_shared_vault");
    case ExceptionKind::CannotShareAFolderAlreadyContainingASharedFolder:
        return qtTrId("exception_cannot_share_folder_containing_shared_folder");
    case ExceptionKind::PasswordChangeAbortedForBackupError: return qtTrId("exception_password_change_aborted");
    case ExceptionKind::HttpTransportException: {
        const auto& http = as<HttpTransportException>(e);
        // The address as the user may see it: no credentials, query or fragment on screen.
        const QString shown = QUrl(http.address)
                                  .adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
                                  .toString();
        // All three values go in through one arg call. With chained calls, a percent escape in the
        // address such as "%3A" could be taken for the marker of the next value and be overwritten
        // by the error text.
        return qtTrId("exception_http_transport").arg(http.method, shown, http.error);
    }
    case ExceptionKind::PhysicalTransferBadId: return qtTrId("exception_physical_transfer_bad_id");
    case ExceptionKind::PhysicalTransferBadCode: return qtTrId("exception_physical_transfer_bad_code");
    case ExceptionKind::PhysicalTransferExpired: return qtTrId("exception_physical_transfer_expired");
    case ExceptionKind::PhysicalTransferAlreadyConsumed: return qtTrId("exception_physical_transfer_consumed");
    case ExceptionKind::PairingDataTooLargeException: {
        const auto& tooLarge = as<PairingDataTooLargeException>(e);
        // In whole megabytes (of 2^20 bytes), what is needed rounded up: never shown as the bound.
        constexpr std::int64_t kMegabyte = 1024 * 1024;
        const QLocale locale;
        // The limit is rounded down and the need rounded up. With a limit of 10485760 bytes and a
        // need of 10485761, the sentence says 10 and 11; plain division would say 10 for both and
        // make the refusal look senseless. A need of exactly 10485760 still gives 10, as adding
        // one byte less than a megabyte does not carry an exact multiple over.
        return qtTrId("exception_pairing_data_too_large")
            .arg(locale.toString(qlonglong(tooLarge.limitBytes / kMegabyte)),
                 locale.toString(qlonglong((tooLarge.neededBytes + kMegabyte - 1) / kMegabyte)));
    }
    case ExceptionKind::CannotOpenBrowser:
        return qtTrId("exception_cannot_open_browser").arg(as<CannotOpenBrowser>(e).browserName);
    }
    return genericErrorText();  // not reached: the switch covers every kind
}

// Null is accepted and gives the generic sentence. The default clock is used here; a caller that
// needs another one calls t directly.
QString errorText(const KelvaroException* exception) {
    return exception ? KelvaroCoreExceptionTranslations::t(*exception) : genericErrorText();
}

QString errorText(const std::exception_ptr& error) {
    // The result is kept in a local so that the exception stays alive while the other overload
    // reads it through the raw pointer. A null result, for a failure of another type, takes that
    // overload's generic path.
    const auto exception = asKelvaroException(error);
    return errorText(exception.get());
}

}  // namespace kelvaro
