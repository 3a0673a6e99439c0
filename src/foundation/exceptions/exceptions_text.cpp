// Diagnostic texts of the exceptions that carry fields.
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/exceptions/server_answer_redaction.h"

namespace kelvaro {

// Text and trace are drawn from failure before it is moved into _failure, since the base class is
// initialised first. An empty trace becomes nullopt, so "no trace" has one form.
UnknownError::UnknownError(std::exception_ptr failure)
    : ProgrammingError(describeError(failure),
                       [&]() -> std::optional<QString> {
                           QString t = stackTraceOf(failure);
                           if (t.isEmpty()) return std::nullopt;
                           return t;
                       }()),
      _failure(std::move(failure)) {}

QString UnknownError::toString() const {
    return QStringLiteral("UnknownError: ") + message().value_or(QString());
}

QString BiometrySetupException::toString() const {
    return message() ? QStringLiteral("BiometrySetupException ") + *message()
                     : QStringLiteral("BiometrySetupException");
}

QString BiometricOtherException::toString() const {
    return QStringLiteral("BiometricOtherException ") + message().value_or(QString());
}

QString ReadFilesDirectoryException::toString() const {
    return message() ? QStringLiteral("ReadFilesDirectoryException: ") + *message()
                     : QStringLiteral("ReadFilesDirectoryException");
}

QString UnreadableVaultFileException::toString() const {
    // Indexed by the enumerator's position, so the names must follow the order of FileProblem:
    // folder is 1 and gives "a folder". A new enumerator needs its name at the same place, or the
    // lookup reads the wrong text or past the end.
    static const char* const names[] = {"access denied", "a folder", "not a regular file", "a link", "too large",
                                        "disk full",     "other"};
    return QStringLiteral("UnreadableVaultFileException: ") + QString::fromLatin1(names[int(problem)]);
}

QString CannotOpenBrowser::toString() const {
    return QStringLiteral("CannotOpenBrowser ") + browserName + QStringLiteral(", exitCode: ") +
           QString::number(exitCode) + QStringLiteral(", stderr: ") + errorOutput;
}

QString ConnectorAccountConnectionRefusedException::toString() const {
    return QStringLiteral("ConnectorAccountConnectionRefusedException ") + QString::number(statusCode);
}

// The partner's message is for the user's eyes (message()); it may name the user, so the
// diagnostic text gives only its length.
QString ConnectorForbiddenException::toString() const {
    // Counts UTF-16 code units, so an emoji outside the basic plane adds 2. A message of 42 units
    // gives "(message of 42 characters)".
    return QStringLiteral("ConnectorForbiddenException (message of ") +
           QString::number(message().value_or(QString()).size()) + QStringLiteral(" characters)");
}

QString UnableToDecryptProSharedVaultException::toString() const {
    return QStringLiteral("UnableToDecryptProSharedVaultException ") + QString::number(sharedVaultId) +
           QStringLiteral(", ") + name;
}

QString CSVWrongFormatException::toString() const {
    return QStringLiteral("CSVWrongFormatException ") + message().value_or(QString());
}

QString HttpTransportException::toString() const {
    return QStringLiteral("HttpTransportException: ") + method + QStringLiteral(" request to ") + address +
           QStringLiteral(" threw ") + error;
}

// Copies the address, status, reason and body out of the response, so the exception can be built
// from it in one step; context is the caller's own note.
UnexpectedApiResult UnexpectedApiResult::fromResponse(const KelvaroApiResponse& response,
                                                      std::optional<QString> context) {
    return UnexpectedApiResult(response.url, response.statusCode, response.reasonPhrase, response.body,
                               std::move(context));
}

QString UnexpectedApiResult::toString() const {
    // The address is held as received and redacted only here, so code that logs the url field
    // itself must redact it too. The body is left out of the text, and a missing context shows as
    // "-".
    return QStringLiteral("UnexpectedApiResult: ") + redactedUrl(url) + QStringLiteral(" returned ") +
           QString::number(statusCode) + QStringLiteral(", ") + reasonPhrase + QStringLiteral(", ") +
           context.value_or(QStringLiteral("-"));
}

// Only the shape of the body and the redacted address are stored, so the raw texts do not travel
// with the exception. The kelvaro:: prefix is needed because the member bodyShape hides the
// function of that name.
ServerInternalErrorException::ServerInternalErrorException(int statusCode, const QString& body, const QString& url)
    : statusCode(statusCode), bodyShape(kelvaro::bodyShape(body)), url(redactedUrl(url)) {}

QString ServerInternalErrorException::toString() const {
    // The url was already redacted by the constructor, so it is written as it stands.
    return QStringLiteral("ServerInternalErrorException: ") + url + QStringLiteral(" returned ") +
           QString::number(statusCode) + QStringLiteral(", ") + bodyShape;
}

// The difference is taken between instants, so a UTC retry date compares correctly with a local
// clock. With 2.9 s left it gives 2; 0.9 s after the date it gives 0, and 1.5 s after it gives -1,
// so callers must expect zero and negative values.
std::int64_t AuthBlockedException::seconds(const Clock& clock) const {
    // Integer division truncates toward zero, as the rule asks.
    return nextRetryDate.microsSince(clock.now()) / 1'000'000;
}

QString ExportCellTooLongException::toString() const {
    // Entry 3 with 40000 units in column "notes" reads "entry 3, column notes, 40000 characters".
    return QStringLiteral("ExportCellTooLongException: entry %1, column %2, %3 characters")
        .arg(entryNumber)
        .arg(column)
        .arg(length);
}

QString ElementValueTooLargeException::toString() const {
    // Only the size of the name list is written; the names themselves stay in the field.
    return QStringLiteral("ElementValueTooLargeException: %1 entries, a value over %2 characters")
        .arg(entryNames.size())
        .arg(limit);
}

QString PairingDataTooLargeException::toString() const {
    return QStringLiteral("PairingDataTooLargeException: %1 bytes needed, at most %2 in a transfer")
        .arg(neededBytes)
        .arg(limitBytes);
}

QString ImportFolderTooDeepException::toString() const {
    return QStringLiteral("ImportFolderTooDeepException: %1 entries, a folder path over %2 levels")
        .arg(entryNames.size())
        .arg(maxDepth);
}

QString TooManyImportEntriesException::toString() const {
    // Gives the limit alone, as the exception does not hold how many entries the file had.
    return QStringLiteral("TooManyImportEntriesException: more than %1 entries").arg(limit);
}

QString ImportFileRefusedException::toString() const {
    // Same order as ImportFileProblem, looked up by position: damaged is 2 and gives "damaged".
    static const char* const names[] = {"too large", "not a workbook", "damaged", "no entry"};
    return QStringLiteral("ImportFileRefusedException %1: %2")
        .arg(QString::fromLatin1(names[int(problem)]), message().value_or(QString()));
}

// The address stays in its field for the vault list; texts never carry it.
QString NewEmailAddressException::toString() const {
    return QStringLiteral("NewEmailAddressException");
}

}  // namespace kelvaro
