#include "gui/frame/banner_container.h"

#include <QEvent>

#include <algorithm>

namespace kelvaro {

BannerContainer::BannerContainer(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
    if (!_child) _child = new QWidget(this);  // an empty box stands in for a missing child
    _child->setParent(this);
    _unmeasured = [] { return 88; };
}

void BannerContainer::addBanner(QWidget* banner) {
    // Shown with the container unless the banner hid itself, as a layout would.
    const bool hidden = banner->testAttribute(Qt::WA_WState_ExplicitShowHide) && banner->isHidden();
    banner->setParent(this);
    banner->setVisible(!hidden);
    banner->installEventFilter(this);
    _banners.push_back(banner);
    _place();
}

void BannerContainer::setUnmeasuredHeight(std::function<int()> height) {
    _unmeasured = std::move(height);
    _place();
}

int BannerContainer::childTop() const {
    return _child->y();
}

bool BannerContainer::event(QEvent* event) {
    // A banner changed its size, or the window shows: the banners can be measured.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) _place();
    return QWidget::event(event);
}

bool BannerContainer::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::ShowToParent || type == QEvent::HideToParent) _place();
    return QWidget::eventFilter(watched, event);
}

void BannerContainer::resizeEvent(QResizeEvent*) {
    _place();
}

void BannerContainer::_place() {
    int bottom = 0;
    bool any = false;
    for (QWidget* banner : _banners) {
        if (banner->isHidden()) continue;
        any = true;
        const int w = std::min(width(), banner->maximumWidth());
        int h = banner->hasHeightForWidth() ? banner->heightForWidth(w) : banner->sizeHint().height();
        h = std::clamp(h, banner->minimumHeight(), banner->maximumHeight());
        banner->setGeometry(0, bottom, w, h);
        banner->raise();
        bottom += h;
    }
    if (!any) {
        _child->setGeometry(rect());
        return;
    }
    // The banners are measured once laid out in a shown window; until then the child starts where
    // the banners will most likely end.
    if (isVisible()) _measured = bottom;
    const int top = std::max(0, (_measured ? *_measured : _unmeasured()) - kOverlap);
    _child->setGeometry(0, top, width(), std::max(0, height() - top));
}

}  // namespace kelvaro
