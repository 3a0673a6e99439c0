#pragma once
// The input formatters put on a line edit: every edit of the field passes through them.

#include "gui/values/text_formatters.h"

#include <vector>

class QLineEdit;

namespace kelvaro {

// Runs the formatters, in order, on every edit of the field.
void installFormatters(QLineEdit* field, std::vector<TextFormatter> formatters);

}  // namespace kelvaro
