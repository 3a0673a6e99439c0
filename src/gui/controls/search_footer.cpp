#include "gui/controls/search_footer.h"

#include "foundation/qt_observer.h"
#include "gui/controls/icons.h"
#include "gui/frame/input_blocker.h"
#include "gui/frame/navigator.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kelvaro {

namespace {

// The page that shows the widget, or the widget itself outside a page.
QWidget* pageOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<Page*>(w)) return w;
    return widget;
}

// A push button drawn at an opacity of its own. An opacity effect on a child of the search field
// drew nothing at all: the button paints itself through a translucent painter instead.
class FadingButton final : public QPushButton {
public:
    using QPushButton::QPushButton;
    qreal opacity() const { return _opacity; }
    void setOpacity(qreal opacity) {
        if (_opacity == opacity) return;
        _opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        painter.setOpacity(_opacity);
        QStyleOptionButton option;
        initStyleOption(&option);
        painter.drawControl(QStyle::CE_PushButton, option);
    }

private:
    qreal _opacity = 1.0;
};

// The round teal add button. Its icon (a "+", or the caller's) turns a quarter to the right while
// it fades into a "×", which comes the same way from a quarter behind: turn 0 shows the icon, 1
// the "×".
class SpeedDialToggle final : public QToolButton {
public:
    SpeedDialToggle(IconName icon, QWidget* parent) : QToolButton(parent), _icon(icon) {
        setFixedSize(SpeedDial::kButtonSize, SpeedDial::kButtonSize);
        setCursor(Qt::PointingHandCursor);
    }
    void setTurn(double turn) {
        _turn = turn;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(KelvaroColors::secondary);
        painter.drawEllipse(rect());
        const qreal dpr = devicePixelRatioF();
        const auto drawTurned = [&](IconName icon, double degrees, double opacity) {
            if (opacity <= 0.0) return;
            painter.save();
            painter.setOpacity(opacity);
            painter.translate(QRectF(rect()).center());
            painter.rotate(degrees);
            painter.drawPixmap(QPointF(-12, -12), iconPixmap(icon, Qt::white, 24, dpr));
            painter.restore();
        };
        drawTurned(_icon, 90.0 * _turn, 1.0 - _turn);
        drawTurned(IconName::close, 90.0 * (_turn - 1.0), _turn);
    }

private:
    IconName _icon;
    double _turn = 0.0;
};

}  // namespace

SearchFooter::SearchFooter(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("searchFooter"));
    setStyleSheet(QStringLiteral("#searchFooter { background: white; }"));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0xE0, 0xE0, 0xE0));
    setGraphicsEffect(shadow);
    markBottomActions(this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(0);
    _field = new QLineEdit(this);
    KelvaroThemeData::setRole(_field, "search");
    _field->setFixedHeight(48);
    _field->setText(_options.initialText);
    _callerSearch = _options.initialText;
    bindPlaceholder(_field, [] { return qtTrId("search_footer_hint"); });
    row->addWidget(_field, 1);

    // The clear button sits inside the field's right end, 2 px from its top, right and bottom
    // edges: as high as the inside of the border and as round, so that it follows the field's
    // rounded end instead of covering it.
    _clear = new FadingButton(_field);
    KelvaroThemeData::setRole(_clear, "clear");
    _clear->setFixedHeight(44);
    _clear->setCursor(Qt::PointingHandCursor);
    bindText(_clear, [] { return qtTrId("search_footer_clear"); });
    auto* inner = new QHBoxLayout(_field);
    inner->setContentsMargins(2, 2, 2, 2);
    inner->addStretch();
    inner->addWidget(_clear);
    _clearFade = new QVariantAnimation(this);
    _clearFade->setDuration(kClearFadeMs);
    connect(_clearFade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { static_cast<FadingButton*>(_clear)->setOpacity(value.toDouble()); });
    connect(_clearFade, &QAbstractAnimation::finished, this, [this] {
        if (!_options.searchActive) _clear->hide();
    });
    _showSearchActive(false);
    connect(_clear, &QPushButton::clicked, this, [this] {
        _pending.reset();
        _field->clear();
        if (_options.onClear) _options.onClear();
    });

    connect(_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        _pending = _options.timers->singleShot(std::chrono::milliseconds(200), [this, text] {
            if (_options.onSearch) _options.onSearch(text);
        });
    });

    for (auto* action : _options.actions) {
        row->addSpacing(4);
        row->addWidget(action);
    }
    if (!_options.actions.empty())
        row->addSpacing(4);
    else if (_options.addMenuOpen)
        row->addSpacing(8);

    if (_options.addMenuOpen) {
        _dial = new SpeedDial(_options.addEntries, *_options.addMenuOpen, IconName::add, this);
        row->addWidget(_dial->button());
    }
    // The keyboard goes along the row: the field (and its Clear), the caller's controls, the add
    // button.
    QWidget* previous = _field;
    for (auto* action : _options.actions) {
        setTabOrder(previous, action);
        previous = action;
    }
    if (_dial) setTabOrder(previous, _dial->button());
    // The field takes the focus when the bar is first shown; on a page, each time the page is
    // shown again unless the control that left it takes the keyboard back.
    QTimer::singleShot(0, _field, [this] {
        if (auto* page = qobject_cast<Page*>(pageOf(this)))
            page->addFocusWhenShown(_field);
        else
            _field->setFocus();
    });
}

SearchFooter::~SearchFooter() = default;

QToolButton* SearchFooter::addButton() const {
    return _dial ? _dial->button() : nullptr;
}

QWidget* SearchFooter::addMenu() const {
    return _dial ? _dial->menu() : nullptr;
}

QWidget* SearchFooter::addMenuBackdrop() const {
    return _dial ? _dial->backdrop() : nullptr;
}

QVariantAnimation* SearchFooter::addTurn() const {
    return _dial ? _dial->turn() : nullptr;
}

void SearchFooter::followSearch(const QString& text) {
    if (text == _callerSearch) return;
    _callerSearch = text;
    _field->setFocus();
}

qreal SearchFooter::clearOpacity() const {
    return static_cast<const FadingButton*>(_clear)->opacity();
}

void SearchFooter::setSearchActive(bool active) {
    if (active == _options.searchActive) return;
    _options.searchActive = active;
    _showSearchActive(true);
}

void SearchFooter::_showSearchActive(bool animated) {
    const bool active = _options.searchActive;
    // Clickable only while a search is active, also while it fades out.
    _clear->setAttribute(Qt::WA_TransparentForMouseEvents, !active);
    _clear->setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    if (active) _clear->show();
    // The text never runs under the button.
    _field->setTextMargins(0, 0, active ? _clear->sizeHint().width() : 0, 0);
    _clearFade->stop();
    if (!animated) {
        static_cast<FadingButton*>(_clear)->setOpacity(active ? 1.0 : 0.0);
        _clear->setVisible(active);
        return;
    }
    _clearFade->setStartValue(clearOpacity());
    _clearFade->setEndValue(active ? 1.0 : 0.0);
    _clearFade->start();
}

namespace {

// Darkens the window behind the open add menu; a press on it or Escape closes the menu. It holds
// the keyboard while shown, so that Escape closes the menu instead of leaving the page below.
class Backdrop final : public QWidget {
public:
    Backdrop(std::function<void()> onClose, QWidget* parent) : QWidget(parent), _onClose(std::move(onClose)) {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 138)); }
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (_onClose) _onClose();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_Escape) {
            QWidget::keyPressEvent(event);
            return;
        }
        event->accept();
        if (_onClose) _onClose();
    }
    // Tab stays on the menu rather than reaching the page behind it.
    bool focusNextPrevChild(bool) override { return true; }

private:
    std::function<void()> _onClose;
};

// One entry of the add menu: its text and its round icon are one button. The text lets presses
// through to the entry; the icon is a button of its own that does the same.
class SpeedDialEntryButton final : public QAbstractButton {
public:
    SpeedDialEntryButton(const KelvaroSpeedDialChild& entry, QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(this);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(
            QStringLiteral("color: #2C5384; font-size: 16px; background: white;"
                           "border-radius: 4px; padding: 4px 8px;"));
        bindText(label, entry.label);
        line->addWidget(label);
        auto* icon = new QToolButton(this);
        icon->setFixedSize(40, 40);
        icon->setIcon(entry.icon);
        icon->setIconSize({20, 20});
        icon->setCursor(Qt::PointingHandCursor);
        icon->setStyleSheet(QStringLiteral("QToolButton { background: #2C5384; border-radius: 20px; }"));
        connect(icon, &QToolButton::clicked, this, [this] { click(); });
        line->addWidget(icon);
    }

protected:
    // The text and the icon draw the entry.
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

SpeedDial::SpeedDial(std::vector<KelvaroSpeedDialChild> entries, Observable<bool>& open, IconName icon, QWidget* parent)
    : QObject(parent), _entries(std::move(entries)), _open(open), _icon(icon) {
    _button = new SpeedDialToggle(icon, parent);
    _turn = new QVariantAnimation(this);
    _turn->setDuration(SearchFooter::kAddTurnMs);
    connect(_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& turn) { _setTurn(turn.toDouble()); });
    connect(_button, &QToolButton::clicked, this, [this] { _open.setValue(!_open.value()); });
    observe(this, _open, [this] { _render(true); });
    _render(false);
}

SpeedDial::~SpeedDial() {
    if (_behindMenu) _behindMenu->setActive(false);
    // The menu lives in the window: it goes with the button.
    if (_backdrop) {
        _backdrop->hide();
        _backdrop->deleteLater();
    }
}

void SpeedDial::_setTurn(double turn) {
    _turnShown = turn;
    static_cast<SpeedDialToggle*>(_button)->setTurn(turn);
    if (_backdropClose) static_cast<SpeedDialToggle*>(_backdropClose)->setTurn(turn);
}

void SpeedDial::_render(bool animated) {
    const bool open = _open.value();
    const double turned = open ? 1.0 : 0.0;
    _turn->stop();
    if (animated) {
        _turn->setStartValue(_turnShown);
        _turn->setEndValue(turned);
        _turn->start();
    } else {
        _setTurn(turned);
    }
    if (!open && !_menu) return;
    if (!_menu) {
        // Built at the first opening, when the button sits in its window: the entries open upwards
        // over the darkened window, anchored above the button, which stays on top to close.
        QWidget* host = _button->window();
        _backdrop = new Backdrop([this] { _open.setValue(false); }, host);
        auto* close = new SpeedDialToggle(_icon, _backdrop);
        connect(close, &QToolButton::clicked, this, [this] { _open.setValue(false); });
        _backdropClose = close;
        close->setTurn(_turnShown);
        _menu = new QWidget(_backdrop);
        auto* column = new QVBoxLayout(_menu);
        column->setSpacing(12);
        column->setContentsMargins(8, 8, 8, 8);
        for (const auto& entry : _entries) {
            auto* button = new SpeedDialEntryButton(entry, _menu);
            connect(button, &QAbstractButton::clicked, this, [this, onTap = entry.onTap] {
                _open.setValue(false);
                if (onTap) onTap();
            });
            column->addWidget(button, 0, Qt::AlignRight);
        }
    }
    if (open) {
        QWidget* host = _backdrop->parentWidget();
        _backdrop->setGeometry(host->rect());
        _backdropClose->move(_button->mapTo(host, QPoint(0, 0)));
        _menu->adjustSize();
        const QPoint anchor = _button->mapTo(host, QPoint(_button->width(), 0));
        _menu->move(anchor.x() - _menu->width() + 4, anchor.y() - _menu->height());
        _backdrop->raise();
    }
    _menu->setVisible(open);
    _backdrop->setVisible(open);
    // Keys and shortcuts of the page behind wait until the menu closes; its focus then comes back.
    if (!_behindMenu) _behindMenu = std::make_unique<InputBlocker>(pageOf(_button));
    _behindMenu->setActive(open);
    if (open) _backdrop->setFocus(Qt::PopupFocusReason);
}

}  // namespace kelvaro
