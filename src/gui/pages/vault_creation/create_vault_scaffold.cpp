/*
 * Provides the common frame of the vault creation pages and the radio cards shown in them. The
 * constructor stacks a scroll area over a foot bar and floats the close button above them; a page
 * then fills the body and supplies labels and actions through setBack and setNext. Click handlers
 * look up the stored action at the moment of the click, so an action can be replaced without
 * reconnecting. A card only reports a press through its callback, and its border changes when
 * setSelected is called.
 */
#include "gui/pages/vault_creation/create_vault_scaffold.h"
#include "gui/controls/buttons.h"

#include "gui/controls/icons.h"
#include "gui/frame/readable_width.h"
#include "gui/theme/contrast.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

CreateVaultScaffold::CreateVaultScaffold(QWidget* parent) : Page(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    // The content follows the width of the viewport, so long labels wrap instead of running off to
    // the side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    _body = new QVBoxLayout(content);
    // Room at the top for the cross and at the bottom so the last content scrolls above the bar.
    _body->setContentsMargins(48, 56, 48, 24);
    _body->setSpacing(14);
    setReadableWidget(scroll, content);
    // The stretch gives all spare height to the scroll area, while the bar keeps its own.
    outer->addWidget(scroll, 1);

    // Back and next at the ends of the foot bar, lined up with the content's column.
    auto* bar = new MainActionBar(this, 48);
    _back = new QPushButton(bar);
    KelvaroThemeData::setRole(_back, "text");
    _back->setIcon(kelvaroIcon(IconName::chevronLeft, KelvaroColors::secondary, 16));
    connect(_back, &QPushButton::clicked, this, [this] {
        if (_backAction) _backAction();
    });
    bar->setBack(_back);
    _next = new MainActionButton({}, bar);
    _next->setIcon(kelvaroIcon(IconName::chevronRight, Qt::white, 16));
    _next->setLayoutDirection(Qt::RightToLeft);  // the chevron after the label
    // There is no action yet; setNext enables the button when it brings one.
    _next->setEnabled(false);
    connect(_next, &QPushButton::clicked, this, [this] {
        if (_nextAction) _nextAction();
    });
    bar->setMainAction(_next);
    outer->addWidget(bar);

    // The button belongs to no layout, as it lies over the scroll area; resizeEvent places it.
    _close = kelvaro::closeButton([] { return qtTrId("app_bar_close"); }, this);
    _close->setFixedSize(40, 40);
    // The navigator is looked up on each click, because the page may not be in one while it is
    // being built.
    connect(_close, &QToolButton::clicked, this, [this] {
        if (navigator()) navigator()->popToRoot();
    });
    setBackControl(_back);
    // The cross stands at the top: the keyboard reaches it before the page's content.
    setTabOrder(_close, scroll);
}

void CreateVaultScaffold::setBack(TextFn label, std::function<void()> action) {
    bindText(_back, std::move(label));
    _backAction = std::move(action);
}

// This also resets the enabled state from the action alone, so a page that wants the button
// disabled must call setNextEnabled after it.
void CreateVaultScaffold::setNext(TextFn label, std::function<void()> action) {
    bindText(_next, std::move(label));
    _nextAction = std::move(action);
    _next->setEnabled(static_cast<bool>(_nextAction));
}

void CreateVaultScaffold::setNextEnabled(bool enabled) {
    // Asking for true without an action leaves the button disabled.
    _next->setEnabled(enabled && _nextAction);
}

void CreateVaultScaffold::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    // Keeps 8 pixels from the top and right edges: on a page 800 wide, the 40 wide button goes to
    // x = 752. It is raised so the scroll area cannot cover it.
    _close->move(width() - _close->width() - 8, 8);
    _close->raise();
}

VaultSetupRadio::VaultSetupRadio(QWidget* content, std::function<void()> onSelected, QWidget* parent)
    : QWidget(parent), _onSelected(std::move(onSelected)) {
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _radio = new QRadioButton(this);
    // Each radio has a card of its own as parent, so Qt's exclusion among siblings could not clear
    // the others. The owner does that through setSelected.
    _radio->setAutoExclusive(false);
    connect(_radio, &QRadioButton::clicked, this, [this] {
        // With exclusion off, a click on a checked radio would uncheck it, so it is checked again.
        // The clicked signal is not sent by setChecked, so setSelected does not call back.
        _radio->setChecked(true);
        if (_onSelected) _onSelected();
    });
    row->addWidget(_radio, 0, Qt::AlignVCenter);
    _card = new QFrame(this);
    _card->setObjectName(QStringLiteral("setupCard"));
    auto* cardLayout = new QVBoxLayout(_card);
    cardLayout->setContentsMargins(14, 12, 14, 12);
    // The card becomes the owner, which matters for content that arrives without a parent, as from
    // badgeAndDescription.
    content->setParent(_card);
    cardLayout->addWidget(content);
    row->addWidget(_card, 1);
    // Needs both the radio and the card to exist, hence its place at the end.
    setSelected(false);
}

void VaultSetupRadio::setSelected(bool selected) {
    _radio->setChecked(selected);
    // The unselected border is transparent rather than absent, so the content does not shift by 2
    // pixels on selection. The object name limits the rule to the card: QLabel derives from QFrame
    // and would otherwise get the border too.
    _card->setStyleSheet(
        QStringLiteral("QFrame#setupCard { border: 2px solid %1; border-radius: 8px; background: #FAFAFA; }")
            .arg(selected ? QStringLiteral("#2C5384") : QStringLiteral("transparent")));
}

void VaultSetupRadio::mouseReleaseEvent(QMouseEvent* event) {
    // Presses on the card arrive here because the frame does not handle them. The radio handles
    // its own, so one press does not call back twice.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onSelected) _onSelected();
    QWidget::mouseReleaseEvent(event);
}

namespace {

QWidget* badgeAndDescription(TextFn title, TextFn description, const QColor& badge) {
    auto* content = new QWidget();
    // Mouse events pass through the content and its labels to the card below, so a press on the
    // text selects too.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* titleLabel = new QLabel(content);
    // The title reads on its badge: white on the dark blue, dark on the amber.
    titleLabel->setStyleSheet(QStringLiteral("background: %1; color: %2; font-weight: 700; border-radius: 4px; "
                                             "padding: 3px 10px;")
                                  .arg(badge.name(), textColourOn(badge).name()));
    bindText(titleLabel, std::move(title));
    column->addWidget(titleLabel, 0, Qt::AlignLeft);
    auto* text = new QLabel(content);
    text->setWordWrap(true);
    bindText(text, std::move(description));
    column->addWidget(text);
    return content;
}

}  // namespace

// The content is built before the base class exists, so it starts without a parent and the base
// constructor adopts it.
CreateVaultSetupRadio::CreateVaultSetupRadio(TextFn title, TextFn description, const QColor& badge,
                                             std::function<void()> onSelected, QWidget* parent)
    : VaultSetupRadio(badgeAndDescription(std::move(title), std::move(description), badge), std::move(onSelected),
                      parent) {}

QLabel* createVaultHeading(TextFn text, int pixelSize, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #2C5384; font-weight: 700; font-size: %1px;").arg(pixelSize));
    bindText(label, std::move(text));
    return label;
}

}  // namespace kelvaro
