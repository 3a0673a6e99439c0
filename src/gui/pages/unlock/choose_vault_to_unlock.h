#pragma once
// The page that asks which vault should receive what arrived through a link, unlocks the
// chosen vault and opens it. At most one such page is in the stack.

#include "gui/frame/navigator.h"
#include "gui/pages/unlock/choose_vault_to_unlock_view_model.h"

#include <QObject>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

class ChooseVaultToUnlock final : public Page {
    Q_OBJECT
public:
    // The view-model's close and isShown are set by the page.
    ChooseVaultToUnlock(QString message, ChooseVaultToUnlockViewModel::Dependencies dependencies,
                        QWidget* parent = nullptr);
    ChooseVaultToUnlockViewModel& viewModel() { return *_viewModel; }
    // The question the page asks.
    QString message() const;
    QToolButton* closeButton() const { return _close; }
    // The rows' buttons, in order.
    std::vector<QWidget*> rows() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _render();
    ChooseVaultToUnlockViewModel* _viewModel;
    QLabel* _message;
    QVBoxLayout* _rows;
    QToolButton* _close;
};

// What arrived through the link, for the page's message.
enum class ChooseVaultToUnlockReason { totp, connector, contact };
QString chooseVaultToUnlockMessage(ChooseVaultToUnlockReason reason);

// Replaces any page of this kind in the stack (without its cancel action), then, if the caller
// is still in the stack, closes the dialogs open over the pages and pushes the new page, which
// is then the one shown; completes once it is gone. A null caller is the window itself, as for
// a link, which has no page of its own: the page is then shown whatever page or dialog was
// on top.
QCoro::Task<void> showChooseVaultToUnlockPage(Navigator* navigator, const Page* caller, ChooseVaultToUnlock* page);

}  // namespace kelvaro
