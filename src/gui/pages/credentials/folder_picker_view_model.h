#pragma once
// The folder picker's list: every folder of the vault, root first, indented by depth and
// searchable by name. The folders that the elements to place must not go into cannot be
// chosen; choosing another asks for a confirmation.

#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "gui/l10n/retranslate.h"
#include "gui/pages/credentials/credentials_ports.h"
#include "gui/pages/credentials/credentials_view_model.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvaro {

class FolderPickerViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        FolderTreeStates* trees = nullptr;
        // Folder ids that cannot be chosen.
        QSet<QString> unusable;
        // "CANCEL" / "OK" on the text.
        std::function<QCoro::Task<bool>(TextFn message)> confirm;
        // The picker is still open.
        std::function<bool()> isShown;
        std::function<void(FolderRowPtr)> onChosen;
    };
    explicit FolderPickerViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~FolderPickerViewModel() override;

    const std::vector<CredentialRow>& rows() const { return _rows; }
    const QString& search() const;
    bool isDisabled(const CredentialRow& row) const { return _d.unusable.contains(row.key.id); }

    QCoro::Task<void> onTapped(CredentialKey key);
    void onSearch(const QString& text);
    void onClear();

signals:
    void rowsChanged();
    void changed();

private:
    void _build();

    Dependencies _d;
    std::vector<CredentialRow> _rows;
    std::vector<Subscription> _subscriptions;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace kelvaro
