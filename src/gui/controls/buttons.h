#pragma once
// The buttons the screens share: a page's main action and the bar at a page's foot that holds
// it, copy, show/hide, round icon, "+" text button, "Add a field" menu and the QR-scan
// placeholder.

#include "foundation/observable.h"
#include "gui/l10n/retranslate.h"
#include "gui/notifications/kelvaro_notifications.h"

#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace kelvaro {

enum class IconName;

// A page's main action, in the one shape every page gives it (see
// KelvaroThemeData::mainActionTheme). `role` is "filled", or "caution" for an action that
// lowers the vault's protection.
class MainActionButton final : public QPushButton {
    Q_OBJECT
public:
    explicit MainActionButton(TextFn label, QWidget* parent = nullptr, const char* role = "filled");
};

// The bar at the foot of a page that ends on its action (a form, a wizard step, a step that asks
// for one thing): under the page's scrolling content, white under a thin rule, lined up with the
// page's readable column; the main action at its right end and, in a wizard, the way back at its
// left end (a page without one may put its lesser action there). Toasts stay above it.
class MainActionBar final : public QFrame {
    Q_OBJECT
public:
    // `sideMargin`: the page's own margin, so that the bar's ends line up with its content.
    explicit MainActionBar(QWidget* parent, int sideMargin = 24);

    // The bar takes the buttons into its row.
    void setMainAction(QPushButton* button);
    void setBack(QPushButton* button);
    QPushButton* mainAction() const { return _main; }
    // The thin rule along the top edge (shown at first). A page that shows it only while content
    // lies under the bar switches it here.
    void setRuleShown(bool shown);
    bool ruleShown() const { return _ruleShown; }

private:
    QWidget* _rowWidget;
    QHBoxLayout* _row;
    QPushButton* _main = nullptr;
    bool _ruleShown = false;
};

// Puts a new MainActionBar with a new main action at the foot of a page whose layout is `page`'s
// outer column, and gives the button.
QPushButton* addMainActionBar(QVBoxLayout* pageColumn, QWidget* page, TextFn label, int sideMargin = 24);

// Copies a value: an icon button with a tooltip, or a raised button with a caption.
class ClipboardButton final : public QPushButton {
    Q_OBJECT
public:
    // How a value is copied (value, sensitive); fails on a clipboard failure. The program
    // installs its copy story here; until then, and after an empty copier, sensitive values go
    // through the secure clipboard.
    using Copier = std::function<QCoro::Task<void>(QString value, bool sensitive)>;
    static void setCopier(Copier copier);

    // A missing value copies nothing and says nothing.
    ClipboardButton(std::optional<QString> value, TextFn label, bool sensitive, std::optional<TextFn> caption = {},
                    QWidget* parent = nullptr);

    void setValue(std::optional<QString> value) { _value = std::move(value); }

private:
    // The toasts of the window the button was in when clicked: it may be gone when the copy ends.
    static QCoro::Task<void> _copy(std::optional<QString> value, bool sensitive, QString label,
                                   KelvaroNotifications toasts);

    std::optional<QString> _value;
    TextFn _label;
    bool _sensitive;
};

// The eye button: visibility icon while the flag says hidden, a press inverts the flag.
class ObscureTextButton final : public QToolButton {
    Q_OBJECT
public:
    ObscureTextButton(Observable<bool>& obscured, std::optional<int> iconSize = {}, std::optional<TextFn> label = {},
                      QWidget* parent = nullptr);

private:
    void _render();

    Observable<bool>& _obscured;
    int _iconSize;
    std::optional<TextFn> _label;
};

// A 30 px dark-blue circle holding a white icon, with 8 px around.
class BigIconButton final : public QToolButton {
    Q_OBJECT
public:
    BigIconButton(IconName icon, std::function<void()> onPressed, QWidget* parent = nullptr);
};

// A text button whose icon is a 40 px teal circle holding a white "+".
class TextButtonWithIcon final : public QPushButton {
    Q_OBJECT
public:
    TextButtonWithIcon(std::function<void()> onPressed, TextFn label, QWidget* parent = nullptr);
};

struct MenuEntry {
    TextFn label;
    std::function<void()> onSelected;
};

// "Add a field": a tonal button opening (or closing) a menu of the given entries.
class AddFieldButton final : public QPushButton {
    Q_OBJECT
public:
    explicit AddFieldButton(std::vector<MenuEntry> entries, QWidget* parent = nullptr);
    QMenu* menu() const { return _menu; }

private:
    QMenu* _menu;
};

// The cross that closes a page or a sheet: the app bar's icon button, 24 px dark blue with a
// round hover, the tooltip given.
QToolButton* closeButton(TextFn tooltip, QWidget* parent);

// The QR-scan button beside code fields: there is no camera here, so it is always disabled.
class QRButtonPlaceholder final : public QPushButton {
    Q_OBJECT
public:
    explicit QRButtonPlaceholder(QWidget* parent = nullptr);
    // What its tooltip says instead of scanning: type a code, unless the field wants something
    // else.
    void setReason(TextFn reason);

private:
    TextFn _reason;
};

}  // namespace kelvaro
