/*
 * Stacks a label, a line edit and an error label in a box at the end of a form column, and shows
 * or clears the message of such a field.
 */
#include "gui/pages/payments/form_fields.h"

#include "gui/controls/form_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelvaro {

void showError(const LabelledField& f, const std::optional<QString>& error) {
    showFieldError(f.field, f.error, error);
}

// The returned pointers do not own the widgets: the box does, through Qt's parent links.
LabelledField addField(QVBoxLayout* column, TextFn label, std::optional<TextFn> hint) {
    auto* parent = column->parentWidget();
    auto* box = new QWidget(parent);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(0, 0, 0, 4);
    inner->setSpacing(4);
    inner->addWidget(formFieldLabel(std::move(label), box));
    LabelledField f;
    f.field = new QLineEdit(box);
    if (hint) bindPlaceholder(f.field, std::move(*hint));
    inner->addWidget(f.field);
    f.error = formErrorLabel(box);
    inner->addWidget(f.error);
    column->addWidget(box);
    return f;
}

}  // namespace kelvaro
