// The document page as a reader sees it: the page is drawn whole as soon as the document is
// shown, and the next page slides in from the side, by the button or by a turn of the wheel.
#include "gui_test_support.h"

#include "gui/controls/buttons.h"
#include "gui/dialogs/pdf_pages_view.h"
#include "gui/dialogs/pdf_view.h"
#include "pages/pages_test_support.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::settle;
using testing::TestWindow;

// A document whose pages are each filled edge to edge with one colour.
QByteArray colouredPages(const std::vector<QColor>& colours) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        if (i > 0) writer.newPage();
        painter.fillRect(painter.viewport(), colours[i]);
    }
    painter.end();
    return buffer.data();
}

QColor centreOf(QWidget* view) {
    const QImage image = view->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Whether the page of that colour stands whole in the view, clear of its edges: not cut off
// where the view would have to be scrolled.
bool standsWhole(QWidget* view, const QColor& colour) {
    const QImage image = view->grab().toImage();
    QRect page;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) page |= QRect(x, y, 1, 1);
    return !page.isEmpty() && image.rect().adjusted(4, 4, -4, -4).contains(page);
}

void turnWheel(QWidget* view, int notches) {
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
}

TEST(DocumentPage, ShowsTheWholePageAtOnceAndMovesPageByPage) {
    const QColor red(Qt::red), blue(Qt::blue);
    TestWindow window;
    auto* page = new PDFView(
        QUrl(QStringLiteral("https://example.org/privacy.pdf")), [] { return QStringLiteral("Privacy policy"); },
        [red, blue](QUrl) -> QCoro::Task<std::optional<QByteArray>> {
            co_return colouredPages({red, blue});
        });
    window.navigator().push(page);
    settle();
    ASSERT_EQ(page->status(), PDFView::Status::shown);
    auto* view = page->findChild<PdfPagesView*>();
    ASSERT_NE(view, nullptr);

    // Drawn in the first frame after the window changes size, and whole.
    for (const QSize size : {App::kMinimumSize, App::kDefaultSize}) {
        SCOPED_TRACE(size.width());
        window.app->resize(size);
        settle();
        EXPECT_EQ(centreOf(view), red);
        EXPECT_TRUE(standsWhole(view, red));
    }

    // The next button: the second page slides in.
    const auto buttons = page->findChildren<BigIconButton*>();
    ASSERT_EQ(buttons.size(), 2);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(page->currentPageIndex(), 1);
    EXPECT_TRUE(testing::spinUntil([&] { return centreOf(view) == blue; }));
    EXPECT_TRUE(standsWhole(view, blue));
    QTest::mouseClick(buttons[1], Qt::LeftButton);  // the last page: stays
    EXPECT_EQ(page->currentPageIndex(), 1);

    // A notch of the wheel towards the top: one page back; further, nothing before the first.
    turnWheel(view, 1);
    EXPECT_EQ(page->currentPageIndex(), 0);
    EXPECT_TRUE(testing::spinUntil([&] { return centreOf(view) == red; }));
    turnWheel(view, 1);
    EXPECT_EQ(page->currentPageIndex(), 0);
    turnWheel(view, -1);
    EXPECT_EQ(page->currentPageIndex(), 1);
}

}  // namespace
}  // namespace kelvaro
