#pragma once
// Small pieces that forms and sheets share: the label above a field, the error line under it,
// and a thin divider.

#include "gui/l10n/retranslate.h"

class QFrame;
class QLabel;
class QWidget;

namespace kelvaro {

QLabel* formFieldLabel(TextFn text, QWidget* parent);
// Hidden until an error is shown in it.
QLabel* formErrorLabel(QWidget* parent);
QFrame* horizontalDivider(QWidget* parent);

}  // namespace kelvaro
