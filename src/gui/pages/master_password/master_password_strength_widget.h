#pragma once
// The two indicators under a new master password: the labelled strength bar with the
// estimator's warning and suggestions, and the red message under a password field.

#include <QLabel>
#include <QStringList>
#include <QWidget>

class QVariantAnimation;

namespace kelvaro {

// The bar's fill for a score of 0 to 4: a tenth of its length at 0, all of it at 4.
double strengthBarValue(double score);
// "Weak" below 3, "Very strong" from 4, "Strong" between, in the current language and in capitals.
QString strengthLabel(double score);

class MasterPasswordStrengthWidget final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 200;

    explicit MasterPasswordStrengthWidget(QWidget* parent = nullptr);

    // A new score animates the bar towards its value; the texts change at once.
    void setStrength(double score, const QString& warning, const QStringList& suggestions);
    // Jumps to the end of a running animation.
    void finishAnimation();

    double score() const { return _score; }
    // The fill drawn now, and the one the animation ends on.
    double value() const { return _value; }
    double targetValue() const { return strengthBarValue(_score); }
    QWidget* bar() const { return _bar; }
    QWidget* warningRow() const { return _warningRow; }
    QLabel* warningLabel() const { return _warning; }
    QWidget* suggestionBlock() const { return _suggestionBlock; }
    QLabel* suggestionLines() const { return _suggestionLines; }

private:
    friend class LabelledStrengthBar;
    void _render();

    double _score = 0;
    double _value = 0.1;
    QString _warningText;
    QStringList _suggestions;
    QWidget* _bar;
    QVariantAnimation* _animation;
    QWidget* _warningRow;
    QLabel* _warning;
    QWidget* _suggestionBlock;
    QLabel* _suggestionHeading;
    QLabel* _suggestionLines;
};

// A red line under a password field.
class ErrorPasswordMessage final : public QLabel {
    Q_OBJECT
public:
    explicit ErrorPasswordMessage(QWidget* parent = nullptr);
};

}  // namespace kelvaro
