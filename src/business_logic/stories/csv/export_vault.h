#pragma once
// Exporting the open vault to a file the user chooses: its internet accounts and secure codes
// (and, in a personal vault, its connector accounts), with those of the shared vaults the user
// owns, as CSV, XLSX, PDF or JSON.

#include "business_logic/services/csv/export_structure.h"
#include "business_logic/stories/story_scope.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class DeviceEnvironment;

// The screen's side of the export (the vault settings' "Export data").
struct ExportVaultCallbacks {
    // The format dialog; none ends the story without a word.
    std::function<QCoro::Task<std::optional<ExportFormat>>()> chooseFormat;
    // The save-file dialog over the window: its title, the proposed file name and the one
    // allowed extension; the chosen path, or none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString title, QString fileName, QString extension)>
        chooseSavePath;
    // A pro vault whose company forbids exports: nothing is asked or written.
    std::function<void()> onExportNotAllowed;
    // The save dialog was cancelled.
    std::function<void()> onNoFileSelected;
    // Any failure; an ExportCellTooLongException names the entry that does not fit.
    StoryErrorCallback onError;
};

// The file is written whole or not at all: beside the chosen path first, owner-only, then
// renamed over it, so an existing file is replaced only by a complete export. There is no
// success callback.
QCoro::Task<void> storyExportVault(std::shared_ptr<DeviceEnvironment> environment, QString saveDialogTitle,
                                   ExportVaultCallbacks cb);

}  // namespace kelvaro
