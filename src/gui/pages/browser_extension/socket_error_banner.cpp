/*
 * Builds an amber strip with a warning sign and a translated text, and lets an observed flag
 * decide whether it is visible.
 */
#include "gui/pages/browser_extension/socket_error_banner.h"

#include "foundation/qt_observer.h"
#include "gui/controls/icons.h"
#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kelvaro {

SocketErrorBanner::SocketErrorBanner(Observable<bool>& showSocketErrorBannerNotifier, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("socketErrorBanner"));
    // A QWidget subclass does not paint a style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this object, so the rule colours the banner and does not apply to the
    // labels inside it.
    setStyleSheet(QStringLiteral("#socketErrorBanner { background: %1; }").arg(KelvaroColors::amber.name()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(iconPixmap(IconName::warning, Qt::white, 24, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* text = new QLabel(this);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    QFont font = KelvaroThemeData::font(14, QFont::Bold);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: white;"));
    bindText(text, [] { return qtTrId("bx_socket_error"); });
    row->addWidget(text, 1);

    // Takes the flag's present value before the first show; observe then carries the later
    // changes.
    setVisible(showSocketErrorBannerNotifier.value());
    observe(this, showSocketErrorBannerNotifier, [this](bool shown) { setVisible(shown); });
}

}  // namespace kelvaro
