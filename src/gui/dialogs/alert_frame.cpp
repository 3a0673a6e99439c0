#include "gui/dialogs/alert_frame.h"

#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kelvaro {

namespace {
constexpr int kAlertPadding = 24;
constexpr int kMaxWidth = 560;
}  // namespace

AlertFrame::AlertFrame(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    KelvaroThemeData::setRole(this, "dialog");

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    _header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(_header);
    headerColumn->setContentsMargins(kAlertPadding, kAlertPadding, kAlertPadding, 0);
    _title = new QLabel(_header);
    _title->setWordWrap(true);
    _title->setTextFormat(Qt::PlainText);
    KelvaroThemeData::setRole(_title, "dialogTitle");
    headerColumn->addWidget(_title);
    _header->hide();
    outer->addWidget(_header);

    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The scroll bars' own minimum would otherwise squeeze the title: the area takes what the
    // content needs, measured in heightForWidth.
    _scroll->setMinimumHeight(1);
    outer->addWidget(_scroll, 1);

    _body = new QWidget();
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(kAlertPadding, kAlertPadding, kAlertPadding, 8);
    _content = new QVBoxLayout();
    _content->setSpacing(8);
    column->addLayout(_content);
    _scroll->setWidget(_body);
    // The scroll area keeps the content's growth (an error line) to itself: pass it on, so the
    // dialog is sized again.
    _body->installEventFilter(this);

    _buttonRow = new QWidget(this);
    _buttons = new QHBoxLayout(_buttonRow);
    _buttons->setContentsMargins(16, 8, 16, 12);
    _buttons->setSpacing(8);
    _buttons->addStretch();
    outer->addWidget(_buttonRow);
}

void AlertFrame::setTitle(std::function<QString()> title) {
    _header->show();
    // Under a title the content starts closer.
    _body->layout()->setContentsMargins(kAlertPadding, 16, kAlertPadding, 8);
    bindText(_title, std::move(title));
}

QPushButton* AlertFrame::addButton(std::function<QString()> caption, const char* role, std::function<void()> onPress,
                                   CaptionCase captionCase) {
    auto* button = new QPushButton(_buttonRow);
    KelvaroThemeData::setRole(button, role);
    if (captionCase == CaptionCase::asWritten)
        bindText(button, std::move(caption));
    else
        bindText(button, [caption = std::move(caption)] { return caption().toUpper(); });
    QObject::connect(button, &QPushButton::clicked, button, [onPress = std::move(onPress)] { onPress(); });
    _buttons->addWidget(button);
    _main = button;
    return button;
}

void AlertFrame::addWidget(QWidget* widget) {
    widget->setParent(_buttonRow);
    _buttons->addWidget(widget);
}

bool AlertFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _body && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        if (auto* dialog = parentWidget()) QCoreApplication::postEvent(dialog, new QEvent(QEvent::LayoutRequest));
    }
    return QWidget::eventFilter(watched, event);
}

QSize AlertFrame::sizeHint() const {
    _body->ensurePolished();
    _buttonRow->ensurePolished();
    const int w = std::clamp(std::max(_body->sizeHint().width(), _buttonRow->sizeHint().width()), 280, kMaxWidth);
    return {w, heightForWidth(w)};
}

int AlertFrame::heightForWidth(int width) const {
    // Style-sheet fonts apply at polish: measuring before it undercounts wrapped texts.
    ensurePolished();
    _body->ensurePolished();
    const auto heightOf = [](const QWidget* part, int w) {
        const auto* layout = part->layout();
        return layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : layout->totalSizeHint().height();
    };
    // The content is measured as if the scroll bar took its width: a content that fits then
    // never brings the bar, whose width would wrap the texts further and make it outgrow the
    // frame.
    const int inner = std::max(1, width - _scroll->verticalScrollBar()->sizeHint().width());
    int h = heightOf(_body, inner) + heightOf(_buttonRow, width);
    if (!_header->isHidden()) h += heightOf(_header, width);
    return h;
}

}  // namespace kelvaro
