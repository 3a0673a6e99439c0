#pragma once
// A folder of a vault, and the folder row of a flat list with its counts.

#include "business_logic/business_state/element_states/credential_element_state.h"
#include "business_logic/business_state/element_states/folder_id_range.h"

#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>

namespace kelvaro {

struct FolderDTO;

class FolderState : public CredentialElementState {
public:
    FolderState(QString id, QString name, QString parentID, bool isSharedVault);

    static std::shared_ptr<const FolderState> make(QString id, QString name, QString parentID,
                                                   bool isSharedVault = false);
    static std::shared_ptr<const FolderState> fromDTO(const FolderDTO& dto);

    // The folder stands for a shared vault (its root folder).
    const bool isSharedVault;

    CredentialKind kind() const final { return CredentialKind::folder; }

    struct Changes {
        std::optional<QString> id{};
        std::optional<QString> name{};
        std::optional<QString> parentID{};
    };
    // Keeps isSharedVault; the copy is a plain folder state (never a display row).
    std::shared_ptr<const FolderState> copyWith(const Changes& changes) const;

    QString toString() const override;
};

// A folder row of a flat list. Unlike the other states it compares by value.
class FolderForDisplay final : public FolderState {
public:
    FolderForDisplay(QString id, QString name, QString parentID, bool isSharedVault, int elementCount,
                     int listItemCount, FolderIdRange childrenFolderIds);

    // Credentials in the folder and in all its sub-folders.
    const int elementCount;
    // Credentials and sub-folders, through all levels.
    const int listItemCount;
    // Every folder below, each child followed by its own descendants.
    const FolderIdRange childrenFolderIds;

    // "name • count", or the bare name when the folder holds no credential at any depth.
    QString nameWithChildrenCount() const;

    bool operator==(const FolderForDisplay& other) const;
    std::size_t hash() const;
    QString toString() const override;
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::FolderForDisplay> {
    std::size_t operator()(const kelvaro::FolderForDisplay& f) const noexcept { return f.hash(); }
};
