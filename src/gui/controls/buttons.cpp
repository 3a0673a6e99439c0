/*
 * Builds the shared buttons and wires their clicks to callbacks, a caller's flag, a menu or the
 * clipboard. Labels and tooltips are mostly given as functions and bound, so that they can be
 * produced again when the language changes. Copying goes through one process-wide copier, run as a
 * detached coroutine that reports its outcome as a toast. The show/hide button keeps no state of
 * its own: a click changes the caller's flag, and the flag's observer redraws the button.
 */
#include "gui/controls/buttons.h"

#include "business_logic/platform_and_web_services/platform_channel/secure_clipboard.h"
#include "foundation/async.h"
#include "foundation/qt_observer.h"
#include "gui/controls/icons.h"
#include "gui/controls/popup_menu.h"
#include "gui/frame/navigator.h"
#include "gui/frame/readable_width.h"
#include "gui/frame/window_services.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// Until a program installs its own: the secure clipboard for sensitive values.
QCoro::Task<void> copyToSecureClipboard(QString value, bool sensitive) {
    co_await SecureClipboard::set(std::move(value), sensitive, true);
}

// One per process: the clipboard the buttons copy to is the application's.
ClipboardButton::Copier& copierSlot() {
    // Built on the first call, so a program may install its copier at any point of its start-up.
    static ClipboardButton::Copier copier = copyToSecureClipboard;
    return copier;
}

}  // namespace

MainActionButton::MainActionButton(TextFn label, QWidget* parent, const char* role) : QPushButton(parent) {
    KelvaroThemeData::mainActionTheme(this, role);
    if (label) bindText(this, std::move(label));
}

MainActionBar::MainActionBar(QWidget* parent, int sideMargin) : QFrame(parent) {
    setObjectName(QStringLiteral("mainActionBar"));
    setRuleShown(true);
    markBottomActions(this);
    auto* place = new CentredColumnLayout(this);
    _rowWidget = new QWidget(this);
    place->addWidget(_rowWidget);
    _row = new QHBoxLayout(_rowWidget);
    _row->setContentsMargins(sideMargin, 12, sideMargin, 12);
    _row->setSpacing(16);
    // The stretch takes the free width: setMainAction appends to the right of it, setBack inserts
    // to the left of it.
    _row->addStretch(1);
}

void MainActionBar::setRuleShown(bool shown) {
    // An empty style sheet means that no style has been set yet, so the first call goes through
    // even if the flag already matches.
    if (shown == _ruleShown && !styleSheet().isEmpty()) return;
    _ruleShown = shown;
    // The rule is hidden by painting it white, not by removing it: the border keeps its 1 px and
    // the bar's content does not shift.
    setStyleSheet(shown ? QStringLiteral("QFrame#mainActionBar { border-top: 1px solid #E0E0E0; background: white; }")
                        : QStringLiteral("QFrame#mainActionBar { border-top: 1px solid white; background: white; }"));
}

void MainActionBar::setMainAction(QPushButton* button) {
    if (_main) {
        _row->removeWidget(_main);
        // Deleted only once control is back in the event loop, so a button may be replaced from
        // within its own click handler.
        _main->deleteLater();
    }
    _main = button;
    button->setParent(_rowWidget);
    _row->addWidget(button);
}

void MainActionBar::setBack(QPushButton* button) {
    button->setParent(_rowWidget);
    // Unlike setMainAction, this remembers and removes nothing: a second call puts another button
    // at the far left, before the first.
    _row->insertWidget(0, button);
}

QPushButton* addMainActionBar(QVBoxLayout* pageColumn, QWidget* page, TextFn label, int sideMargin) {
    auto* bar = new MainActionBar(page, sideMargin);
    auto* button = new MainActionButton(std::move(label), bar);
    bar->setMainAction(button);
    // Goes in at the column's end, so the page's content has to be added before this call for the
    // bar to be at the foot.
    pageColumn->addWidget(bar);
    return button;
}

void ClipboardButton::setCopier(Copier copier) {
    // The default goes back in for an empty copier, so _copy can call the slot without testing it.
    copierSlot() = copier ? std::move(copier) : Copier(copyToSecureClipboard);
}

ClipboardButton::ClipboardButton(std::optional<QString> value, TextFn label, bool sensitive,
                                 std::optional<TextFn> caption, QWidget* parent)
    : QPushButton(parent), _value(std::move(value)), _label(std::move(label)), _sensitive(sensitive) {
    if (caption) {
        setIcon(kelvaroIcon(IconName::copy, Qt::white, 20));
        bindText(this, *caption);
    } else {
        KelvaroThemeData::setRole(this, "text");
        setIcon(kelvaroIcon(IconName::copy, KelvaroColors::primary, 20));
        setIconSize({20, 20});
        // With no caption the icon stands alone, so the tooltip has to name the value that is
        // copied.
        bindToolTip(this, [label = _label] { return qtTrId("clipboard_button_tooltip").arg(label()); });
    }
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] {
        // The arguments are copied at the click, so a later setValue changes neither what is being
        // copied nor what the toast calls it.
        detach(_copy(_value, _sensitive, _label(), windowServicesOf(this).toasts()), QStringLiteral("ClipboardButton"));
    });
}

QCoro::Task<void> ClipboardButton::_copy(std::optional<QString> value, bool sensitive, QString label,
                                         KelvaroNotifications toasts) {
    if (!value) co_return;
    bool copied = true;
    try {
        // Whatever the copier throws is turned into the error toast below and does not leave the
        // coroutine.
        co_await copierSlot()(*value, sensitive);
    } catch (...) {
        copied = false;
    }
    if (copied)
        toasts.info(qtTrId("clipboard_button_copied").arg(label));
    else
        toasts.error(qtTrId("clipboard_button_failed"));
}

ObscureTextButton::ObscureTextButton(Observable<bool>& obscured, std::optional<int> iconSize,
                                     std::optional<TextFn> label, QWidget* parent)
    : QToolButton(parent), _obscured(obscured), _iconSize(iconSize.value_or(24)), _label(std::move(label)) {
    setCursor(Qt::PointingHandCursor);
    setIconSize({_iconSize, _iconSize});
    // The click only flips the flag; the icon follows through the observer, just as it does when
    // other code changes the flag.
    connect(this, &QToolButton::clicked, this, [this] { _obscured.setValue(!_obscured.value()); });
    // The flag is the caller's: follow it while the button lives.
    observe(this, _obscured, [this] { _render(); });
    // The tooltip is put together in _render(), so new texts need a new run of it.
    retranslate(this, [this] { _render(); });
}

void ObscureTextButton::_render() {
    const bool hidden = _obscured.value();
    setIcon(kelvaroIcon(hidden ? IconName::visibility : IconName::visibilityOff, KelvaroColors::primary, _iconSize));
    if (_label)
        setToolTip((hidden ? qtTrId("obscure_button_show") : qtTrId("obscure_button_hide")).arg((*_label)()));
    else
        setToolTip(QString());
}

BigIconButton::BigIconButton(IconName iconName, std::function<void()> onPressed, QWidget* parent)
    : QToolButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // 46 less the style's margin of 8 on each side leaves a 30 px square, which the 15 px radius
    // turns into a circle.
    setFixedSize(46, 46);
    setIconSize({20, 20});
    setIcon(kelvaroIcon(iconName, Qt::white, 20));
    setStyleSheet(
        QStringLiteral("QToolButton { background: #2C5384; border-radius: 15px; margin: 8px; padding: 0; }"
                       "QToolButton:hover { background: #3A6AA6; }"));
    // The focus ring goes round the circle, inside the margin.
    setProperty("kelvaroFocusInset", 8);
    setProperty("kelvaroFocusShape", QStringLiteral("round"));
    connect(this, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
}

TextButtonWithIcon::TextButtonWithIcon(std::function<void()> onPressed, TextFn label, QWidget* parent)
    : QPushButton(parent) {
    KelvaroThemeData::setRole(this, "text");
    setCursor(Qt::PointingHandCursor);
    // The badge carries a transparent margin on its right: the button itself puts next to no
    // space between its icon and its text.
    constexpr int kGap = 12;
    // Drawn at twice the logical size to stay sharp on dense screens: 52 by 40 becomes 104 by 80
    // pixels. With the ratio set to 2, the painter below still works in logical units.
    QPixmap badge(QSize(40 + kGap, 40) * 2);
    badge.setDevicePixelRatio(2);
    badge.fill(Qt::transparent);
    {
        // The enclosing block ends the painter before the pixmap is copied into the icon.
        QPainter painter(&badge);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(KelvaroColors::secondary);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(0, 0, 40, 40));
        // The target is in logical units, 8 + 24 + 8 filling the 40 px circle; the source is in
        // the pixmap's own pixels, 24 at a ratio of 2 making 48.
        painter.drawPixmap(QRectF(8, 8, 24, 24), iconPixmap(IconName::add, Qt::white, 24, 2), QRectF(0, 0, 48, 48));
    }
    setIcon(QIcon(badge));
    // Has to include the gap: at 40 by 40 the 52 px wide badge would be scaled down to fit, and
    // the circle with it.
    setIconSize({40 + kGap, 40});
    bindText(this, std::move(label));
    connect(this, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
}

AddFieldButton::AddFieldButton(std::vector<MenuEntry> entries, QWidget* parent)
    : QPushButton(parent), _menu(new QMenu(this)) {
    KelvaroThemeData::setRole(this, "tonal");
    bindText(this, [] { return qtTrId("add_field_button_label"); });
    for (auto& entry : entries) {
        auto* action = _menu->addAction(QString());
        // The label is copied into the binding, while the callback below is moved out of the
        // entry; the vector is the constructor's own, so the caller loses nothing.
        retranslate(_menu, [action, label = entry.label] { action->setText(label()); });
        connect(action, &QAction::triggered, this, [cb = std::move(entry.onSelected)] { cb(); });
    }
    connect(this, &QPushButton::clicked, this, [this] {
        if (_menu->isVisible())
            _menu->close();
        else
            popupInWindow(_menu, mapToGlobal(QPoint(0, height())), this);
    });
}

// Connects no click: the caller decides what closing means.
QToolButton* closeButton(TextFn tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    KelvaroThemeData::setRole(button, "appBarIcon");
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize({24, 24});
    button->setIcon(kelvaroIcon(IconName::close, KelvaroColors::primary, 24));
    bindToolTip(button, std::move(tooltip));
    return button;
}

QRButtonPlaceholder::QRButtonPlaceholder(QWidget* parent) : QPushButton(parent) {
    setEnabled(false);
    KelvaroThemeData::setRole(this, "filled");
    // As high as the field beside it (its layout sets the height): a small icon before the word.
    setIcon(kelvaroIcon(IconName::qrScanner, Qt::white, 20));
    setIconSize({20, 20});
    // Disabled as every button is; the tooltip and the line under its field say why it never
    // works here.
    setStyleSheet(QStringLiteral("QPushButton { padding: 0px 12px; font-size: 12px; min-height: 0px; }"));
    bindText(this, [] { return qtTrId("qr_button_scan"); });
    _reason = [] { return qtTrId("qr_button_unavailable"); };
    // Reads _reason anew on each run, so a reason set later is kept when the texts are renewed.
    bindToolTip(this, [this] { return _reason(); });
}

void QRButtonPlaceholder::setReason(TextFn reason) {
    _reason = std::move(reason);
    // Shows the new reason at once instead of waiting for the binding's next run.
    setToolTip(_reason());
}

}  // namespace kelvaro
