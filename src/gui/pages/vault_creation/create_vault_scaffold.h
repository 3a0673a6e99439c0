#pragma once
// The frame of every creation and set-up page: a scrolling body, a cross at the top right
// that returns to the vault list, and a bottom bar with "back" at the left and "next" at the
// right (disabled when there is no next action). Also the framed choices of these pages.

#include "gui/frame/navigator.h"
#include "gui/l10n/retranslate.h"

#include <QFrame>
#include <QRadioButton>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

class CreateVaultScaffold : public Page {
    Q_OBJECT
public:
    explicit CreateVaultScaffold(QWidget* parent = nullptr);

    // Where the page puts its content.
    QVBoxLayout* body() const { return _body; }
    void setBack(TextFn label, std::function<void()> action);
    void setNext(TextFn label, std::function<void()> action);
    // Enables or disables the next button (an action that cannot run now).
    void setNextEnabled(bool enabled);

    QPushButton* backButton() const { return _back; }
    QPushButton* nextButton() const { return _next; }
    QToolButton* closeButton() const { return _close; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QVBoxLayout* _body;
    QPushButton* _back;
    QPushButton* _next;
    QToolButton* _close;
    std::function<void()> _backAction;
    std::function<void()> _nextAction;
};

// A radio button followed by a card holding the content; the selected card has a dark-blue
// border 2 wide. A press on the card or the radio selects its value.
class VaultSetupRadio : public QWidget {
    Q_OBJECT
public:
    VaultSetupRadio(QWidget* content, std::function<void()> onSelected, QWidget* parent = nullptr);
    void setSelected(bool selected);
    QRadioButton* radio() const { return _radio; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRadioButton* _radio;
    QFrame* _card;
    std::function<void()> _onSelected;
};

// A vault-kind choice: a small coloured badge with the title in bold white, then the
// description.
class CreateVaultSetupRadio final : public VaultSetupRadio {
    Q_OBJECT
public:
    CreateVaultSetupRadio(TextFn title, TextFn description, const QColor& badge, std::function<void()> onSelected,
                          QWidget* parent = nullptr);
};

// A dark-blue bold heading of a creation or set-up page, wrapped, at that pixel size.
QLabel* createVaultHeading(TextFn text, int pixelSize, QWidget* parent);

}  // namespace kelvaro
