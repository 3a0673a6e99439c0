#pragma once
// What the vault list's pages share around their content: the app bar with a title, and
// Escape as the way back.

#include "gui/l10n/retranslate.h"

#include <functional>

class QBoxLayout;
class QWidget;

namespace kelvaro {

// A light-grey bar holding the title, added at the top of the layout.
void addAppBar(QBoxLayout* layout, QWidget* parent, TextFn title);
// Escape anywhere in the page runs the action (the page's "back").
void onEscape(QWidget* page, std::function<void()> action);

}  // namespace kelvaro
