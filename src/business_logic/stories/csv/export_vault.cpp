/*
 * Exports the current vault as one encoded file that the user saves where they choose. The story
 * checks that exporting is allowed, asks for the format, gathers and sorts the entries, encodes
 * them on a worker, asks for the path and writes on a worker too. The file is written only once a
 * path is chosen, so leaving either dialog writes nothing.
 */
#include "business_logic/stories/csv/export_vault.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/worker_io.h"
#include "business_logic/services/export/export_encode.h"
#include "business_logic/stories/elements/element_story_support.h"

#include <stdexcept>

namespace kelvaro {

using namespace element_stories;

namespace {

// Encoding thousands of entries takes a while: off the UI thread (Qt's fonts, which the PDF
// lays out with, may be used on any thread).
QCoro::Task<QByteArray> encodeOffTheUiThread(ExportFormat format, std::vector<ExportStructure> entries, QDate date) {
    // The entries move into the closure, so the worker reads data of its own while this coroutine
    // waits.
    auto work = [format, entries = std::move(entries), date] { return encodeExport(format, entries, date); };
    auto encoding = fileWorkOnWorker(std::move(work));
    co_return co_await std::move(encoding);
}

}  // namespace

QCoro::Task<void> storyExportVault(std::shared_ptr<DeviceEnvironment> environment, QString saveDialogTitle,
                                   ExportVaultCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        const CurrentVault current = requireCurrent(*environment);
        if (!importExportOf(*environment, current)->allowedToExport()) {
            call(cb.onExportNotAllowed);
            co_return;
        }
        auto choice = cb.chooseFormat();
        const std::optional<ExportFormat> format = co_await std::move(choice);
        // No scope.finish() is needed here, as beginWork has not run yet; the cancelled save
        // dialog below does call it.
        if (!format) co_return;

        beginWork(scope);
        // The vault the story began with, looked up again: a lock meanwhile fails the export.
        std::vector<ExportStructure> entries = importExportOf(*environment, current)->generateExport();
        sortExportEntries(entries);
        // One date serves both the content and the file name, so they agree even when encoding
        // runs past midnight.
        const DateTime now = environment->clock->now();
        const QDate today(now.year(), now.month(), now.day());
        auto encoding = encodeOffTheUiThread(*format, std::move(entries), today);
        QByteArray bytes = co_await std::move(encoding);

        // The loader is down while the save dialog waits for the user and comes back for the
        // write.
        scope.hideLoader();
        auto saveDialog = cb.chooseSavePath(saveDialogTitle, exportFileName(*format, today), exportFormatName(*format));
        const std::optional<QString> path = co_await std::move(saveDialog);
        if (!path) {
            scope.finish();
            call(cb.onNoFileSelected);
            co_return;
        }
        scope.showLoader();
        auto write = [path = *path, bytes = std::move(bytes)] { writeFileAtomically(path, bytes, {}, Links::follow); };
        auto writing = fileWorkOnWorker(std::move(write));
        co_await std::move(writing);
        scope.finish();
    };
    // The story's own loader stays off because the body first waits on the format dialog and
    // drives the loader itself.
    auto story = runStory({.name = QStringLiteral("storyExportVault"),
                           .loader = false,
                           .sync = false,
                           .failureMarksSync = true,
                           .environment = environment},
                          std::move(body), cb.onError);
    co_await std::move(story);
}

}  // namespace kelvaro
