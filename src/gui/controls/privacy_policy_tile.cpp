/*
 * Lays out the icon and a rich-text label, and makes the label act as a link through an event
 * filter. A left-button release or a press key on the label runs the caller's action if there is
 * one, otherwise it opens the policy in the navigator found from the tile.
 */
#include "gui/controls/privacy_policy_tile.h"

#include "gui/controls/icons.h"
#include "gui/dialogs/pdf_view.h"
#include "gui/frame/navigator.h"
#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"
#include "gui/theme/keyboard_focus.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace kelvaro {

PrivacyPolicyTile::PrivacyPolicyTile(std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), _onOpen(std::move(onOpen)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(iconPixmap(IconName::info, KelvaroColors::primary, 20, 2));
    row->addWidget(icon, 0, Qt::AlignTop);
    _text = new QLabel(this);
    _text->setWordWrap(true);
    _text->setTextFormat(Qt::RichText);
    _text->setCursor(Qt::PointingHandCursor);
    // The label reads its text as HTML, so both translations are escaped and only the tags added
    // here count as markup.
    bindText(_text, [] {
        return qtTrId("privacy_policy_tile_prefix").toHtmlEscaped() + QStringLiteral("<b><u>") +
               qtTrId("privacy_policy_tile_link").toHtmlEscaped() + QStringLiteral("</u></b>");
    });
    // Two lines at most.
    _text->ensurePolished();
    // Measured after polishing, so that the label's final font sets the line height.
    _text->setMaximumHeight(_text->fontMetrics().lineSpacing() * 2 + 2);
    _text->installEventFilter(this);
    // A link the keyboard reaches too: Tab stops on it, Enter or Space opens it.
    _text->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(_text, 1);
}

bool PrivacyPolicyTile::eventFilter(QObject* watched, QEvent* event) {
    const bool clicked =
        event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    // The icon is not watched, so only the text reacts. The event is consumed even when there is
    // neither an action nor a navigator.
    if (watched == _text && (clicked || KeyboardFocus::isPressKey(event))) {
        if (_onOpen)
            _onOpen();
        else if (auto* navigator = navigatorOf(this))
            openPrivacyPolicy(*navigator);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kelvaro
