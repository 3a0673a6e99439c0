/*
 * Draws the switch and lays out the tappable rows, dividers and page frame that settings pages are
 * assembled from. A page calls addSettingsPageFrame and adds its rows to the column it gets back.
 * A row keeps its texts in a stretching middle, with an optional icon before them and a control
 * after them, and a left click released inside it runs the stored action through tap. The switch
 * leaves its checked state to QAbstractButton and only paints it.
 */
#include "gui/pages/settings/settings_rows.h"

#include "gui/controls/icons.h"
#include "gui/frame/navigator.h"
#include "gui/frame/readable_width.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvaro {

SettingsSwitch::SettingsSwitch(QWidget* parent) : QAbstractButton(parent) {
    // A checkable QAbstractButton flips its own state on a click, before it emits clicked.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At the hinted 44 by 24 the track is 40 by 16, lower than the knob, and a radius of 8 makes
    // its ends round.
    const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
    const QColor on = isEnabled() ? KelvaroColors::amber : KelvaroColors::disabled;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? on.lighter(150) : QColor(0xBD, 0xBD, 0xBD));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At 44 by 24 the diameter is 22: the knob starts at x = 1 when off and at 44 - 22 - 1 = 21
    // when on, one pixel from either edge.
    const qreal diameter = height() - 2;
    const QRectF knob(isChecked() ? width() - diameter - 1 : 1, 1, diameter, diameter);
    painter.setBrush(isChecked() ? on : QColor(0xFA, 0xFA, 0xFA));
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.drawEllipse(knob);
    if (hasFocus()) {
        painter.setPen(QPen(KelvaroColors::primary, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
}

SettingsRow::SettingsRow(TextFn title, std::optional<TextFn> subtitle, QWidget* parent) : QFrame(parent) {
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(16, 10, 16, 10);
    _row->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    _title = new QLabel(this);
    _title->setWordWrap(true);
    _title->setTextFormat(Qt::PlainText);
    _title->setStyleSheet(QStringLiteral("font-size: 15px;"));
    bindText(_title, std::move(title));
    texts->addWidget(_title);
    if (subtitle) {
        _subtitle = new QLabel(this);
        _subtitle->setWordWrap(true);
        _subtitle->setTextFormat(Qt::PlainText);
        KelvaroThemeData::setRole(_subtitle, "small");
        bindText(_subtitle, std::move(*subtitle));
        texts->addWidget(_subtitle);
    }
    // The stretch gives the texts all spare width, which pushes a trailing control to the right
    // edge.
    _row->addLayout(texts, 1);
}

void SettingsRow::setOnTap(std::function<void()> onTap) {
    // An empty function takes the action away and brings back the arrow cursor.
    _onTap = std::move(onTap);
    setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SettingsRow::setTrailing(QWidget* control) {
    control->setParent(this);
    _row->addWidget(control, 0, Qt::AlignVCenter);
}

void SettingsRow::setLeadingIcon(IconName icon, const QColor& colour) {
    // The label is made once, in front of the texts; later calls only swap its picture.
    if (!_icon) {
        _icon = new QLabel(this);
        _row->insertWidget(0, _icon, 0, Qt::AlignVCenter);
    }
    _icon->setPixmap(kelvaroIcon(icon, colour, 24).pixmap(24, 24));
}

void SettingsRow::setDanger() {
    // This replaces the style sheet set in the constructor, so the font size has to be repeated.
    _title->setStyleSheet(QStringLiteral("font-size: 15px; color: #B00020;"));
    setLeadingIcon(IconName::trash, KelvaroColors::error);
}

void SettingsRow::tap() {
    if (_onTap) _onTap();
}

void SettingsRow::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Releasing outside the row cancels the tap. A click on the switch is accepted by the switch
    // and does not arrive here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

QFrame* settingsDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return line;
}

QVBoxLayout* addSettingsPageFrame(Page* page, TextFn title) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    addAppBar(outer, page, std::move(title));
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    setReadableWidget(scroll, body);
    outer->addWidget(scroll);
    return column;
}

}  // namespace kelvaro
