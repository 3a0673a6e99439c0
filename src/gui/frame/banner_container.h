#pragma once
// The banners above the navigator (emergency message, socket error): a slot that the banners'
// own code fills, and the navigator under it.

#include <QWidget>

class QVBoxLayout;

namespace kelvaro {

class BannerContainer final : public QWidget {
    Q_OBJECT
public:
    explicit BannerContainer(QWidget* child, QWidget* parent = nullptr);

    // Banners show in the order added, above the child; each hides itself when it has nothing
    // to say. The container owns them.
    void addBanner(QWidget* banner);
    QWidget* child() const { return _child; }

private:
    QVBoxLayout* _banners;
    QWidget* _child;
};

}  // namespace kelvaro
