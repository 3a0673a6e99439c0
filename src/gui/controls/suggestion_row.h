#pragma once
// A row of light chips, one per suggestion (known websites, known logins), that a form shows
// under a field; pressing one hands its position on. When the chips do not all fit, the row
// shows whole chips only and two arrows move it on by whole chips.

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace kelvaro {

class SuggestionRow final : public QWidget {
    Q_OBJECT
public:
    // The row's height while it holds chips.
    static constexpr int kHeight = 48;

    explicit SuggestionRow(std::function<void(int)> onPressed, QWidget* parent = nullptr);

    // Rebuilds the chips when the labels differ from the ones shown, and shows the first.
    void setLabels(const QStringList& labels);
    const QStringList& labels() const { return _labels; }
    const std::vector<QPushButton*>& buttons() const { return _buttons; }
    QToolButton* backButton() const { return _back; }
    QToolButton* forwardButton() const { return _forward; }
    // The position of the first chip shown.
    int firstShown() const { return _first; }
    // The chips wholly shown, as the user sees them.
    std::vector<QPushButton*> shownButtons() const;

    // By whole chips: the next ones that did not fit, or the ones before the first shown.
    void showNext();
    void showPrevious();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fits the view to the chips from the first shown that fit whole, and the arrows to what
    // lies before and after them.
    void _layOut();
    int _lastFitting(int first, int width) const;
    // The width the chips may take, beside the arrows or without them.
    int _roomForChips(bool withArrows) const;

    std::function<void(int)> _onPressed;
    QToolButton* _back;
    QToolButton* _forward;
    QScrollArea* _view;
    QWidget* _strip;
    QHBoxLayout* _layout;
    QStringList _labels;
    std::vector<QPushButton*> _buttons;
    int _first = 0;
};

}  // namespace kelvaro
