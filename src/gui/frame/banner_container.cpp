#include "gui/frame/banner_container.h"

#include <QVBoxLayout>

namespace kelvaro {

BannerContainer::BannerContainer(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _banners = new QVBoxLayout();
    _banners->setSpacing(0);
    layout->addLayout(_banners);
    if (!_child) _child = new QWidget(this);  // an empty box stands in for a missing child
    layout->addWidget(_child, 1);
}

void BannerContainer::addBanner(QWidget* banner) { _banners->addWidget(banner); }

}  // namespace kelvaro
