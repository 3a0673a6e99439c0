/*
 * Keeps the full text apart from the shown one and cuts it anew when the text is set or the label
 * is resized. The base label holds only the cut form, so code that needs the whole text must use
 * fullText().
 */
#include "gui/controls/elided_label.h"

#include <QResizeEvent>

namespace kelvaro {

ElidedLabel::ElidedLabel(QWidget* parent, QWidget* toolTipHolder)
    : QLabel(parent), _toolTipHolder(toolTipHolder ? toolTipHolder : this) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The layout may give less than the text needs: the label then cuts it itself.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
    _full = text;
    _elide();
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const {
    // Three ellipses wide whatever the text, so a long text does not keep the layout from
    // narrowing the label.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _elide();
}

void ElidedLabel::_elide() {
    const int available = contentsRect().width();
    const QString shown = fontMetrics().elidedText(_full, Qt::ElideRight, std::max(0, available));
    setText(shown);
    if (_toolTipHolder) _toolTipHolder->setToolTip(shown == _full ? QString() : _full);
}

}  // namespace kelvaro
