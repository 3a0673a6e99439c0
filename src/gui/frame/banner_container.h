#pragma once
// The banners above the navigator (emergency message, socket error). With no banner to show the
// navigator fills the window. Otherwise the banners stack at the top, drawn over the navigator,
// which starts 8 px above their bottom edge: the banners' lower edge overlaps the page's bar.

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace kelvaro {

class BannerContainer final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOverlap = 8;

    explicit BannerContainer(QWidget* child, QWidget* parent = nullptr);

    // Banners show in the order added, above the child; each hides itself when it has nothing
    // to say. The container owns them.
    void addBanner(QWidget* banner);
    QWidget* child() const { return _child; }
    // The height taken for the banner area until it has been measured once shown.
    void setUnmeasuredHeight(std::function<int()> height);
    // Where the child starts: 0 without a banner.
    int childTop() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _place();

    std::vector<QWidget*> _banners;
    QWidget* _child;
    std::function<int()> _unmeasured;
    std::optional<int> _measured;
};

}  // namespace kelvaro
