#pragma once
// What the sharing pages share around their view-models: the questions, asked in the dialog
// layer of the window that holds the anchor at that moment (false once the anchor is gone), the
// toasts, whether a page is still shown, the way back to the vault screen, and the round
// floating add button.

#include "gui/frame/window_services.h"
#include "gui/pages/sharing/shared_element_actions.h"

#include "gui/l10n/retranslate.h"

#include <QPointer>

class QToolButton;
class QVBoxLayout;
class QWidget;

namespace kelvaro {

AskSharingQuestion sharingQuestionsFor(std::function<QWidget*()> anchor);

CredentialToasts windowToasts(WindowServices window);
// The toasts of the window that holds the anchor when they show (none once the anchor is gone).
CredentialToasts anchoredToasts(std::function<QWidget*()> anchor);
// Whether the anchor's page is still in the window's page stack.
std::function<bool()> sharingPageShown(std::shared_ptr<QPointer<QWidget>> anchor);
// A scrolling column below the page's bar, filling the rest of `outer`; `bottomMargin` keeps its
// last rows clear of what floats over its foot.
struct ScrollingColumn {
    QWidget* body;
    QVBoxLayout* layout;
};
ScrollingColumn addScrollingColumn(QWidget* page, QVBoxLayout* outer, int bottomMargin);
// The round teal button with a users icon, placed by its page at the bottom right.
QToolButton* floatingAddButton(QWidget* parent, TextFn toolTip);

}  // namespace kelvaro
