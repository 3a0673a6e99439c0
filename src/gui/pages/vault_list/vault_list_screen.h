#pragma once
// The home page: one button per vault of this device (dark blue for a personal vault, amber
// for a pro one, each with its "Delete" menu), the welcome text when there is none, "Add a
// vault", the version, and the browser-extension and settings buttons in the top right corner.

#include "gui/frame/navigator.h"
#include "gui/pages/vault_list/vault_list_view_model.h"

#include <QPushButton>

#include <vector>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

enum class PersoVaultMenuAction { delete_ };
enum class ProVaultMenuAction { delete_ };

// One vault's row: a button of the vault's kind (PersoVaultButton or ProVaultButton, made by
// make) whose menu holds the delete entry.
class VaultTile : public QPushButton {
    Q_OBJECT
public:
    static VaultTile* make(VaultPublicDescription vault, std::function<void()> onPressed,
                           std::function<void()> onDelete, QWidget* parent = nullptr);

    const VaultPublicDescription& vault() const { return _vault; }
    QToolButton* menuButton() const { return _menuButton; }
    QAction* deleteAction() const { return _delete; }
    // The pro vault's e-mail line as shown (elided), empty for a personal vault.
    virtual QString shownEmail() const { return {}; }

protected:
    VaultTile(VaultPublicDescription vault, std::function<void()> onPressed, QWidget* parent);
    // Adds the white "⋮" menu at the end of the row; its entry runs onDelete.
    void addMenu(QHBoxLayout* row, std::function<void()> onDelete);

private:
    VaultPublicDescription _vault;
    QToolButton* _menuButton = nullptr;
    QMenu* _menu = nullptr;
    QAction* _delete = nullptr;
};

// A personal vault: dark blue, the name centred.
class PersoVaultButton final : public VaultTile {
    Q_OBJECT
public:
    PersoVaultButton(PersoVaultPublicDescription vault, std::function<void()> onPressed, std::function<void()> onDelete,
                     QWidget* parent = nullptr);
};

// A pro vault: amber, the bold "PRO" label, then the company above the e-mail address (cut
// with an ellipsis when too long).
class ProVaultButton final : public VaultTile {
    Q_OBJECT
public:
    ProVaultButton(ProVaultPublicDescription vault, std::function<void()> onPressed, std::function<void()> onDelete,
                   QWidget* parent = nullptr);
    QString shownEmail() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _elide();

    QString _fullEmail;
    QLabel* _email;
};

// The list part: one tile per vault of this device, or the welcome text when there is none.
class VaultListView final : public QWidget {
    Q_OBJECT
public:
    explicit VaultListView(VaultListViewModel& viewModel, QWidget* parent = nullptr);
    std::vector<VaultTile*> tiles() const;
    QLabel* welcomeLabel() const { return _welcome; }

signals:
    // The tiles were made again; the last one, null when there is none.
    void rendered(QWidget* last);

private:
    void _render();

    VaultListViewModel& _viewModel;
    QVBoxLayout* _listLayout;
    QLabel* _welcome;
};

class VaultListScreen final : public Page {
    Q_OBJECT
public:
    VaultListScreen(VaultListViewModel::Dependencies dependencies, QString appVersion, QWidget* parent = nullptr);

    VaultListViewModel& viewModel() { return *_viewModel; }
    VaultListView* list() const { return _list; }
    std::vector<VaultTile*> tiles() const { return _list->tiles(); }
    QLabel* welcomeLabel() const { return _list->welcomeLabel(); }
    QPushButton* addVaultButton() const { return _add; }
    QToolButton* browserExtensionButton() const { return _extension; }
    QToolButton* settingsButton() const { return _settings; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    VaultListViewModel* _viewModel;
    VaultListView* _list;
    QPushButton* _add;
    QWidget* _corner;
    QToolButton* _extension;
    QToolButton* _settings;
};

}  // namespace kelvaro
