#pragma once
// The input formatters put on a line edit: every edit of the field passes through them.

#include "gui/values/text_formatters.h"

#include <vector>

class QLineEdit;
class QWidget;

namespace kelvaro {

// Runs the formatters, in order, on every edit of the field.
void installFormatters(QLineEdit* field, std::vector<TextFormatter> formatters);

// Codes, keys and generated secrets are shown in the fixed-width font, in which l, I and 1, and
// O and 0, read apart.
void showAsCode(QWidget* widget);

}  // namespace kelvaro
