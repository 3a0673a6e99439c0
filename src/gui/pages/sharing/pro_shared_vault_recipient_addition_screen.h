#pragma once
// The pro recipient addition page: the search field in the app bar, the note, the proposed
// addresses and the picked ones, and "Add <n>". It answers true once every address was added.

#include "gui/frame/navigator.h"
#include "gui/frame/window_services.h"
#include "gui/pages/sharing/pro_shared_vault_recipient_addition_view_model.h"

#include <QPointer>
#include <QPushButton>

#include <map>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

class DeviceEnvironment;

class ProSharedVaultRecipientAdditionScreen final : public Page {
    Q_OBJECT
public:
    explicit ProSharedVaultRecipientAdditionScreen(ProSharedVaultRecipientAdditionViewModel::Dependencies dependencies,
                                                   QWidget* parent = nullptr);

    ProSharedVaultRecipientAdditionViewModel& viewModel() { return *_viewModel; }
    QLineEdit* searchField() const { return _search; }
    QToolButton* clearButton() const { return _clear; }
    QPushButton* addButton() const { return _add; }
    // The row of a candidate (null when not shown).
    QPushButton* candidateRow(const QString& email) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _render();
    void _placeAddButton();

    ProSharedVaultRecipientAdditionViewModel* _viewModel;
    QLineEdit* _search;
    QToolButton* _clear;
    QWidget* _body;
    QVBoxLayout* _bodyLayout;
    QPushButton* _add;
    std::map<QString, QPointer<QPushButton>> _candidates;
    std::map<QString, QPointer<QPushButton>> _picked;
};

ProSharedVaultRecipientAdditionScreen* makeProSharedVaultRecipientAdditionScreen(
    std::shared_ptr<DeviceEnvironment> environment, WindowServices window, ProSharedVaultRecipientAdditionInput input,
    TimerFactory* timers);

}  // namespace kelvaro
