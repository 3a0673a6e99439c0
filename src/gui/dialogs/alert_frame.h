#pragma once
// The frame every common dialog shares: an optional title, the content in a vertically
// scrollable area (a small window still reaches all of it), and the buttons on one line at
// the bottom right, their captions in capitals unless a screen asks for one as written. Only
// the content scrolls: the title and the buttons stay in view however small the window.

#include "gui/frame/dialog_host.h"

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace kelvaro {

// How a dialog button shows its caption: in capitals, as dialog buttons are, or as written
// where a screen wants the plain word (a red "Revoke" beside "CANCEL").
enum class CaptionCase { capitals, asWritten };

class AlertFrame final : public QWidget {
    Q_OBJECT
public:
    explicit AlertFrame(QWidget* parent = nullptr);

    // A title that follows the language; none when not set.
    void setTitle(std::function<QString()> title);
    QLabel* titleLabel() const { return _title; }
    // Where the dialog puts its content (a column).
    QVBoxLayout* content() const { return _content; }
    // A button at the right end of the row; `role` is a theme role ("text", "danger").
    QPushButton* addButton(std::function<QString()> caption, const char* role, std::function<void()> onPress,
                           CaptionCase captionCase = CaptionCase::capitals);
    // Any other control at the right end of the button row.
    void addWidget(QWidget* widget);
    // The dialog's main action: the last button added, at the right end of the row, as every
    // dialog orders its buttons (cancel, then confirm).
    QPushButton* mainButton() const { return _main; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The row that holds the buttons (stays visible while the content scrolls).
    QWidget* buttonRow() const { return _buttonRow; }
    QScrollArea* scrollArea() const { return _scroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _header;
    QLabel* _title;
    QWidget* _body;
    QWidget* _buttonRow;
    QVBoxLayout* _content;
    QHBoxLayout* _buttons;
    QScrollArea* _scroll;
    QPointer<QPushButton> _main;
};

// A dialog answering a T inside an AlertFrame.
template <typename T>
class AlertDialog : public Dialog<T> {
public:
    explicit AlertDialog(QWidget* parent = nullptr) : Dialog<T>(parent), _frame(new AlertFrame(this)) {}

    AlertFrame& frame() { return *_frame; }

    QAbstractButton* defaultButton() const override {
        QAbstractButton* own = Dialog<T>::defaultButton();
        return own ? own : _frame->mainButton();
    }

    QSize sizeHint() const override { return _frame->sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return _frame->heightForWidth(width); }

protected:
    void resizeEvent(QResizeEvent*) override { _frame->setGeometry(this->rect()); }

private:
    AlertFrame* _frame;
};

}  // namespace kelvaro
