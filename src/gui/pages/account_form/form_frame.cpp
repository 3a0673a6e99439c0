/*
 * Lays a form out in two steps that meet in the form's own layout: formColumn installs it with the
 * scroll area inside, and addFormSaveBar later fetches it through form->layout() to put the bar
 * there, so the column must come first.
 */
#include "gui/pages/account_form/form_frame.h"

#include "gui/controls/buttons.h"
#include "gui/controls/icons.h"
#include "gui/frame/navigator.h"
#include "gui/frame/readable_width.h"
#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace kelvaro {

QVBoxLayout* formFrame(QWidget* form, QPushButton*& save) {
    QVBoxLayout* column = formColumn(form);
    save = addFormSaveBar(form);
    return column;
}

QVBoxLayout* formColumn(QWidget* form) {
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
    setReadableWidget(scroll, body);
    // The stretch gives the scroll area the spare height, however few the fields.
    outer->addWidget(scroll, 1);
    return column;
}

QPushButton* addFormSaveBar(QWidget* form) {
    // The cast yields null if the form has no layout yet or one that is not a QVBoxLayout.
    QPushButton* save = addMainActionBar(qobject_cast<QVBoxLayout*>(form->layout()), form,
                                         [] { return qtTrId("dialog_save"); });
    save->setIcon(kelvaroIcon(IconName::check, Qt::white, 20));
    return save;
}

void setTextIfChanged(QLineEdit* field, const QString& text) {
    // setText would also drop the selection and the undo history.
    if (field->text() != text) field->setText(text);
}

}  // namespace kelvaro
