#pragma once
// The segment that stands for one of the open vault's tabs in the tab row.

#include "foundation/observable.h"
#include "gui/pages/vault/vault_tab.h"

#include <QWidget>

#include <functional>

namespace kelvaro {

// The tab's icon in a rounded box (white on dark blue when selected), an amber dot when the
// badge is set, the title as tooltip. It takes the focus only while its tab is not selected;
// Enter then selects it without the pointer's side effect.
class VaultTabSegment final : public QWidget {
    Q_OBJECT
public:
    VaultTabSegment(VaultTab tab, Observable<VaultTab>& selected, bool badge, std::function<void()> onPointerChoice,
                    std::function<void()> onKeyboardChoice, QWidget* parent = nullptr);

    VaultTab tab() const { return _tab; }
    bool badge() const { return _badge; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void _render();

    VaultTab _tab;
    Observable<VaultTab>& _selected;
    bool _badge;
    std::function<void()> _onPointerChoice;
    std::function<void()> _onKeyboardChoice;
};

}  // namespace kelvaro
