#pragma once
// The folders the user has folded in the credential list of the current vault, remembered per
// vault across runs. Every change publishes a new list and writes it back without waiting.

#include "business_logic/business_state/state_roots/current_vault.h"
#include "foundation/observable.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class ErrorReporter;
class FoldingStatePersistor;

class FoldedFolders {
public:
    struct Dependencies {
        std::shared_ptr<FoldingStatePersistor> persistor;
        std::function<std::optional<CurrentVault>()> currentVault;
        // The folder ids of the current vault's folder list, in list order.
        std::function<QStringList()> folderIds;
        // The device's reporter (required).
        std::shared_ptr<ErrorReporter> reporter;
    };

    // std::invalid_argument without a reporter.
    explicit FoldedFolders(Dependencies dependencies);

    // The folded folder ids, each once, in the order they were folded (or listed). Initially empty.
    Observable<QStringList> valueNotifier;

    // Loads the stored ids of the current vault, keeping those of folders that still exist; when
    // some were dropped, the pruned list is stored. An unreadable stored list is reported and read
    // as empty. Called when the vault screen is first shown.
    QCoro::Task<void> initForCurrentVault();
    // Folds an unfolded folder (appended at the end) or unfolds a folded one.
    void switchFolderState(const QString& folderId);
    // "Expand all" passes nothing, "Collapse all" every sub-folder id.
    void bulkSetFoldingState(QStringList folderIds);

private:
    void _persistNewState();

    Dependencies _deps;
};

}  // namespace kelvaro
