#pragma once
// Refuses user input (mouse, keys, wheel, touch) to a widget and its descendants while
// active, without disabling them: what a barrier above them shows must keep its look.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kelvaro {

class InputBlocker final : public QObject {
public:
    explicit InputBlocker(QWidget* blocked, QObject* parent = nullptr);
    ~InputBlocker() override;

    void setActive(bool active);
    bool isActive() const { return _active; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> _blocked;
    QPointer<QWidget> _focusBefore;  // given back when the block ends
    bool _active = false;
};

}  // namespace kelvaro
