#pragma once
// The frame every credential form shares: a scrolling column of fields over a "Save" bar that
// stays at the bottom, clear of toasts; and the small habits of its fields.

#include "gui/controls/form_parts.h"

#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kelvaro {

// Lays the form out in `form`: gives the column of fields (its parent widget is the scrolling
// body) and the "Save" button under it.
QVBoxLayout* formFrame(QWidget* form, QPushButton*& save);
// The same in two steps, for a form whose fields must come before the button in the focus
// order: the scrolling column first, the "Save" bar once the fields are made.
QVBoxLayout* formColumn(QWidget* form);
QPushButton* addFormSaveBar(QWidget* form);
// Leaves the cursor where it is when the text is already the one shown.
void setTextIfChanged(QLineEdit* field, const QString& text);

}  // namespace kelvaro
