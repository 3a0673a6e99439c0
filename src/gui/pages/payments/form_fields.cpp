#include "gui/pages/payments/form_fields.h"

#include "gui/controls/form_parts.h"
#include "gui/controls/icons.h"
#include "gui/frame/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace kelvaro {

void showError(const LabelledField& f, const std::optional<QString>& error) {
    f.error->setText(error.value_or(QString()));
    f.error->setVisible(error.has_value());
    if (f.field->property("kelvaroInvalid").toBool() == error.has_value()) return;
    f.field->setProperty("kelvaroInvalid", error.has_value());
    f.field->style()->unpolish(f.field);
    f.field->style()->polish(f.field);
}

void setTextIfChanged(QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
}

// The scrolling column of fields over the "Save" bar; gives the column.
QVBoxLayout* formFrame(QWidget* form, QPushButton*& save) {
    auto* outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(6);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* saveBar = new QWidget(form);
    markBottomActions(saveBar);
    auto* bottom = new QHBoxLayout(saveBar);
    bottom->setContentsMargins(24, 8, 24, 16);
    save = new QPushButton(saveBar);
    save->setIcon(kelvaroIcon(IconName::check, Qt::white, 20));
    save->setMinimumWidth(200);
    bindText(save, [] { return qtTrId("dialog_save"); });
    bottom->addStretch();
    bottom->addWidget(save);
    bottom->addStretch();
    outer->addWidget(saveBar);
    return column;
}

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
