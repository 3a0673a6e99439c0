#pragma once
// The vault screen's app bar during a multiple selection: the way out, the count, and the
// actions on the selection.

#include "gui/pages/selection/credential_selection_view_model.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace kelvaro {

class CredentialSelectionAppBar final : public QFrame {
    Q_OBJECT
public:
    CredentialSelectionAppBar(CredentialSelectionViewModel::Dependencies dependencies, QWidget* parent = nullptr);

    CredentialSelectionViewModel& viewModel() { return *_viewModel; }
    QToolButton* closeButton() const { return _close; }
    QLabel* titleLabel() const { return _title; }
    QToolButton* unselectAllButton() const { return _unselectAll; }
    QToolButton* selectAllButton() const { return _selectAll; }
    QToolButton* moveButton() const { return _move; }
    QToolButton* deleteButton() const { return _delete; }

private:
    void _render();

    CredentialSelectionViewModel* _viewModel;
    QToolButton* _close;
    QLabel* _title;
    QToolButton* _unselectAll;
    QToolButton* _selectAll;
    QToolButton* _move;
    QToolButton* _delete;
};

}  // namespace kelvaro
