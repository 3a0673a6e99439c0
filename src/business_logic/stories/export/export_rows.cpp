/*
 * Turns account and secure code states into export rows, with the folder of each row written as a
 * path. FolderPaths indexes the folder list by id once, then walks from a folder up through its
 * parents and remembers the text, so rows in the same folder share one walk. The exportRowOf
 * overloads take that object by reference: passing the same one for a whole export is what makes
 * the memory useful.
 */
#include "business_logic/stories/export/export_rows.h"

#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/external_models/elements/element_id.h"

#include <QSet>

#include <algorithm>

namespace kelvaro {

// Keeps raw pointers into the folders, so the shared states have to outlive this object; null
// entries are skipped.
FolderPaths::FolderPaths(const std::vector<std::shared_ptr<const FolderState>>& folders) {
    _byId.reserve(qsizetype(folders.size()));
    // The first folder of an id is the one named.
    for (const auto& folder : folders)
        if (folder && !_byId.contains(folder->id)) _byId.insert(folder->id, folder.get());
}

QString FolderPaths::pathOf(const QString& parentId) {
    if (const auto known = _paths.constFind(parentId); known != _paths.cend()) return *known;
    // From the folder up to the root, each folder once.
    QStringList names;
    QSet<QString> seen;
    QString id = parentId;
    // Stops at the root, at a folder already walked or at an unknown id; without the seen test a
    // cycle of parents would loop forever.
    while (id != QLatin1String(kRootFolderId) && !seen.contains(id)) {
        const FolderState* folder = _byId.value(id);
        if (!folder) break;
        seen.insert(id);
        QString name = folder->name;
        // Done before the join, so that a "/" in the result can only separate levels: C inside
        // "A/B" under the root gives "A\B/C".
        name.replace(QLatin1Char('/'), QLatin1Char('\\'));
        names.prepend(std::move(name));
        id = folder->parentID;
    }
    QString path = names.join(QLatin1Char('/'));
    // A parent the list lacks is an unnamed level above the first folder found.
    if (!names.isEmpty() && id != QLatin1String(kRootFolderId) && !seen.contains(id))
        path.prepend(QLatin1Char('/'));
    _paths.insert(parentId, path);
    return path;
}

// Indexes the whole list for a single answer; for many rows, keep one FolderPaths instead.
QString generatePath(const QString& parentId, const std::vector<std::shared_ptr<const FolderState>>& folders) {
    return FolderPaths(folders).pathOf(parentId);
}

ExportStructure exportRowOf(const InternetAccountState& account, FolderPaths& paths) {
    QStringList urls;
    for (const auto& url : account.urls)
        if (!url.isEmpty()) urls << url;
    return ExportStructure{.name = account.name,
                           .urls = urls,
                           .username = account.login,
                           .password = account.password,
                           .note = account.note.value_or(QString()),
                           .folder = paths.pathOf(account.parentID),
                           .totp = account.totp ? account.totp->toOtpauthUrl() : QString(),
                           .elementId = account.id};
}

ExportStructure exportRowOf(const SecureCodeState& code, FolderPaths& paths) {
    // The secret code travels in the password field, since a row has no field of its own for it.
    return ExportStructure{.name = code.name,
                           .urls = {},
                           .username = {},
                           .password = code.code,
                           .note = code.note.value_or(QString()),
                           .folder = paths.pathOf(code.parentID),
                           .totp = {},
                           .elementId = code.id};
}

ExportStructure exportRowOf(const ConnectorAccountState& account, FolderPaths& paths) {
    return ExportStructure{.name = account.name,
                           .urls = QStringList{account.url},
                           .username = account.login,
                           .password = account.password,
                           .note = account.note.value_or(QString()),
                           .folder = paths.pathOf(account.parentID),
                           .totp = {},
                           .elementId = account.id};
}

}  // namespace kelvaro
