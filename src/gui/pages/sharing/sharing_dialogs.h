#pragma once
// The questions of the sharing menus and pages, asked in the dialog layer of the window that
// holds the anchor at that moment (false once the anchor is gone).

#include "gui/pages/sharing/shared_element_actions.h"

class QWidget;

namespace kelvaro {

AskSharingQuestion sharingQuestionsFor(std::function<QWidget*()> anchor);

}  // namespace kelvaro
