#pragma once
// The search bar at the bottom of the lists: a rounded field whose search runs 200 ms after
// the last keystroke, an amber "Clear" that fades in while a search is active and out after, the
// caller's action buttons, and optionally the floating add menu, whose "+" turns into "×" while
// it is open.

#include "foundation/clock.h"
#include "foundation/observable.h"
#include "gui/controls/icons.h"
#include "gui/l10n/retranslate.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVariantAnimation;

namespace kelvaro {

class InputBlocker;

struct KelvaroSpeedDialChild {
    TextFn label;
    QIcon icon;
    std::function<void()> onTap;
};

// The floating add menu: a round teal button whose icon turns into a "×" while its entries
// stand above it, over the darkened window. The caller's flag holds whether it is open.
class SpeedDial final : public QObject {
    Q_OBJECT
public:
    static constexpr int kButtonSize = 48;

    // The button is made a child of `parent`, where the caller places it.
    SpeedDial(std::vector<KelvaroSpeedDialChild> entries, Observable<bool>& open, IconName icon, QWidget* parent);
    ~SpeedDial() override;

    QToolButton* button() const { return _button; }
    // The entries shown while the menu is open (none before its first opening).
    QWidget* menu() const { return _menu; }
    // The darkened layer over the window behind the open menu; a click on it closes the menu.
    QWidget* backdrop() const { return _backdrop; }
    // The button's quarter turn: 0 shows its icon, 1 shows "×".
    QVariantAnimation* turn() const { return _turn; }

private:
    void _render(bool animated);
    void _setTurn(double turn);

    std::vector<KelvaroSpeedDialChild> _entries;
    Observable<bool>& _open;
    IconName _icon;
    QToolButton* _button;
    QVariantAnimation* _turn;
    double _turnShown = 0.0;
    QWidget* _menu = nullptr;
    QPointer<QWidget> _backdrop;  // a child of the window, not of the button
    QToolButton* _backdropClose = nullptr;
    std::unique_ptr<InputBlocker> _behindMenu;
};

class SearchFooter final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClearFadeMs = 100;
    static constexpr int kAddTurnMs = 150;

    struct Options {
        QString initialText;
        std::function<void(const QString&)> onSearch;
        std::function<void()> onClear;
        bool searchActive = false;
        std::vector<KelvaroSpeedDialChild> addEntries;
        Observable<bool>* addMenuOpen = nullptr;  // the add menu shows only with this flag
        std::vector<QWidget*> actions;
        TimerFactory* timers = &qtTimerFactory();
    };
    explicit SearchFooter(Options options, QWidget* parent = nullptr);
    ~SearchFooter() override;

    QLineEdit* field() const { return _field; }
    QPushButton* clearButton() const { return _clear; }
    QToolButton* addButton() const;
    // The menu entries shown while the add menu is open (none before its first opening).
    QWidget* addMenu() const;
    // The darkened layer over the window behind the open menu; a click on it closes the menu.
    QWidget* addMenuBackdrop() const;

    void setSearchActive(bool active);
    // The caller's search text: when it changes (a search set from elsewhere as well as the
    // user's own), the field takes the keyboard focus. Its text stays what the user typed.
    void followSearch(const QString& text);

    // The clear button's fade, from its opacity when the search started or ended to 1 or 0.
    QVariantAnimation* clearFade() const { return _clearFade; }
    qreal clearOpacity() const;
    // The add button's quarter turn: 0 shows "+", 1 shows "×".
    QVariantAnimation* addTurn() const;

private:
    void _showSearchActive(bool animated);

    Options _options;
    QString _callerSearch;
    QLineEdit* _field;
    QPushButton* _clear;
    QVariantAnimation* _clearFade;
    SpeedDial* _dial = nullptr;
    std::unique_ptr<TimerHandle> _pending;
};

}  // namespace kelvaro
