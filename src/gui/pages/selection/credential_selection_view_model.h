#pragma once
// The logic of the app bar that replaces the vault screen's own while several credentials are
// selected: the count, leaving the selection, selecting every credential the list shows that
// the user may act on, and moving or deleting the selection through their stories.

#include "business_logic/business_to_ui_model/tree/credential_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "business_logic/stories/elements/folder_stories.h"
#include "gui/pages/credentials/credentials_ports.h"

#include <QObject>

#include <functional>
#include <memory>

namespace kelvaro {

// The kinds of lines a notification shows (kelvaro_notifications.h).
enum class NotificationType;

struct SelectionAppBarState {
    bool active = false;
    int count = 0;
    bool unselectAllEnabled = false;
    bool moveEnabled = false;
    bool operator==(const SelectionAppBarState&) const = default;
};

class CredentialSelectionViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Shared with the credential list; required.
        std::shared_ptr<CredentialListStates> listStates;
        // The tree the list shows (filtered and searched); null while there is none.
        std::function<std::shared_ptr<const FolderTree>()> filteredTree;
        // The user's level on an element (owner outside shared vaults).
        std::function<AccessLevel(const QString& elementId)> accessLevel;
        std::function<QCoro::Task<void>(std::shared_ptr<CredentialSelectionState>, MoveSelectedCallbacks)>
            storyMoveSelected;
        std::function<QCoro::Task<void>(std::shared_ptr<CredentialSelectionState>, DeleteSelectedCallbacks)>
            storyDeleteSelected;
        // pickFolder, confirmDeletion and inform are used.
        CredentialDialogs dialogs;
        CredentialToasts toasts;
        // The grouped notification of a partial deletion.
        std::function<void(const std::vector<std::pair<QString, NotificationType>>&)> notifyMultiple;
        // The bar is still shown.
        std::function<bool()> isShown;
    };

    explicit CredentialSelectionViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~CredentialSelectionViewModel() override;

    const SelectionAppBarState& state() const { return _state; }

    void onClose();
    void onUnselectAll();
    void onSelectAll();
    QCoro::Task<void> onMove();
    QCoro::Task<void> onDelete();

    // Whether the credential may be part of a selection.
    static bool isSelectable(const CredentialElementState& element, AccessLevel level);

signals:
    void changed();

private:
    void _recompute();
    std::shared_ptr<CredentialSelectionState> _selection() const;

    Dependencies _d;
    SelectionAppBarState _state;
    Subscription _subscription;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace kelvaro
