/*
 * Keeps shown texts in step with the language: a text is set when it is bound, then again on each
 * QEvent::LanguageChange its widget receives. A filter object, child of that widget, holds the
 * setter, so both end together. Bindings made through retranslate() add up when repeated, while
 * the button version replaces the earlier one.
 */
#include "gui/l10n/retranslate.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace kelvaro {

namespace {

class LanguageChangeFilter final : public QObject {
public:
    LanguageChangeFilter(QObject* owner, std::function<void()> apply) : QObject(owner), _apply(std::move(apply)) {
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) _apply();
        // Passes the event on, so the widget and its other filters still see it.
        return false;
    }

private:
    std::function<void()> _apply;
};

}  // namespace

void retranslate(QObject* owner, std::function<void()> apply) {
    apply();
    new LanguageChangeFilter(owner, std::move(apply));
}

void bindText(QLabel* label, std::function<QString()> text) {
    retranslate(label, [label, text = std::move(text)] { label->setText(text()); });
}

void bindText(QAbstractButton* button, std::function<QString()> text) {
    // A button bound again (a shared bar's "Save" renamed by its page) keeps the last text only,
    // also when the language changes.
    static const QString kBinding = QStringLiteral("kelvaroButtonText");
    // Deleted at once, not later, so that an old filter cannot set its text again beside the new
    // one.
    for (QObject* previous : button->findChildren<QObject*>(kBinding, Qt::FindDirectChildrenOnly)) delete previous;
    button->setText(text());
    auto* filter = new LanguageChangeFilter(button, [button, text = std::move(text)] { button->setText(text()); });
    filter->setObjectName(kBinding);
}

void bindPlaceholder(QLineEdit* field, std::function<QString()> text) {
    retranslate(field, [field, text = std::move(text)] { field->setPlaceholderText(text()); });
}

void bindToolTip(QWidget* widget, std::function<QString()> text) {
    retranslate(widget, [widget, text = std::move(text)] { widget->setToolTip(text()); });
}

}  // namespace kelvaro
