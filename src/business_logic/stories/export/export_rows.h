#pragma once
// The rows of an export made from the states the screens read, shared by both orchestrators.

#include "business_logic/business_state/element_states/folder_state.h"
#include "business_logic/services/csv/export_structure.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace kelvaro {

class ConnectorAccountState;
class InternetAccountState;
class SecureCodeState;

// The folder paths of one folder list, each computed once. The path of a folder is the names
// from the root down to it joined by "/", each "/" inside a name written as a backslash; the
// root ("0_0"), an empty id and an unknown id have the empty path. A parent missing from the
// list is an empty level before the first folder found ("/B"), and a cycle of parents ends the
// path at the first repeated folder.
class FolderPaths {
public:
    explicit FolderPaths(const std::vector<std::shared_ptr<const FolderState>>& folders);
    QString pathOf(const QString& parentId);

private:
    QHash<QString, const FolderState*> _byId;
    QHash<QString, QString> _paths;
};

// The path of the folder of that id among the folders.
QString generatePath(const QString& parentId, const std::vector<std::shared_ptr<const FolderState>>& folders);

// An internet account: its non-empty addresses, its login and password, its note ("" when
// none) and its one-time-password settings as an otpauth URL ("" when none).
ExportStructure exportRowOf(const InternetAccountState& account, FolderPaths& paths);
// A secure code: no address, no login; its code as the password.
ExportStructure exportRowOf(const SecureCodeState& code, FolderPaths& paths);
// A connector account: its address alone, the partner's user id as the login.
ExportStructure exportRowOf(const ConnectorAccountState& account, FolderPaths& paths);

}  // namespace kelvaro
