#include "gui/controls/suggestion_row.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kelvaro {

SuggestionRow::SuggestionRow(std::function<void(int)> onPressed, QWidget* parent)
    : QWidget(parent), _onPressed(std::move(onPressed)) {
    _layout = new QHBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(4);
    _layout->addStretch();
}

void SuggestionRow::setLabels(const QStringList& labels) {
    if (labels == _labels && _buttons.size() == std::size_t(labels.size())) return;
    _labels = labels;
    // The pressed button may be one of these, still inside its own click: it goes later.
    for (auto* button : _buttons) {
        _layout->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    _buttons.clear();
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QPushButton(labels[i], this);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, i] {
            // A copy: the press may rebuild this row.
            const auto pressed = _onPressed;
            if (pressed) pressed(i);
        });
        _layout->insertWidget(i, button);
        _buttons.push_back(button);
    }
}

}  // namespace kelvaro
