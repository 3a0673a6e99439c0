/*
 * Declares a widget that shows a view model's browser statuses and a dialog that wraps it; the
 * dialog passes its ports to the widget, which passes them on to the view model.
 */
#pragma once
// The statuses dialog "Your installed browsers" and the page it holds.

#include "gui/dialogs/alert_frame.h"
#include "gui/pages/browser_extension/browser_extension_statuses_view_model.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelvaro {

class SettingsSwitch;

class BrowserExtensionStatuses final : public QWidget {
    Q_OBJECT
public:
    explicit BrowserExtensionStatuses(BrowserExtensionPagePorts ports, QWidget* parent = nullptr);
    BrowserExtensionStatusesViewModel& viewModel() const { return *_viewModel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _render();

    // Child of this widget, created first in the constructor.
    BrowserExtensionStatusesViewModel* _viewModel;
    QVBoxLayout* _tiles;
    QVBoxLayout* _unidentifiedTiles;
    // Tiles of both layouts from the latest render, kept so that the next one can remove them.
    std::vector<QWidget*> _tileWidgets;
    QLabel* _detectionFailed;
    QLabel* _info;
    SettingsSwitch* _switch;
    // Set at the first show event, so that later ones do not load the browsers again.
    bool _loadedOnce = false;
};

// A dialog with no buttons: it closes like any dialog.
class BrowserExtensionStatusesDialog final : public AlertDialog<bool> {
    Q_OBJECT
public:
    explicit BrowserExtensionStatusesDialog(BrowserExtensionPagePorts ports, QWidget* parent = nullptr);
    BrowserExtensionStatuses& statuses() const { return *_statuses; }

private:
    BrowserExtensionStatuses* _statuses;
};

}  // namespace kelvaro
