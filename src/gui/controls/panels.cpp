/*
 * Holds the panels, tiles and labels that screens are put together from. Most set their look once
 * in the constructor and leave their wording to bindText. The exceptions recompute themselves:
 * TileCardTextSubtitle picks its font size anew on each resize, WarningContainer paints its
 * stripes for the current width, and OfflineWarning decides from its sources whether to show and
 * follows the width of its window.
 */
#include "gui/controls/panels.h"

#include "business_logic/business_state/element_states/credential_element_state.h"
#include "foundation/qt_observer.h"
#include "gui/theme/contrast.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace kelvaro {

ClickableArea::ClickableArea(std::function<void()> onTap, std::optional<TextFn> tooltip, QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    _content = new QVBoxLayout(this);
    _content->setContentsMargins(0, 0, 0, 0);
    if (tooltip) bindToolTip(this, *tooltip);
}

void ClickableArea::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the area before the release does nothing. The base class is
    // still called on this object afterwards, so the callback must not delete the area directly;
    // deleteLater() is fine.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
    QWidget::mouseReleaseEvent(event);
}

TileCardTextSubtitle::TileCardTextSubtitle(TextFn text, QWidget* parent, int largest, int smallest)
    : QLabel(parent), _largest(largest), _smallest(smallest) {
    setTextFormat(Qt::PlainText);
    // Ignored lets the layout make the label narrower than its text; otherwise the text would set
    // the width and there would be no need to shrink it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bindText(this, std::move(text));
    _fit();
}

void TileCardTextSubtitle::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _fit();
}

void TileCardTextSubtitle::_fit() {
    // Starts from the largest size each time, so the text grows again when the label gets wider.
    // With 16 and 12 as limits it tries 16, 15, 14, 13 and stops at 12, even if the text is still
    // too wide. A width of 0 keeps the largest.
    int size = _largest;
    QFont f = KelvaroThemeData::font(size, QFont::Bold);
    while (size > _smallest && width() > 0 && QFontMetrics(f).horizontalAdvance(text()) > width())
        f.setPixelSize(--size);
    setFont(f);
}

TileCard::TileCard(QWidget* title, QWidget* subtitle, std::function<void()> onTap, std::vector<QWidget*> trailing,
                   QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("tileCard"));
    setStyleSheet(QStringLiteral("#tileCard { background: #F0F0F0; border-radius: 4px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Only the title and subtitle lie in the clickable area; the trailing widgets are its
    // siblings, so a click on one of them does not run onTap.
    auto* area = new ClickableArea(std::move(onTap), {}, this);
    area->content()->setContentsMargins(8, 4, 4, 4);
    area->content()->setSpacing(0);
    area->content()->addSpacing(4);
    if (title) area->content()->addWidget(title);
    // The gap belongs to the subtitle, so a tile without one does not keep an empty space for it.
    if (subtitle) {
        area->content()->addSpacing(4);
        area->content()->addWidget(subtitle);
    }
    area->content()->addSpacing(4);
    row->addWidget(area, 1);
    for (auto* w : trailing) row->addWidget(w);
}

AdviceTile::AdviceTile(QColor background, IconName iconName, QColor iconColour, TextFn text, QColor textColour,
                       int padding, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("adviceTile"));
    // rgba(), not name(): name() drops the alpha, which painted a transparent background black.
    setStyleSheet(QStringLiteral("#adviceTile { background: rgba(%1, %2, %3, %4); border-radius: 4px; }")
                      .arg(background.red())
                      .arg(background.green())
                      .arg(background.blue())
                      .arg(background.alpha()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(8);
    auto* iconLabel = new QLabel(this);
    // Drawn at double density whatever the screen: 40 real pixels shown as 20 logical ones.
    iconLabel->setPixmap(iconPixmap(iconName, iconColour, 20, 2));
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    auto* label = new QLabel(this);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(textColour.name()));
    bindText(label, std::move(text));
    row->addWidget(label, 1, Qt::AlignTop);
}

AdviceTile* warningTile(TextFn text, QWidget* parent) {
    return new AdviceTile(KelvaroColors::amber, IconName::warning, KelvaroColors::darkText, std::move(text),
                          KelvaroColors::darkText, 8, parent);
}

// Same amber tile as warningTile, but with icon and text in white.
AdviceTile* dialogWarningTile(TextFn text, QWidget* parent) {
    return new AdviceTile(KelvaroColors::amber, IconName::warning, Qt::white, std::move(text), Qt::white, 8, parent);
}

// The 20 px margin is where the stripes painted by paintEvent can be seen; the white box covers
// the rest.
WarningContainer::WarningContainer(QWidget* content, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("warningBox"));
    box->setStyleSheet(QStringLiteral("#warningBox { background: white; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(8);
    auto* iconLabel = new QLabel(box);
    iconLabel->setPixmap(iconPixmap(IconName::info, KelvaroColors::amber, 24, 2));
    row->addWidget(iconLabel);
    // The box takes over the content, so the content is destroyed together with this panel.
    content->setParent(box);
    // The content takes the box's room: a wrapped text in a narrow column left the box empty
    // on both sides.
    row->addWidget(content, 1);
    outer->addWidget(box);
}

// One amber and one clear stripe of 5 px each make a pair of 10 px: a width of 400 gives 40 pairs.
int WarningContainer::stripePairs(double width) {
    return static_cast<int>(std::round(width * 0.5 / 5));
}

void WarningContainer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Below 5 px the count rounds to 0; the loop would then set no colours at all, and the
    // gradient would fall back to its defaults.
    const int n = std::max(1, stripePairs(width()));
    // A horizontal gradient as wide as the panel, turned by 45° about the panel's centre, clockwise
    // as the screen's y axis goes down: the stripes run at 45° whatever the panel's proportions.
    const QPointF centre = QRectF(rect()).center();
    // Each component is half the width divided by √2, so the vector is half the width long: for
    // 400 px it is (141.4, 141.4), with a length of 200. From end to end the gradient thus
    // measures the full width, which stripePairs counts on.
    const QPointF half = QPointF(1.0, 1.0) * (width() / 2.0 / std::sqrt(2.0));
    QLinearGradient gradient(centre - half, centre + half);
    for (int k = 0; k < n; ++k) {
        // With 40 pairs, the first is amber from 0 to 0.0125 and clear up to 0.025.
        const qreal a = qreal(k) / n, mid = (k + 0.5) / n, b = qreal(k + 1) / n;
        gradient.setColorAt(a, KelvaroColors::amber);
        // The stop sits at the last value below mid, which makes the edge sharp. Placed at mid
        // itself, it would be replaced by the next call, since a gradient keeps one colour per
        // position, and the stripe would fade out.
        gradient.setColorAt(std::nextafter(mid, 0.0), KelvaroColors::amber);
        gradient.setColorAt(mid, Qt::transparent);
        // Just below b for the same reason: b is where the next pair starts with amber.
        gradient.setColorAt(std::nextafter(b, 0.0), Qt::transparent);
    }
    painter.fillRect(rect(), gradient);
}

ProVaultLabel::ProVaultLabel(QWidget* parent) : QLabel(parent) {
    // Dark on the amber, as on the vault list's pro buttons: white there reads at 2:1.
    setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 4px; padding: 4px;"
                                 "font-size: 12px; letter-spacing: 0.4px;")
                      .arg(KelvaroColors::amber.name(), textColourOn(KelvaroColors::amber).name()));
    bindText(this, [] { return qtTrId("pro_vault_label"); });
    // Fixed both ways, so that a layout does not stretch the coloured background beyond the text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

VersionLabel::VersionLabel(QString appVersion, QWidget* parent) : QLabel(parent) {
    setStyleSheet(QStringLiteral("color: #2C5384; font-size: 12px;"));
    // The version is captured by value, because the function is kept for later calls and outlives
    // the constructor's argument.
    bindText(this, [appVersion] { return qtTrId("version_label").arg(appVersion); });
}

// Each of the sources may be missing; refresh() has a fallback for every one of them.
OfflineWarning::OfflineWarning(Sources sources, QWidget* parent) : QWidget(parent), _sources(std::move(sources)) {
    // The box is capped at its width, not fixed to it, so that the warning never holds the
    // window wider than it is; the stretches on both sides centre it.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _box = new QWidget(this);
    _box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addStretch(1);
    // Against 1 on each side, 1000 gives the box nearly all the width until it meets its maximum;
    // what is left then goes to the two stretches equally.
    row->addWidget(_box, 1000);
    row->addStretch(1);
    auto* column = new QVBoxLayout(_box);
    column->setContentsMargins(4, 4, 4, 4);
    _title = new QLabel(_box);
    _body = new QLabel(_box);
    for (auto* label : {_title, _body}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: #B00020;"));
        column->addWidget(label);
    }
    bindText(_title, [] { return qtTrId("offline_warning_title"); });
    bindText(_body, [] { return qtTrId("offline_warning_body"); });
    if (_sources.connectivity) observe(this, *_sources.connectivity, [this] { refresh(); });
    for (auto& watch : _sources.watch) {
        // The source may still call back once the widget is gone; the guard is null by then and
        // the call does nothing.
        QPointer<OfflineWarning> guard(this);
        auto subscription = std::make_shared<Subscription>(watch([guard] {
            if (guard) guard->refresh();
        }));
        // The lambda shares ownership of the subscription, so it stays alive as long as the widget
        // and is cancelled with it.
        connect(this, &QObject::destroyed, [subscription] { subscription->cancel(); });
    }
    // Sets the first state, without waiting for a source to report a change.
    refresh();
}

// Without a vault the warning stays hidden; without a connectivity source the program counts as
// online, and without a cache source as not in cache mode. A pro vault shows the warning when
// offline or in cache mode; any other vault never does.
void OfflineWarning::refresh() {
    const auto vault = _sources.currentVault ? _sources.currentVault() : std::nullopt;
    const bool online = _sources.connectivity ? _sources.connectivity->value() : true;
    const bool cache = _sources.cacheMode ? _sources.cacheMode() : false;
    _shown = vault && vault->isPro && (!online || cache);
    _title->setVisible(_shown);
    _body->setVisible(_shown);
    // Hiding the widget itself, not just its labels, also gives its room in the layout back.
    setVisible(_shown);
}

void OfflineWarning::_followWindowWidth() {
    QWidget* top = window();
    // The widget can be moved to another window, so the filter is taken off the old one and put on
    // the new one. When the widget is itself the window, its own resizeEvent is enough.
    if (top != _window) {
        if (_window) _window->removeEventFilter(this);
        _window = top;
        if (top != this) top->installEventFilter(this);
    }
    // A window 1000 px wide caps the box at 950.
    _box->setMaximumWidth(std::max(0, static_cast<int>(std::lround(top->width() * 0.95))));
}

void OfflineWarning::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _followWindowWidth();
}

// The window may have changed while the widget was hidden, and showing it need not bring a resize.
void OfflineWarning::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _followWindowWidth();
}

bool OfflineWarning::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::Resize) _followWindowWidth();
    return QWidget::eventFilter(watched, event);
}

// Disabled wins over everything else for the colour, but the picture still tells a shared vault.
// Otherwise a shared vault or an id with a slash gets the secondary colour: "a/b" does, "a" does
// not.
FolderIconLook folderIconLook(const QString& folderId, bool isSharedVault, bool disabled) {
    const IconName picture = isSharedVault ? IconName::folderShared : IconName::folder;
    if (disabled) return {picture, KelvaroColors::disabled};
    if (isSharedVault || folderId.contains(QLatin1Char('/'))) return {picture, KelvaroColors::secondary};
    return {picture, KelvaroColors::primary};
}

FolderIcon::FolderIcon(const QString& folderId, bool isSharedVault, bool disabled, int size, QWidget* parent)
    : QLabel(parent) {
    // The look is settled here once; a folder whose state changes needs a new FolderIcon.
    const auto look = folderIconLook(folderId, isSharedVault, disabled);
    setPixmap(iconPixmap(look.icon, look.colour, size, 2));
}

IconName credentialIcon(const CredentialElementState& element) {
    // Folders have no icon here, as theirs depends on more than the kind: see folderIconLook.
    // Their case leaves the switch and ends in the exception, so callers have to sort folders out
    // first.
    switch (element.kind()) {
        case CredentialKind::secureCode:
            return IconName::digicode;
        case CredentialKind::internetAccount:
            return IconName::website;
        case CredentialKind::connectorAccount:
            return IconName::connector;
        case CredentialKind::folder:
            break;
    }
    throw std::logic_error("No icon for type folder");
}

}  // namespace kelvaro
