#include "gui/emergency/emergency_message_banner.h"

#include "gui/controls/icons.h"

#include "gui/l10n/localization.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kelvaro {

namespace {
constexpr int kWidth = 600;
constexpr int kOpenMaxHeight = 164;
constexpr int kClosedHeight = 48;
}  // namespace

QString EmergencyMessageBanner::textOf(const EmergencyMessage& message, const QString& language) {
    if (const auto text = message.text(language); text && !text->isEmpty()) return *text;
    if (const auto text = message.text(QStringLiteral("en")); text && !text->isEmpty()) return *text;
    return qtTrId("emergency_default_text");
}

bool EmergencyMessageBanner::isOpenableLink(const QString& link) {
    // Opened only when the user clicks: a space or stray "%" in the path is encoded, not a
    // reason to hide the link.
    const QUrl url(link, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

EmergencyMessageBanner::EmergencyMessageBanner(Observable<EmergencyMessageBannerState>& state, Actions actions,
                                               QWidget* parent)
    : QWidget(parent), _state(state), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("emergencyBanner"));
    setFixedWidth(kWidth);
    // Most starts never show a message: the banner's contents are made with the first one.
    _subscription = _state.subscribe([this](const EmergencyMessageBannerState&) { _render(); });
    _render();
}

void EmergencyMessageBanner::_build() {
    setAttribute(Qt::WA_StyledBackground, true);
    KelvaroThemeData::setRole(this, "onError");  // light scroll bar on the red
    setStyleSheet(QStringLiteral("#emergencyBanner { background: %1; } #emergencyBanner QLabel { color: %2; }"
                                 " #emergencyBanner QScrollArea, #emergencyBanner QScrollArea > QWidget > QWidget"
                                 " { background: transparent; border: none; }")
                      .arg(KelvaroColors::error.name(), KelvaroColors::lightGrey.name()));
    QFont titleFont = KelvaroThemeData::font(16, QFont::Medium);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 8, 32, 8);
    bodyColumn->setSpacing(4);
    _message = new QLabel;
    _message->setWordWrap(true);
    _message->setFont(titleFont);
    _message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bodyColumn->addWidget(_message);
    _link = new QPushButton;
    QFont bold = titleFont;
    bold.setBold(true);
    _link->setFont(bold);
    _link->setFlat(true);
    _link->setCursor(Qt::PointingHandCursor);
    _link->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent;"
                                        " text-align: left; padding: 0; }")
                             .arg(KelvaroColors::lightGrey.name()));
    connect(_link, &QPushButton::clicked, this, [this] {
        const auto& message = _state.value().emergencyMessage;
        if (message && message->link && isOpenableLink(*message->link) && _actions.openLink)
            _actions.openLink(*message->link);
    });
    bodyColumn->addWidget(_link, 0, Qt::AlignLeft);
    bodyColumn->addStretch();
    _scroll = new QScrollArea;
    _scroll->setWidget(body);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(_scroll, 1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 8, 4);
    _closedTitle = new QLabel;
    _closedTitle->setFont(titleFont);
    row->addWidget(_closedTitle, 1);
    _toggle = new QToolButton;
    _toggle->setAutoRaise(true);
    // The program's chevron at the size of its other icons: the style's arrow was a few pixels.
    _toggle->setIconSize(QSize(24, 24));
    _toggle->setFixedSize(32, 32);
    _toggle->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; }").arg(KelvaroColors::lightGrey.name()));
    _toggle->setCursor(Qt::PointingHandCursor);
    connect(_toggle, &QToolButton::clicked, this, [this] {
        if (_actions.toggle) _actions.toggle();
    });
    row->addWidget(_toggle, 0, Qt::AlignRight | Qt::AlignBottom);
    column->addLayout(row);
}

void EmergencyMessageBanner::mousePressEvent(QMouseEvent* event) {
    // The row around the chevron toggles too (the whole banner while closed).
    if (!_actions.toggle) return;
    if (!_state.value().visible || event->position().y() > height() - 32) _actions.toggle();
}

void EmergencyMessageBanner::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _render();
    QWidget::changeEvent(event);
}

void EmergencyMessageBanner::showEvent(QShowEvent* event) {
    // Made before it had a window, the banner measured its message in another style: measured
    // again once shown, the message and its link fit without a scroll bar.
    _fitHeight();
    QWidget::showEvent(event);
}

void EmergencyMessageBanner::_fitHeight() {
    if (!_toggle) return;
    if (!_state.value().visible) {
        setFixedHeight(kClosedHeight);
        return;
    }
    setMinimumHeight(0);
    setMaximumHeight(kOpenMaxHeight);
    // The message's own layout measures it (margins, link, spacing), with the toggle row below.
    QWidget* body = _scroll->widget();
    body->ensurePolished();
    // What the layout measured before the style reached the message is stale.
    body->layout()->invalidate();
    const int bodyHeight = body->layout()->totalHeightForWidth(kWidth);
    const int wanted = bodyHeight + layout()->itemAt(1)->sizeHint().height();
    setFixedHeight(std::min(kOpenMaxHeight, std::max(kClosedHeight, wanted)));
}

void EmergencyMessageBanner::_render() {
    const auto& state = _state.value();
    // Not yet in a window, showing it would open it as a window of its own: the layout it is
    // added to shows it.
    if (parentWidget() || !state.emergencyMessage) setVisible(state.emergencyMessage.has_value());
    if (!state.emergencyMessage) return;
    if (!_toggle) _build();
    const bool open = state.visible;
    const QString language = localeName(currentLanguage());
    _message->setText(textOf(*state.emergencyMessage, language));
    const bool hasLink = state.emergencyMessage->link && isOpenableLink(*state.emergencyMessage->link);
    _link->setText(qtTrId("emergency_more_information"));
    _link->setVisible(open && hasLink);
    _scroll->setVisible(open);
    _closedTitle->setText(qtTrId("emergency_closed_title"));
    _closedTitle->setVisible(!open);
    _toggle->setIcon(kelvaroIcon(open ? IconName::chevronUp : IconName::chevronDown, Qt::white, 24));
    _toggle->setToolTip(open ? qtTrId("emergency_collapse") : qtTrId("emergency_expand"));
    _fitHeight();
}

}  // namespace kelvaro
