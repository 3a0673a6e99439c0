/*
 * Rebuilds the help in the current language, announcing it only when it differs, and starts the
 * import with reactions made of toasts and the page's close. The import path is static and works
 * on copies of the ports and of close, so it can run on after the view-model is destroyed.
 */
#include "gui/pages/import/import_credentials_view_model.h"

#include "foundation/async.h"
#include "foundation/exceptions/kelvaro_exception.h"
#include "gui/l10n/exception_translations.h"

#include <QCoreApplication>

namespace kelvaro {

ImportCredentialsViewModel::ImportCredentialsViewModel(ImportCredentialsPorts ports, std::function<void()> close,
                                                       QObject* parent)
    : QObject(parent), _ports(std::move(ports)), _close(std::move(close)) {
    refresh();
}

void ImportCredentialsViewModel::refresh() {
    ImportCredentialsState next{getPasswordManagersMap(), columnHelp()};
    // An equal state is dropped without a signal, which spares the listener from rebuilding its
    // cards at every show.
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

void ImportCredentialsViewModel::importPressed() {
    detach(runImport(_ports, _close), QStringLiteral("storyOnImportPressed"));
}

// The parameters are taken by value because they then live in the coroutine's frame; references to
// the view-model's members would dangle once the page closes.
QCoro::Task<void> ImportCredentialsViewModel::runImport(ImportCredentialsPorts ports, std::function<void()> close) {
    const auto error = ports.errorToast;
    const auto success = ports.successToast;
    ImportCallbacks callbacks{
        .pickFile = [pickFile = ports.pickFile]() -> QCoro::Task<std::optional<PickFileResult>> {
            // The port's task is handed on, not awaited, so this lambda is no coroutine and its
            // captures need not outlive the call.
            return pickFile(qtTrId("import_choose_file"), fileExtensions());
        },
        .onNoFileSelected = [error] { error(qtTrId("import_no_file_selected")); },
        .onImported =
            [success, close] {
                success(qtTrId("import_data_imported"));
                close();
            },
        .onSyncFailure = [error] { error(qtTrId("import_sync_failed")); },
        .askDeleteImportedFile = ports.askDeleteImportedFile,
        .onFileSystemError = [error] { error(qtTrId("import_file_not_utf8")); },
        .onError = [error](StoryFailure failure) { error(errorText(failure.get())); },
    };
    // Awaited here so that this frame, and with it the port that made the story, stays alive until
    // the story ends.
    auto story = ports.storyOnImportPressed(std::move(callbacks));
    co_await std::move(story);
}

std::vector<ImportColumnHelp> ImportCredentialsViewModel::columnHelp() {
    // Only this suffix and the help are translated; the column names stay literal, as the file
    // must spell them.
    const QString optional = QStringLiteral(" (") + qtTrId("import_column_optional") + QLatin1Char(')');
    return {
        {QStringLiteral("username"), QString()},
        {QStringLiteral("password"), QString()},
        {QStringLiteral("name") + optional, QString()},
        {QStringLiteral("urls"), qtTrId("import_column_urls_help")},
        {QStringLiteral("note") + optional, QString()},
        {QStringLiteral("folder") + optional, qtTrId("import_column_folder_help")},
        {QStringLiteral("totp") + optional, qtTrId("import_column_totp_help")},
    };
}

QStringList ImportCredentialsViewModel::fileExtensions() {
    return {QStringLiteral("csv"), QStringLiteral("xml"), QStringLiteral("xlsx"), QStringLiteral("json")};
}

}  // namespace kelvaro
