/*
 * Looks for a shared folder below a given one by indexing the folders by parent once, then walking
 * down from the start.
 */
#include "business_logic/business_state/vault_state/folder_queries.h"

#include <QHash>

namespace kelvaro {

bool hasSharedVaultChildIn(const std::vector<std::shared_ptr<const FolderState>>& folders, const QString& folderId,
                           const QSet<QString>& alreadyCheckedFolders) {
    QHash<QString, std::vector<qsizetype>> childrenByParent;
    for (qsizetype i = 0; i < static_cast<qsizetype>(folders.size()); ++i)
        childrenByParent[folders[i]->parentID].push_back(i);

    QSet<QString> visited = alreadyCheckedFolders;
    // The start folder is marked without being tested, so its own "/" never counts.
    visited.insert(folderId);
    // Depth first without recursion: a deep chain of folders must not exhaust the stack.
    std::vector<QString> pending{folderId};
    while (!pending.empty()) {
        const QString current = std::move(pending.back());
        pending.pop_back();
        const auto children = childrenByParent.constFind(current);
        if (children == childrenByParent.constEnd()) continue;
        for (qsizetype i : *children) {
            const QString& childId = folders[i]->id;
            // This check comes before the "/" test: a shared folder in alreadyCheckedFolders
            // neither gives true nor has its children walked.
            if (visited.contains(childId)) continue;
            if (childId.contains(QLatin1Char('/'))) return true;
            visited.insert(childId);
            pending.push_back(childId);
        }
    }
    return false;
}

}  // namespace kelvaro
