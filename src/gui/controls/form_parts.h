#pragma once
// Small pieces that forms and sheets share: the label above a field, the error line under it,
// and a thin divider.

#include "gui/l10n/retranslate.h"

#include <optional>

class QFrame;
class QLabel;
class QWidget;

namespace kelvaro {

QLabel* formFieldLabel(TextFn text, QWidget* parent);
// Hidden until an error is shown in it.
QLabel* formErrorLabel(QWidget* parent);
QFrame* horizontalDivider(QWidget* parent);
// The message under a field and the field's error look (a red border), on every form alike;
// none clears both.
void showFieldError(QWidget* field, QLabel* label, const std::optional<QString>& error);
// The error look alone, for a field whose message is drawn otherwise.
void markFieldInvalid(QWidget* field, bool invalid);

}  // namespace kelvaro
