#pragma once
// The queries that the folder operations of both vault kinds run on a state's lists.

#include "business_logic/business_state/element_states/folder_state.h"

#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace kelvaro {

// The records whose parentID is exactly id, in stored order.
template <class T>
std::vector<std::shared_ptr<const T>> listWithParentID(const std::vector<std::shared_ptr<const T>>& records,
                                                       const QString& id) {
    std::vector<std::shared_ptr<const T>> children;
    for (const auto& record : records)
        if (record->parentID == id) children.push_back(record);
    return children;
}

// Whether a shared folder (an id holding "/") lies below the folder, directly or deeper.
// Only folders count: a one-element shared element placed in it does not. Folders in
// alreadyCheckedFolders are not examined; each folder is examined once, so parents that
// form a cycle end the walk.
bool hasSharedVaultChildIn(const std::vector<std::shared_ptr<const FolderState>>& folders, const QString& folderId,
                           const QSet<QString>& alreadyCheckedFolders = {});

}  // namespace kelvaro
