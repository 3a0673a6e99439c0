#pragma once
// The privacy-policy line: an information icon and "You can also read our privacy policy",
// the last words bold and underlined, on at most two lines; a click on the text opens the
// document.

#include <QWidget>

#include <functional>

class QLabel;

namespace kelvaro {

class PrivacyPolicyTile final : public QWidget {
    Q_OBJECT
public:
    // Without an action, the click opens the privacy policy in the navigator showing the tile.
    explicit PrivacyPolicyTile(std::function<void()> onOpen = {}, QWidget* parent = nullptr);
    QLabel* text() const { return _text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> _onOpen;
    QLabel* _text;
};

}  // namespace kelvaro
