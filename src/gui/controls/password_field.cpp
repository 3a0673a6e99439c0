/*
 * Builds a column of an optional label, the line edit with its reveal button and, when asked, the
 * strength bar with its advice. A change of text goes through _onTextChanged, a single-shot timer
 * and the estimator to _show, the one place that sets the bar, the advice and the stored estimate.
 * The reveal button and the echo mode meet only in the _obscured observable.
 */
#include "gui/controls/password_field.h"

#include "business_logic/services/password/kelvaro_zxcvbn.h"
#include "foundation/qt_observer.h"
#include "gui/controls/buttons.h"
#include "gui/l10n/localization.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelvaro {

namespace {

// Scores 0 and 1 share the error colour, 2 is amber, 3 and 4 take the secondary colour.
QColor scoreColour(int score) {
    if (score <= 1) return KelvaroColors::error;
    if (score == 2) return KelvaroColors::amber;
    return KelvaroColors::secondary;
}

// Five segments, as many lit as the score plus one.
class StrengthBar final : public QWidget {
public:
    explicit StrengthBar(QWidget* parent) : QWidget(parent) { setFixedHeight(6); }
    void setScore(std::optional<int> score) {
        _score = score;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        constexpr int segments = 5, gap = 4;
        // The four gaps come off before the division: at 216 px each segment is (216 - 16) / 5 =
        // 40 px wide, and they start at 0, 44, 88, 132 and 176.
        const qreal w = (width() - gap * (segments - 1)) / qreal(segments);
        for (int i = 0; i < segments; ++i) {
            // Without a score nothing is lit, while score 0 still lights the first segment, so a
            // very weak password differs from an empty field.
            const bool lit = _score && i <= *_score;
            painter.setPen(Qt::NoPen);
            painter.setBrush(lit ? scoreColour(*_score) : QColor(0xE0, 0xE0, 0xE0));
            painter.drawRoundedRect(QRectF(i * (w + gap), 0, w, height()), 3, 3);
        }
    }

private:
    std::optional<int> _score;
};

}  // namespace

StrengthEstimator defaultStrengthEstimator(bool requireSpecialCharacters) {
    // Read once and kept by the returned function: an estimator held across a language change goes
    // on answering in the old language.
    const bool french = isFrench();
    return [requireSpecialCharacters, french](const QString& password) {
        KelvaroZxcvbn estimator(requireSpecialCharacters);
        estimator.setKelvaroZxcvbnTranslations(french ? KelvaroZxcvbn::frenchTranslations()
                                                      : KelvaroZxcvbn::englishTranslations());
        const auto result = estimator.estimate(password);
        // The bar counts on 0 to 4, where 4 lights all five segments.
        return PasswordStrengthEstimate{std::clamp(static_cast<int>(result.score), 0, 4), result.feedback.warning};
    };
}

PasswordField::PasswordField(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (_options.label) {
        auto* label = new QLabel(this);
        label->setStyleSheet(QStringLiteral("font-size: 12px;"));
        bindText(label, *_options.label);
        column->addWidget(label);
    }
    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    _field = new QLineEdit(this);
    _field->setEchoMode(QLineEdit::Password);
    row->addWidget(_field, 1);
    _reveal = new ObscureTextButton(_obscured, 24, _options.label, this);
    row->addWidget(_reveal);
    column->addLayout(row);
    observe(this, _obscured, [this](bool hidden) {
        _field->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    });
    // Otherwise _bar and _advice stay null and textChanged stays unconnected, so _show, which uses
    // both unchecked, is never reached.
    if (_options.showStrength) {
        auto* bar = new StrengthBar(this);
        _bar = bar;
        column->addWidget(bar);
        _advice = new QLabel(this);
        _advice->setWordWrap(true);
        _advice->setStyleSheet(QStringLiteral("font-size: 12px;"));
        // Room for two lines at all times: the advice comes a moment after the typing stops,
        // and the fields under it must not move as the user reaches for them.
        _advice->ensurePolished();
        _advice->setMinimumHeight(_advice->fontMetrics().lineSpacing() * 2);
        _advice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(_advice);
        connect(_field, &QLineEdit::textChanged, this, [this] { _onTextChanged(); });
        // The advice is the estimator's text of the current language.
        retranslate(this, [this] {
            if (!_field->text().isEmpty()) _onTextChanged();
        });
    }
}

PasswordField::~PasswordField() = default;

void PasswordField::_onTextChanged() {
    // Drops the estimate still waiting before anything else, so that an emptied field is not
    // followed by advice for its former text.
    _pending.reset();
    const QString text = _field->text();
    if (text.isEmpty()) {
        // Clears at once, without the pause.
        _show(std::nullopt);
        return;
    }
    _pending = _options.timers->singleShot(_options.pause, [this] {
        // Chosen when the timer fires, not at construction, so the default one speaks the language
        // of that moment.
        const auto estimator = _options.estimator ? _options.estimator : defaultStrengthEstimator();
        _show(estimator(_field->text()));
    });
}

void PasswordField::_show(std::optional<PasswordStrengthEstimate> estimate) {
    _shown = estimate;
    static_cast<StrengthBar*>(_bar)->setScore(estimate ? std::optional(estimate->score) : std::nullopt);
    const QString advice = estimate ? estimate->warning : QString();
    _advice->setText(advice);
    emit estimateShown();
}

}  // namespace kelvaro
