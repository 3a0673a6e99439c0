#pragma once
// The parts the credit-card, IBAN and secure-code forms are made of: the shared form frame,
// and a labelled one-line field with the message under it.

#include "gui/l10n/retranslate.h"
#include "gui/pages/account_form/form_frame.h"

#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kelvaro {

// A field of a form with the message under it.
struct LabelledField {
    QLineEdit* field = nullptr;
    QLabel* error = nullptr;
};

LabelledField addField(QVBoxLayout* column, TextFn label, std::optional<TextFn> hint);
// The message under the field and the field's error look; none clears both.
void showError(const LabelledField& field, const std::optional<QString>& error);

}  // namespace kelvaro
