/*
 * Builds a field for a code of three dash-joined groups, with a scan button and an error label,
 * and provides the check of such a code as a free function. The widget runs no check itself. It
 * passes typing on as edited and Enter as submitted, and its owner sends text and messages back
 * through setCode and setError.
 */
#include "gui/pages/pairing/physical_data_transfer_code_input.h"

#include "gui/controls/buttons.h"
#include "gui/controls/form_parts.h"
#include "gui/controls/formatters.h"
#include "gui/l10n/retranslate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

constexpr int kCodeGroups = 3;
constexpr int kGroupLength = 8;

}  // namespace

std::optional<QString> codeValidator(const QString& code) {
    if (code.isEmpty()) return qtTrId("dialog_field_required");
    // split keeps empty parts, so "ABCDEFGH-IJKLMNOP-" gives three groups and fails on the length
    // of the last one, which is 0.
    const QStringList groups = code.split(QLatin1Char('-'));
    if (groups.size() != kCodeGroups) return qtTrId("pairing_code_wrong_format");
    for (const auto& group : groups)
        if (group.size() != kGroupLength) return qtTrId("pairing_code_wrong_format");
    return std::nullopt;
}

PhysicalDataTransferCodeInput::PhysicalDataTransferCodeInput(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = formFieldLabel([] { return qtTrId("pairing_code_label"); }, this);
    _field = new QLineEdit(this);
    _field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhLatinOnly);
    bindPlaceholder(_field, [] { return qtTrId("pairing_code_hint"); });
    showAsCode(_field);
    // The lambda below keeps a reference to this formatter, so it has to outlive the field.
    const auto& mask = KelvaroFormatters::pairingCodeFormatter();
    installFormatters(_field, {[&mask](const TextValue& oldValue, const TextValue& newValue) {
                          return mask.format(oldValue, newValue);
                      }});
    // The error goes under the field it is about.
    _error = formErrorLabel(this);
    const ScanField codeField = scanField(label, _field, _error, this);
    _scan = codeField.scan;
    column->addLayout(codeField.grid);

    // textEdited fires for the user's changes but not for setText, so setCode does not come back
    // to the owner as an edit.
    connect(_field, &QLineEdit::textEdited, this, &PhysicalDataTransferCodeInput::edited);
    connect(_field, &QLineEdit::returnPressed, this, &PhysicalDataTransferCodeInput::submitted);
}

void PhysicalDataTransferCodeInput::setCode(const QString& code) {
    // setText moves the cursor to the end, so an equal text is skipped to leave the caret where
    // the user is typing.
    if (_field->text() != code) _field->setText(code);
}

void PhysicalDataTransferCodeInput::setError(const std::optional<QString>& error) {
    showFieldError(_field, _error, error);
}

}  // namespace kelvaro
