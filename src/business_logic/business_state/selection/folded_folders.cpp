/*
 * Keeps the folded folder ids in memory and mirrors them to the persistor under the open vault's
 * index. The load publishes the stored ids that still match a folder. The toggle and the bulk set
 * publish their new list first and then start a write that nobody awaits. With no vault open,
 * their changes still show but nothing is written.
 */
#include "business_logic/business_state/selection/folded_folders.h"

#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "foundation/async.h"
#include "foundation/report_to.h"

#include <QSet>

#include <stdexcept>

namespace kelvaro {

namespace {
// Takes its arguments by value, so the detached write owns the persistor and the list and does not
// need the FoldedFolders to outlive it.
QCoro::Task<void> storeFoldingState(std::shared_ptr<FoldingStatePersistor> persistor, std::int64_t vaultIndex,
                                    QStringList folderIds) {
    co_await persistor->setFoldingState(vaultIndex, std::move(folderIds));
}
}  // namespace

FoldedFolders::FoldedFolders(Dependencies dependencies) : _deps(std::move(dependencies)) {
    if (!_deps.reporter) throw std::invalid_argument("FoldedFolders: no reporter");
}

QCoro::Task<void> FoldedFolders::initForCurrentVault() {
    const std::optional<CurrentVault> vault = _deps.currentVault();
    if (!vault) {
        valueNotifier.setValue({});
        co_return;
    }
    auto persistor = _deps.persistor;
    QSet<QString> stored;
    std::exception_ptr failure;
    try {
        stored = co_await persistor->getFoldingState(vault->index);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) reportTo(*_deps.reporter, QStringLiteral("FoldedFolders.initForCurrentVault"), failure);
    // Another vault may have been opened meanwhile: its own init publishes its own folds.
    if (_deps.currentVault() != vault) co_return;

    // The result follows the folder list's order: folders a, b, c with c, a, x stored give a, c,
    // and 2 against 3 triggers the write-back. After a failed read both sizes are 0, so the
    // unreadable stored list is not overwritten.
    QStringList folded;
    for (const QString& id : _deps.folderIds()) {
        if (stored.contains(id) && !folded.contains(id)) folded.append(id);
    }
    valueNotifier.setValue(folded);
    // Drops the ids of folders deleted since they were stored.
    if (folded.size() != stored.size()) _persistNewState();
}

void FoldedFolders::switchFolderState(const QString& folderId) {
    QStringList next = valueNotifier.value();
    if (next.contains(folderId)) {
        next.removeAll(folderId);
    } else {
        next.append(folderId);
    }
    valueNotifier.setValue(std::move(next));
    _persistNewState();
}

void FoldedFolders::bulkSetFoldingState(QStringList folderIds) {
    folderIds.removeDuplicates();
    valueNotifier.setValue(std::move(folderIds));
    _persistNewState();
}

void FoldedFolders::_persistNewState() {
    const std::optional<CurrentVault> vault = _deps.currentVault();
    if (!vault) return;
    // Each write carries the list published when it started; the settings store applies them in order.
    detach(storeFoldingState(_deps.persistor, vault->index, valueNotifier.value()),
           QStringLiteral("FoldedFolders.doPersist"));
}

}  // namespace kelvaro
