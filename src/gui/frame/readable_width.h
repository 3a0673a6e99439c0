#pragma once
// Forms, settings and text pages keep a readable width on a wide window: their content is one
// column at most kReadableWidth wide, centred, and all of the window's width below that. Lists
// (credentials, payments) take the whole width. The pages' frames put their content through
// here, so the rule is written once.

#include <QLayout>

class QScrollArea;
class QWidget;

namespace kelvaro {

inline constexpr int kReadableWidth = 680;

// Lays out one item at most `maxWidth` wide, centred in the room it is given.
class CentredColumnLayout final : public QLayout {
public:
    explicit CentredColumnLayout(QWidget* parent = nullptr, int maxWidth = kReadableWidth);
    ~CentredColumnLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return _item ? 1 : 0; }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;

private:
    int _maxWidth;
    QLayoutItem* _item = nullptr;
};

// The scroll area shows `content` in a centred readable column; the scroll bar stays at the
// window's edge and the wheel scrolls from anywhere across the width.
void setReadableWidget(QScrollArea* scroll, QWidget* content);
// A widget that holds `content` in a centred readable column (a bar of actions under a form).
QWidget* readableColumn(QWidget* content, QWidget* parent);

}  // namespace kelvaro
