#pragma once
// The entries of the program's menus, all drawn alike: a row with the entry's icon, or the room
// of one when another entry of the menu has an icon, then its text, so that icons and texts
// each line up in one column; what destroys is drawn in red, its icon too, and what cannot be
// chosen now in grey.

#include "gui/controls/icons.h"

#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace kelvaro {

struct MenuEntryLook {
    std::optional<IconName> icon;
    bool danger = false;
    int height = 40;
    // An entry that cannot be chosen now is shown grey, its icon too.
    bool enabled = true;
};

// Adds the entry at the end of the menu; `onTriggered` runs when it is chosen.
QAction* addMenuEntry(QMenu* menu, const QString& text, std::function<void()> onTriggered, MenuEntryLook look = {});

// The text's colour of an entry (for tests and screenshots): red for what destroys.
QColor menuEntryColour(const QAction* action);
// Where the entry's text starts, from the menu's left edge.
int menuEntryTextLeft(const QAction* action);

}  // namespace kelvaro
