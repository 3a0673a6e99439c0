#pragma once
// What pushed pages share around their content: the app bar with its way back (which Escape
// presses) and a title.

#include "gui/l10n/retranslate.h"

#include <functional>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QToolButton;

namespace kelvaro {

class Page;

// How the app bar leaves its page: an arrow at the left, or a cross at the right end (pages
// that close rather than go back, such as documents).
enum class AppBarExit { back, close };

struct AppBar {
    QFrame* bar;
    QToolButton* exit;
    // Where a page adds its own actions, after the title and before a close cross.
    QHBoxLayout* actions;
};

// A light-grey bar holding the way back and the title, added at the top of the layout. The
// exit runs `onLeave`, or pops the page with no result when none is given; it is the page's
// back control, so Escape presses it.
AppBar addAppBar(QBoxLayout* layout, Page* page, TextFn title, AppBarExit exit = AppBarExit::back,
                 std::function<void()> onLeave = {});

}  // namespace kelvaro
