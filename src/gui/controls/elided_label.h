#pragma once
// One line of text that is cut with an ellipsis when the space is too short, never in the
// middle of a character; the whole text then shows as a tooltip.

#include <QLabel>
#include <QPointer>

namespace kelvaro {

class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    // toolTipHolder: the widget that shows the whole text when it is cut (the label itself
    // when none, or a button the label lies on and lets the pointer through).
    explicit ElidedLabel(QWidget* parent = nullptr, QWidget* toolTipHolder = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return _full; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _elide();
    QString _full;
    QPointer<QWidget> _toolTipHolder;
};

}  // namespace kelvaro
