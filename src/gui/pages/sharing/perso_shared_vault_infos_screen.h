#pragma once
// The "<name> accesses" page of a personal shared vault: one row per recipient, the row menus,
// and the add button of owners.

#include "gui/frame/navigator.h"
#include "gui/frame/window_services.h"
#include "gui/pages/sharing/perso_shared_vault_infos_view_model.h"

#include <QPointer>

class QMenu;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

class DeviceEnvironment;

TextFn persoContactActionText(PersoContactAction action);

class PersoSharedVaultInfosScreen final : public Page {
    Q_OBJECT
public:
    explicit PersoSharedVaultInfosScreen(PersoSharedVaultInfosViewModel::Dependencies dependencies,
                                         QWidget* parent = nullptr);

    PersoSharedVaultInfosViewModel& viewModel() { return *_viewModel; }
    QToolButton* addButton() const { return _add; }
    // The menu buttons of the rows, in row order (null for a row without menu).
    const std::vector<QToolButton*>& menuButtons() const { return _menuButtons; }
    // Opens the row's menu as its button does; the menu shown, or null.
    QMenu* openMenu(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _render();
    void _placeAddButton();

    PersoSharedVaultInfosViewModel* _viewModel;
    QWidget* _rows;
    QVBoxLayout* _rowsLayout;
    std::vector<QToolButton*> _menuButtons;
    QToolButton* _add;
    QPointer<QMenu> _menu;
    std::function<void(QString)> _setTitle;
};

// The page for the element, over the device's current personal vault.
PersoSharedVaultInfosScreen* makePersoSharedVaultInfosScreen(std::shared_ptr<DeviceEnvironment> environment,
                                                             WindowServices window, QString elementId,
                                                             std::optional<QString> elementName);

}  // namespace kelvaro
