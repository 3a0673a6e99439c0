/*
 * Turns the exception of a failed start into the two texts of the error page. The exception is
 * kept, not just its sentence, so that the same failure can be put into words again after a change
 * of language. A data folder already in use is the special case: its sentence becomes the main
 * message and the error text stays empty, which hides the red part of the page.
 */
#include "gui/shell/app_start_error_translated_message_model.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "foundation/exceptions/exceptions.h"
#include "gui/l10n/exception_translations.h"

namespace kelvaro {

namespace {

QString dataFolderSentence(DataFolderProblem problem) {
    switch (problem) {
        case DataFolderProblem::noLocation:
            return qtTrId("start_error_data_folder_no_location");
        case DataFolderProblem::notAFolder:
            return qtTrId("start_error_data_folder_not_a_folder");
        case DataFolderProblem::parentNotWritable:
            return qtTrId("start_error_data_folder_parent_not_writable");
        case DataFolderProblem::cannotCreate:
        case DataFolderProblem::unknown:
            break;
    }
    return qtTrId("start_error_data_folder_cannot_create");
}

bool isDataFolderInUse(const std::exception_ptr& error) {
    const auto known = asKelvaroException(error);
    return known && known->kind() == ExceptionKind::DataFolderInUseException;
}

}  // namespace

QString startErrorSentence(const std::exception_ptr& error) {
    // Rethrowing a null exception_ptr is undefined, so it must be caught here.
    if (!error) return genericErrorText();
    try {
        // Rethrown only to sort it by type. Handlers are tried from the top, so the specific types
        // stay ahead of the general one.
        std::rethrow_exception(error);
    } catch (const ReadFilesDirectoryException& e) {
        return dataFolderSentence(e.problem);
    } catch (const FileAccessError& e) {
        // Both places are filled in one call, so a "%2" within a file name is left alone.
        return qtTrId("start_error_file").arg(e.fileName(), fileProblemText(e.problem()));
    } catch (const KelvaroException& e) {
        return KelvaroCoreExceptionTranslations::t(e);
    } catch (...) {
    }
    return genericErrorText();
}

// _state must stay the last member declared, since _compute reads the other two.
AppStartErrorTranslatedMessageModel::AppStartErrorTranslatedMessageModel(std::exception_ptr error, QString supportEmail,
                                                                         QObject* parent)
    : QObject(parent), _error(std::move(error)), _supportEmail(std::move(supportEmail)), _state(_compute()) {}

AppStartErrorTranslatedMessageState AppStartErrorTranslatedMessageModel::_compute() const {
    // Nothing is broken: the program runs already, and that is all the user needs to know.
    if (isDataFolderInUse(_error)) return {startErrorSentence(_error), QString()};
    return {shell_texts::startError(_supportEmail), startErrorSentence(_error)};
}

void AppStartErrorTranslatedMessageModel::retranslate() {
    AppStartErrorTranslatedMessageState next = _compute();
    // Unchanged texts signal nothing and spare the page a render.
    if (next == _state) return;
    _state = std::move(next);
    Q_EMIT changed();
}

}  // namespace kelvaro
