#include "gui/controls/formatters.h"

#include <QLineEdit>
#include <QStyle>
#include <QValidator>

#include <algorithm>

namespace kelvaro {

namespace {

// Every edit of a line edit passes its validator, which may change the text and the caret:
// the one place where typing, deleting and pasting can all be formatted.
class FormattingValidator final : public QValidator {
public:
    FormattingValidator(std::vector<TextFormatter> formatters, QString initial, QObject* parent)
        : QValidator(parent), _formatters(std::move(formatters)), _previous{std::move(initial), 0} {}

    State validate(QString& input, int& pos) const override {
        if (input == _previous.text) return Acceptable;
        TextValue value{input, pos};
        for (const auto& format : _formatters) value = format(_previous, value);
        input = value.text;
        pos = std::clamp(value.cursor, 0, static_cast<int>(input.size()));
        _previous = {input, pos};
        return Acceptable;
    }

private:
    std::vector<TextFormatter> _formatters;
    mutable TextValue _previous;
};

}  // namespace

void installFormatters(QLineEdit* field, std::vector<TextFormatter> formatters) {
    field->setValidator(new FormattingValidator(std::move(formatters), field->text(), field));
}

void showAsCode(QWidget* widget) {
    widget->setProperty("kelvaroCode", true);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

}  // namespace kelvaro
