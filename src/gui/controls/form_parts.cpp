/*
 * Builds the widgets a form row is made of and switches a field's error look on and off. scanField
 * takes the label, field and error line its caller has made, adds a scan button and a note, and
 * returns the grid holding them all; the caller still has to place that grid. The error look hangs
 * on the property kelvaroInvalid, which showFieldError sets through markFieldInvalid.
 */
#include "gui/controls/form_parts.h"

#include "gui/controls/buttons.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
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

// Only nullopt clears the error: an empty string still shows the label and marks the field.
void showFieldError(QWidget* field, QLabel* label, const std::optional<QString>& error) {
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
    markFieldInvalid(field, error.has_value());
}

namespace {

// Keeps a button as high as the field it stands beside.
class SameHeight final : public QObject {
public:
    // The field owns this object, so the filter lives exactly as long as the field does.
    SameHeight(QWidget* field, QWidget* button) : QObject(field), _button(button) {
        button->setFixedHeight(field->sizeHint().height());
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The button may be destroyed before the field; the QPointer is null from then on.
        if (event->type() == QEvent::Resize && _button) {
            const int height = static_cast<QWidget*>(watched)->height();
            if (_button->height() != height) _button->setFixedHeight(height);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> _button;
};

}  // namespace

ScanField scanField(QLabel* label, QWidget* field, QLabel* error, QWidget* parent, TextFn reason) {
    ScanField parts;
    parts.grid = new QGridLayout();
    parts.grid->setContentsMargins(0, 0, 0, 0);
    parts.grid->setHorizontalSpacing(12);
    parts.grid->setVerticalSpacing(4);
    parts.scan = new QRButtonPlaceholder(parent);
    // A function, not a finished text, so that the wording can be fetched again.
    if (!reason) reason = [] { return qtTrId("qr_button_unavailable"); };
    parts.scan->setReason(reason);
    new SameHeight(field, parts.scan);
    parts.note = new QLabel(parent);
    parts.note->setWordWrap(true);
    parts.note->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    bindText(parts.note, reason);
    // Column 0 holds only the button, in row 1; everything else shares column 1 and so starts at
    // the field's left edge.
    parts.grid->addWidget(label, 0, 1);
    parts.grid->addWidget(parts.scan, 1, 0, Qt::AlignVCenter);
    parts.grid->addWidget(field, 1, 1);
    parts.grid->addWidget(error, 2, 1);
    parts.grid->addWidget(parts.note, 3, 1);
    parts.grid->setColumnStretch(1, 1);
    return parts;
}

void markFieldInvalid(QWidget* field, bool invalid) {
    // A property never set reads as false, so clearing a field that had no error costs nothing.
    if (field->property("kelvaroInvalid").toBool() == invalid) return;
    field->setProperty("kelvaroInvalid", invalid);
    // A style sheet's property selectors are matched when a widget is polished; the new property
    // value alone would not change the look.
    field->style()->unpolish(field);
    field->style()->polish(field);
}

}  // namespace kelvaro
