#include "gui/dialogs/alert_frame.h"

#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kelvaro {

namespace {
constexpr int kPadding = 24;
constexpr int kMaxWidth = 560;
}  // namespace

AlertFrame::AlertFrame(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    KelvaroThemeData::setRole(this, "dialog");
    setObjectName(QStringLiteral("alertFrame"));
    setStyleSheet(QStringLiteral("#alertFrame { background: white; border-radius: 4px; }"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(_scroll);

    _body = new QWidget();
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(kPadding, kPadding, kPadding, 8);
    column->setSpacing(16);
    _title = new QLabel(_body);
    _title->setWordWrap(true);
    _title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600; color: #2C5384;"));
    _title->hide();
    column->addWidget(_title);
    _content = new QVBoxLayout();
    _content->setSpacing(8);
    column->addLayout(_content);
    _buttons = new QHBoxLayout();
    _buttons->setSpacing(8);
    _buttons->addStretch();
    column->addSpacing(8);
    column->addLayout(_buttons);
    _scroll->setWidget(_body);
}

void AlertFrame::setTitle(std::function<QString()> title) {
    _title->show();
    bindText(_title, std::move(title));
}

QPushButton* AlertFrame::addButton(std::function<QString()> caption, const char* role, std::function<void()> onPress) {
    auto* button = new QPushButton(_body);
    KelvaroThemeData::setRole(button, role);
    bindText(button, [caption = std::move(caption)] { return caption().toUpper(); });
    QObject::connect(button, &QPushButton::clicked, button, [onPress = std::move(onPress)] { onPress(); });
    _buttons->addWidget(button);
    return button;
}

void AlertFrame::addWidget(QWidget* widget) {
    widget->setParent(_body);
    _buttons->addWidget(widget);
}

QSize AlertFrame::sizeHint() const {
    _body->ensurePolished();
    const QSize body = _body->sizeHint();
    const int w = std::clamp(body.width(), 280, kMaxWidth);
    return {w, heightForWidth(w)};
}

int AlertFrame::heightForWidth(int width) const {
    // Style-sheet fonts apply at polish: measuring before it undercounts wrapped titles.
    _body->ensurePolished();
    auto* layout = _body->layout();
    // Measured as if the scroll bar took its width: a content that fits then never brings the
    // bar, whose width would wrap the texts further and make the content outgrow the frame.
    const int inner = std::max(1, width - _scroll->verticalScrollBar()->sizeHint().width());
    const int h = layout->hasHeightForWidth() ? layout->totalHeightForWidth(inner) : _body->sizeHint().height();
    return h;
}

}  // namespace kelvaro
