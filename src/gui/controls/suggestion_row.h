#pragma once
// A row of filled buttons, one per suggestion (known websites, known logins), that a form shows
// under a field; pressing one hands its position on.

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;
class QPushButton;

namespace kelvaro {

class SuggestionRow final : public QWidget {
    Q_OBJECT
public:
    // The row's height while it holds buttons.
    static constexpr int kHeight = 48;

    explicit SuggestionRow(std::function<void(int)> onPressed, QWidget* parent = nullptr);

    // Rebuilds the buttons when the labels differ from the ones shown.
    void setLabels(const QStringList& labels);
    const QStringList& labels() const { return _labels; }
    const std::vector<QPushButton*>& buttons() const { return _buttons; }
    QHBoxLayout* row() const { return _layout; }

private:
    std::function<void(int)> _onPressed;
    QHBoxLayout* _layout;
    QStringList _labels;
    std::vector<QPushButton*> _buttons;
};

}  // namespace kelvaro
