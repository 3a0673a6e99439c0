#pragma once
// The "<name> accesses" page of a pro shared vault: the recipients under their level titles,
// the owner's ticks and "Edit <n>", the leave button, and the add button of owners.

#include "gui/frame/navigator.h"
#include "gui/frame/window_services.h"
#include "gui/pages/sharing/pro_shared_vault_infos_view_model.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>

#include <map>

class QToolButton;
class QVBoxLayout;

namespace kelvaro {

class DeviceEnvironment;
class TimerFactory;

class ProSharedVaultInfosScreen final : public Page {
    Q_OBJECT
public:
    explicit ProSharedVaultInfosScreen(ProSharedVaultInfosViewModel::Dependencies dependencies,
                                       QWidget* parent = nullptr);

    ProSharedVaultInfosViewModel& viewModel() { return *_viewModel; }
    QToolButton* addButton() const { return _add; }
    // Null while not shown.
    QPushButton* leaveButton() const { return _leave; }
    QPushButton* editButton() const { return _edit; }
    QPushButton* retryButton() const { return _retry; }
    // The check box of a recipient's row, null when the row has none.
    QCheckBox* checkBox(std::int64_t recipientId) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _render();
    void _placeAddButton();

    ProSharedVaultInfosViewModel* _viewModel;
    QWidget* _body;
    QVBoxLayout* _bodyLayout;
    QToolButton* _add;
    QPointer<QPushButton> _leave;
    QPointer<QPushButton> _edit;
    QPointer<QPushButton> _retry;
    std::map<std::int64_t, QPointer<QCheckBox>> _checkBoxes;
    std::function<void(QString)> _setTitle;
};

// The page for the element, over the device's current pro vault.
ProSharedVaultInfosScreen* makeProSharedVaultInfosScreen(std::shared_ptr<DeviceEnvironment> environment,
                                                         WindowServices window, QString elementId,
                                                         std::optional<QString> elementName, TimerFactory* timers);

}  // namespace kelvaro
