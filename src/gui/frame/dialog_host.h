#pragma once
// Dialogs and bottom sheets as an in-window layer above the pages: opened and awaited with
// co_await (never exec()), each kept alive until its waiter has resumed. A dialog that the
// frame closes (a pop, a return to the root) resolves as cancelled: with nothing.

#include "gui/frame/completion.h"
#include "gui/frame/input_blocker.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace kelvaro {

class DialogHost;

class DialogBase : public QWidget {
    Q_OBJECT
public:
    enum class Placement { center, bottom };

    explicit DialogBase(QWidget* parent = nullptr);

    // A click on the barrier (or Escape) cancels a dismissible dialog.
    bool isDismissible() const { return _dismissible; }
    void setDismissible(bool dismissible) { _dismissible = dismissible; }
    // The button that cancels a dialog a stray click must not close (what was typed in it would
    // be lost): Escape, pressed on purpose, presses it.
    QAbstractButton* cancelControl() const { return _cancelControl; }
    void setCancelControl(QAbstractButton* button) { _cancelControl = button; }
    Placement placement() const { return _placement; }
    void setPlacement(Placement placement) { _placement = placement; }
    // The dialog's main action, which Enter presses when the focus is on no other button and
    // in no text field (a field's Enter is the dialog's to wire). One set here wins over the
    // dialog's own choice.
    virtual QAbstractButton* defaultButton() const { return _defaultButton; }
    void setDefaultButton(QAbstractButton* button) { _defaultButton = button; }

    // Closes with nothing.
    virtual void cancel() = 0;
    virtual bool isFinished() const = 0;

signals:
    void closed();

protected:
    // Takes the dialog off its host; the widget itself goes once its waiter has resumed.
    void _leaveHost();

private:
    bool _dismissible = true;
    QPointer<QAbstractButton> _cancelControl;
    QPointer<QAbstractButton> _defaultButton;
    Placement _placement = Placement::center;
};

// A dialog that answers a T (or nothing on cancel).
template <typename T>
class Dialog : public DialogBase {
public:
    using DialogBase::DialogBase;

    void finish(std::optional<T> answer) {
        if (_completion.isDone()) return;
        _leaveHost();
        QPointer<QWidget> self(this);
        _completion.complete(std::move(answer), [self] {
            if (self) self->deleteLater();
        });
        emit closed();
    }
    void cancel() override { finish(std::nullopt); }
    bool isFinished() const override { return _completion.isDone(); }

    // The answer; completes on a later turn of the event loop than the press that gave it.
    auto operator co_await() const { return _completion.operator co_await(); }

private:
    Completion<T> _completion;
};

class DialogHost final : public QWidget {
    Q_OBJECT
public:
    explicit DialogHost(QWidget* blockedBelow, QWidget* parent = nullptr);
    // Open dialogs resolve as cancelled.
    ~DialogHost() override;

    // Shows the dialog above everything open and awaits its answer.
    template <typename T>
    QCoro::Task<std::optional<T>> open(Dialog<T>* dialog) {
        _add(dialog);
        co_return co_await *dialog;
    }
    // Shows the dialog without awaiting it (the caller awaits the dialog itself).
    void show(DialogBase* dialog) { _add(dialog); }

    int count() const { return static_cast<int>(_dialogs.size()); }
    // The open dialogs from the bottom one (0) up.
    DialogBase* dialogAt(int index) const;
    DialogBase* top() const;
    // Cancels the top dialog; false when none is open.
    bool cancelTop();
    // Cancels every open dialog, top first.
    void cancelAll();

    // The host of the window that holds the widget.
    static DialogHost* of(const QWidget* widget);

signals:
    void countChanged(int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab goes round the top dialog's controls and never reaches what lies under the barrier.
    bool focusNextPrevChild(bool next) override;

private:
    friend class DialogBase;
    void _add(DialogBase* dialog);
    void _remove(DialogBase* dialog);
    void _layout();
    void _refresh();

    std::vector<QPointer<DialogBase>> _dialogs;
    InputBlocker _blockBelow;
    // Darkens the dialogs under the top one, so a dialog opened over another stands apart.
    QWidget* _scrim;
};

}  // namespace kelvaro
