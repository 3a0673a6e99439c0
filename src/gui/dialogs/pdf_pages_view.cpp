/*
 * Draws one page of a document fitted to the widget and animates the change to another. showPage()
 * switches _page at once and keeps the former page in _leaving; the animation then only moves
 * _progress from 0 to 1, and paintEvent() derives both positions from these three. The wheel goes
 * through showPage() too, so its range check holds for both ways of moving. Rendered images are
 * kept in a cache of two, enough for both pages of a slide.
 */
#include "gui/dialogs/pdf_pages_view.h"

#include "business_logic/services/export/document_codecs.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kelvaro {

namespace {
constexpr int kPageMargin = 12;
constexpr int kSlideMilliseconds = 250;
const QColor kPagesBackground(0xE9, 0xEC, 0xF0);
const QColor kPageBorder(0xC8, 0xCD, 0xD4);
}  // namespace

PdfPagesView::PdfPagesView(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background with this set, so paintEvent() must fill the whole widget
    // before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    _slide = new QVariantAnimation(this);
    _slide->setStartValue(0.0);
    _slide->setEndValue(1.0);
    _slide->setDuration(kSlideMilliseconds);
    _slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _progress = value.toReal();
        update();
    });
    connect(_slide, &QVariantAnimation::finished, this, [this] {
        _leaving = -1;
        _progress = 1;
        update();
    });
}

void PdfPagesView::showPage(int index) {
    if (!_document || index < 0 || index >= _document->pageCount() || index == _page) return;
    // Taken before _page changes. If a slide from 0 to 1 is interrupted by a move to 2, page 0 is
    // dropped and a new slide starts from 1.
    _leaving = _page;
    _page = index;
    _progress = 0;
    _slide->stop();
    _slide->start();
    emit currentPageChanged(_page);
    update();
}

void PdfPagesView::setDocument(std::shared_ptr<PdfPages> document) {
    _document = std::move(document);
    _slide->stop();
    // Stopping an animation midway does not emit finished, so the slide's state is reset by hand.
    // No currentPageChanged is emitted either: the caller resets its own page number.
    _leaving = -1;
    _progress = 1;
    _page = 0;
    // Entries are matched by page and size only, so the former document's first page could
    // otherwise appear as the new one's.
    for (auto& rendered : _cache) rendered = {};
    update();
}

QRectF PdfPagesView::_pageRect(int index) const {
    const QRectF area = QRectF(rect()).adjusted(kPageMargin, kPageMargin, -kPageMargin, -kPageMargin);
    const QSizeF points = _document ? _document->pagePointSize(index) : QSizeF();
    if (area.isEmpty() || points.isEmpty()) return {};
    // The smaller ratio makes the whole page fit. A 624 by 824 widget leaves 600 by 800 inside the
    // margins; a page of 300 by 500 points gets min(2, 1.6) = 1.6, so 480 by 800 pixels.
    const qreal scale = std::min(area.width() / points.width(), area.height() / points.height());
    const QSizeF size(std::floor(points.width() * scale), std::floor(points.height() * scale));
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

const QImage& PdfPagesView::_rendered(int index, QSize size) {
    for (auto& rendered : _cache)
        if (rendered.page == index && rendered.size == size) return rendered.image;
    // The older of the two goes.
    std::swap(_cache[0], _cache[1]);
    // With [A, B] cached, a miss on C swaps to [B, A] and overwrites B, giving [C, A]. A hit
    // changes no order. The returned reference is good until a later miss reuses its slot.
    auto& fresh = _cache[0];
    const qreal ratio = devicePixelRatioF();
    fresh.page = index;
    fresh.size = size;
    // At a ratio of 2, a 480 by 800 page is rendered at 960 by 1600, and the ratio set below makes
    // it draw at 480 by 800 again.
    fresh.image = _document->render(index, (QSizeF(size) * ratio).toSize());
    fresh.image.setDevicePixelRatio(ratio);
    return fresh.image;
}

void PdfPagesView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPagesBackground);
    if (!_document || _document->pageCount() == 0) return;
    // The page coming in stands one width beyond the page going out, on the side it comes from.
    const qreal direction = _leaving < 0 ? 0 : (_page > _leaving ? 1 : -1);
    // At width 600 and progress 0.25, going forward puts the new page at 450 and the old one at
    // -150; going back mirrors both. At rest the direction is 0, so there is no shift.
    const qreal shift = (1 - _progress) * width() * direction;
    const auto draw = [&](int index, qreal offset) {
        const QRectF target = _pageRect(index).translated(offset, 0);
        if (target.isEmpty()) return;
        painter.fillRect(target, Qt::white);
        painter.drawImage(target.topLeft(), _rendered(index, target.size().toSize()));
        painter.setPen(kPageBorder);
        painter.drawRect(target.adjusted(-0.5, -0.5, 0.5, 0.5));
    };
    if (_leaving >= 0) draw(_leaving, shift - width() * direction);
    draw(_page, shift);
}

void PdfPagesView::wheelEvent(QWheelEvent* event) {
    // One page per notch (120 eighths of a degree), whichever way the wheel turns.
    const QPoint delta = event->angleDelta();
    // Small steps add up: three of -50 make -150, which moves one page on and leaves -30 for
    // later.
    _wheel += std::abs(delta.y()) >= std::abs(delta.x()) ? delta.y() : delta.x();
    while (_wheel <= -120) {
        _wheel += 120;
        showPage(_page + 1);
    }
    while (_wheel >= 120) {
        _wheel -= 120;
        showPage(_page - 1);
    }
    event->accept();
}

}  // namespace kelvaro
