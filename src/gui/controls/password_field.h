#pragma once
// A password field with its show/hide button and, when asked, a strength bar under it. The
// strength is estimated off the keystroke path: each change restarts a short pause and only
// the text standing at its end is estimated. The estimator keeps process-wide tables (user
// words, feedback texts), so it runs on the UI thread, never on a worker.

#include "foundation/clock.h"
#include "foundation/observable.h"
#include "gui/l10n/retranslate.h"
#include "gui/values/password_strength_estimate.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;

namespace kelvaro {

class ObscureTextButton;

// The estimator of the program in the current language.
StrengthEstimator defaultStrengthEstimator(bool requireSpecialCharacters = false);

class PasswordField final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<TextFn> label;
        bool showStrength = true;
        StrengthEstimator estimator;  // the program's when none is given
        std::chrono::milliseconds pause{150};
        TimerFactory* timers = &qtTimerFactory();
    };
    explicit PasswordField(Options options, QWidget* parent = nullptr);
    ~PasswordField() override;

    QLineEdit* field() const { return _field; }
    ObscureTextButton* revealButton() const { return _reveal; }
    bool isObscured() const { return _obscured.value(); }
    // The estimate shown, none while empty or not yet estimated.
    std::optional<PasswordStrengthEstimate> shownEstimate() const { return _shown; }

signals:
    void estimateShown();

private:
    void _onTextChanged();
    void _show(std::optional<PasswordStrengthEstimate> estimate);

    Options _options;
    Observable<bool> _obscured{true};
    QLineEdit* _field;
    ObscureTextButton* _reveal;
    QWidget* _bar = nullptr;
    QLabel* _advice = nullptr;
    std::unique_ptr<TimerHandle> _pending;
    std::optional<PasswordStrengthEstimate> _shown;
};

}  // namespace kelvaro
