/*
 * Builds menu rows as widgets inside QWidgetActions, since a plain QAction could not be laid out
 * and coloured this way. addMenuEntry makes the row and then has the whole menu checked again for
 * icons. The property on a row's icon label links the functions: it tells that label from the text
 * label.
 */
#include "gui/controls/menu_entries.h"

#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

namespace kelvaro {

namespace {

constexpr int kIconSize = 20;
// Its presence marks the icon label; its value says whether there is a picture in it.
const char* kIconProperty = "kelvaroMenuIcon";

QLabel* iconOf(QWidget* row) {
    for (auto* label : row->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (label->property(kIconProperty).isValid()) return label;
    return nullptr;
}

// Null for separators and other plain actions, which callers have to skip.
QWidget* rowOf(const QAction* action) {
    const auto* widgetAction = qobject_cast<const QWidgetAction*>(action);
    return widgetAction ? widgetAction->defaultWidget() : nullptr;
}

// Without any icon in the menu, no room is kept for one.
void keepIconRoomOnlyWhenNeeded(QMenu* menu) {
    bool anyIcon = false;
    for (QAction* action : menu->actions())
        if (QWidget* row = rowOf(action); row && iconOf(row) && iconOf(row)->property(kIconProperty).toBool())
            anyIcon = true;
    // A hidden label takes neither width nor spacing: the text starts at 16 without icons, and at
    // 16 + 20 + 12 = 48 with them.
    for (QAction* action : menu->actions())
        if (QWidget* row = rowOf(action); row && iconOf(row)) iconOf(row)->setVisible(anyIcon);
}

}  // namespace

QAction* addMenuEntry(QMenu* menu, const QString& text, std::function<void()> onTriggered, MenuEntryLook look) {
    // Disabled comes before danger: an entry that is both is grey. menuEntryColour tests in the
    // same order.
    const QColor colour = !look.enabled ? KelvaroColors::disabled
                          : look.danger ? KelvaroColors::error
                                        : KelvaroColors::primary;
    auto* action = new QWidgetAction(menu);
    action->setText(text);
    auto* row = new QWidget(menu);
    row->setObjectName(QStringLiteral("menuEntry"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setAttribute(Qt::WA_Hover);
    row->setStyleSheet(look.enabled ? QStringLiteral("#menuEntry { background: transparent; } "
                                                     "#menuEntry:hover { background: #F0F0F0; }")
                                    : QStringLiteral("#menuEntry { background: transparent; }"));
    if (look.enabled) row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(look.height);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 24, 0);
    layout->setSpacing(12);
    auto* icon = new QLabel(row);
    icon->setFixedSize(kIconSize, kIconSize);
    icon->setProperty(kIconProperty, look.icon.has_value());
    if (look.icon) icon->setPixmap(iconPixmap(*look.icon, colour, kIconSize, row->devicePixelRatioF()));
    layout->addWidget(icon);
    auto* label = new QLabel(text, row);
    // A text that holds markup, such as a name with tags in it, is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    layout->addWidget(label, 1);
    action->setDefaultWidget(row);
    action->setProperty("kelvaroDanger", look.danger);
    action->setEnabled(look.enabled);
    menu->addAction(action);
    // With the menu as context, the connection ends when the menu is destroyed.
    QObject::connect(action, &QAction::triggered, menu, std::move(onTriggered));
    // Has to follow addAction, as it walks the menu's actions; an entry with an icon also makes
    // room in the rows added earlier.
    keepIconRoomOnlyWhenNeeded(menu);
    return action;
}

QColor menuEntryColour(const QAction* action) {
    if (!action->isEnabled()) return KelvaroColors::disabled;
    return action->property("kelvaroDanger").toBool() ? KelvaroColors::error : KelvaroColors::primary;
}

// The position is meaningful only once the menu has been laid out; -1 means that there is no text
// label.
int menuEntryTextLeft(const QAction* action) {
    QWidget* row = rowOf(action);
    if (!row) return -1;
    for (auto* label : row->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (!label->property(kIconProperty).isValid()) return label->mapTo(row, QPoint(0, 0)).x() + row->x();
    return -1;
}

}  // namespace kelvaro
