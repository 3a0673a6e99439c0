#include "business_logic/stories/csv/on_import_pressed.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/worker_io.h"
#include "business_logic/services/csv/import_errors.h"
#include "business_logic/stories/elements/element_story_support.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/export_exceptions.h"
#include "foundation/report_to.h"

namespace kelvaro {

using namespace element_stories;

namespace {

const QString kStoryName = QStringLiteral("storyOnImportPressed");

QByteArray readImportFile(const QString& path) {
    // A chosen file is bounded like the vault data, not like the small files the program owns.
    std::optional<QByteArray> bytes = readFileIfExists(path, kDataFileMaxBytes, Links::follow);
    if (!bytes) throw FileAccessError(QStringLiteral("read"), path, QStringLiteral("no such file"));
    return std::move(*bytes);
}

bool isFileSystemFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const FileAccessError&) {
        return true;
    } catch (const ImportEncodingError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

QCoro::Task<void> storyOnImportPressed(std::shared_ptr<DeviceEnvironment> environment, ImportCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        scope.showLoader();
        std::optional<PickFileResult> picked;
        try {
            if (cb.pickFile) picked = co_await cb.pickFile();
        } catch (...) {
            // A dialog that fails chose nothing.
            picked.reset();
        }
        scope.hideLoader();
        if (!picked || picked->path.isEmpty()) {
            call(cb.onNoFileSelected);
            co_return;
        }
        const QString path = picked->path;

        scope.showLoader();
        CurrentVault current;
        std::exception_ptr failure;
        // The rows not taken as the file has them: the others are imported.
        ImportNotices notices;
        try {
            auto read = fileWorkOnWorker([path] { return readImportFile(path); });
            QByteArray bytes = co_await std::move(read);
            current = requireCurrent(*environment);
            const ImportType type = fromFilename(path);
            // The indicator turns once there is something to import into a vault.
            scope.startSync();
            const auto vault = importExportOf(*environment, current);
            auto import = vault->importDataFromFile(std::move(bytes), type);
            notices = co_await std::move(import);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // An import that ended before the indicator turned still ends it as failed.
            const bool started = scope.syncStarted();
            scope.fail(failure);
            if (!started) scope.environment().indicators()->syncLoaderFailure(failure);
            if (!isFileSystemFailure(failure)) std::rethrow_exception(failure);
            // The user's own file: shown, not reported.
            call(cb.onFileSystemError);
            co_return;
        }
        call(cb.onImported);

        std::exception_ptr syncFailure;
        try {
            auto sync = onImportExport(*environment, current, [](auto& vault) { return vault.syncAfterImport(); });
            co_await std::move(sync);
        } catch (...) {
            syncFailure = std::current_exception();
        }
        if (syncFailure) {
            reportTo(*environment->reporter, scope.tag(), syncFailure);
            scope.fail(syncFailure);
        } else {
            scope.finish();
        }
        // The user's own data, not a fault of the program: shown, not reported.
        if (cb.onError)
            for (const std::exception_ptr& notice : notices.exceptions()) cb.onError(storyFailureOf(notice));
        if (syncFailure && current.isPro) {
            call(cb.onSyncFailure);
            co_return;
        }
        // The file alone holds those rows as they were: it is not offered for deletion.
        if (notices.any()) co_return;

        const bool deleteFile = cb.askDeleteImportedFile ? co_await cb.askDeleteImportedFile() : false;
        // A failed deletion leaves the passwords on the disk: the user is told (onError).
        if (deleteFile) deleteFileIfExists(path);
    };
    auto story =
        runStory({.name = kStoryName, .loader = false, .environment = environment}, std::move(body), cb.onError);
    co_await std::move(story);
}

}  // namespace kelvaro
