#pragma once
// The import of a file into the open vault, from the import page's button: the file chosen, read
// and parsed, its rows queued as creation events, the page told, the vault synchronised, and the
// user asked whether to delete the file (it holds the passwords in the clear).

#include "business_logic/stories/story_scope.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class DeviceEnvironment;

struct PickFileResult {
    QString path;
    bool operator==(const PickFileResult&) const = default;
};

struct ImportCallbacks {
    // The open-file dialog; none when it was cancelled or failed.
    std::function<QCoro::Task<std::optional<PickFileResult>>()> pickFile;
    std::function<void()> onNoFileSelected;
    // The events are queued and the state rebuilt; the synchronisation follows.
    std::function<void()> onImported;
    // A pro vault's synchronisation failed: the imported events wait in its queue.
    std::function<void()> onSyncFailure;
    // True deletes the imported file.
    std::function<QCoro::Task<bool>()> askDeleteImportedFile;
    // The file cannot be read, or its text is not UTF-8.
    std::function<void()> onFileSystemError;
    // Any other failure (the program's own exception, or null). Also, after the synchronisation,
    // ElementValueTooLargeException for the rows left out of an import that went on without them,
    // and ImportFolderTooDeepException for those placed in a higher folder than their file's.
    std::function<void(StoryFailure)> onError;
};

QCoro::Task<void> storyOnImportPressed(std::shared_ptr<DeviceEnvironment> environment, ImportCallbacks cb);

}  // namespace kelvaro
