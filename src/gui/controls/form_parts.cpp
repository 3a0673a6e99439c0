#include "gui/controls/form_parts.h"

#include "gui/theme/kelvaro_theme_data.h"

#include <QFrame>
#include <QLabel>
#include <QStyle>

namespace kelvaro {

QLabel* formFieldLabel(TextFn text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("font-size: 12px;"));
    bindText(label, std::move(text));
    return label;
}

QLabel* formErrorLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    KelvaroThemeData::setRole(label, "error");
    label->setWordWrap(true);
    label->hide();
    return label;
}

QFrame* horizontalDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    return line;
}

void showFieldError(QWidget* field, QLabel* label, const std::optional<QString>& error) {
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
    markFieldInvalid(field, error.has_value());
}

void markFieldInvalid(QWidget* field, bool invalid) {
    if (field->property("kelvaroInvalid").toBool() == invalid) return;
    field->setProperty("kelvaroInvalid", invalid);
    field->style()->unpolish(field);
    field->style()->polish(field);
}

}  // namespace kelvaro
