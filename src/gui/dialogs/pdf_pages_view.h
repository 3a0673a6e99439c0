#pragma once
// A PDF document shown one whole page at a time, fitted to the widget, the pages following each
// other horizontally: moving to another page slides it in, and a turn of the wheel moves by one
// page. The page is drawn as soon as it is shown (rendered here, not on a worker), so that it
// never appears blank.

#include <QImage>
#include <QWidget>

#include <memory>

class QVariantAnimation;

namespace kelvaro {

class PdfPages;

class PdfPagesView final : public QWidget {
    Q_OBJECT
public:
    explicit PdfPagesView(QWidget* parent = nullptr);

    int currentPage() const { return _page; }
    // Slides to the page; an index outside the document is ignored.
    void showPage(int index);
    // A document just loaded: its first page, at once.
    void setDocument(std::shared_ptr<PdfPages> document);

signals:
    void currentPageChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QRectF _pageRect(int index) const;
    const QImage& _rendered(int index, QSize size);

    std::shared_ptr<PdfPages> _document;
    int _page = 0;
    // While sliding: the page left, and how far the slide has gone (0 to 1).
    int _leaving = -1;
    qreal _progress = 1;
    QVariantAnimation* _slide;
    int _wheel = 0;
    // The two pages drawn last, kept while their size stays.
    struct Rendered {
        int page = -1;
        QSize size;
        QImage image;
    };
    Rendered _cache[2];
};

}  // namespace kelvaro
