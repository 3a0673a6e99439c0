#pragma once
// The home page: one button per vault of this device (dark blue for a personal vault, amber
// for a pro one, each with its "Delete" menu), the welcome text when there is none, "Add a
// vault", the version, and the browser-extension and settings buttons in the top right corner.

#include "gui/frame/navigator.h"
#include "gui/pages/vault_list/vault_list_view_model.h"

#include <QPushButton>

#include <vector>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

enum class PersoVaultMenuAction { delete_ };
enum class ProVaultMenuAction { delete_ };

// One vault's button; its menu holds the delete entry.
class VaultTile final : public QPushButton {
    Q_OBJECT
public:
    VaultTile(VaultPublicDescription vault, std::function<void()> onPressed, std::function<void()> onDelete,
              QWidget* parent = nullptr);
    const VaultPublicDescription& vault() const { return _vault; }
    QToolButton* menuButton() const { return _menuButton; }
    QAction* deleteAction() const { return _delete; }
    // The pro vault's e-mail line as shown (elided), empty for a personal vault.
    QString shownEmail() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _elide();

    VaultPublicDescription _vault;
    QToolButton* _menuButton;
    QMenu* _menu;
    QAction* _delete;
    QLabel* _email = nullptr;
};

class VaultListScreen final : public Page {
    Q_OBJECT
public:
    VaultListScreen(VaultListViewModel::Dependencies dependencies, QString appVersion, QWidget* parent = nullptr);

    VaultListViewModel& viewModel() { return *_viewModel; }
    std::vector<VaultTile*> tiles() const;
    QLabel* welcomeLabel() const { return _welcome; }
    QPushButton* addVaultButton() const { return _add; }
    QToolButton* browserExtensionButton() const { return _extension; }
    QToolButton* settingsButton() const { return _settings; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _render();

    VaultListViewModel* _viewModel;
    QWidget* _list;
    QVBoxLayout* _listLayout;
    QLabel* _welcome;
    QPushButton* _add;
    QWidget* _corner;
    QToolButton* _extension;
    QToolButton* _settings;
};

}  // namespace kelvaro
