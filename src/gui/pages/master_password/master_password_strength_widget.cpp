/*
 * Shows how strong a new master password is: a painted bar with its label, then a warning and a
 * list of suggestions. setStrength stores the score and texts, starts an animation when the score
 * differs, and lets _render put the texts into their labels. The animation writes _value as it
 * runs and asks for a repaint. The bar keeps no state of its own: it reads _value and _score from
 * its owner while painting, so the label follows a new score at once and the fill catches up. A
 * small styled label for error messages stands apart from this.
 */
#include "gui/pages/master_password/master_password_strength_widget.h"

#include "gui/controls/icons.h"
#include "gui/controls/strength_display.h"
#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace kelvaro {

namespace {

constexpr int kBarHeight = 32;
constexpr int kBorder = 2;
const QColor kTeal(0x00, 0xAB, 0xA9);

}  // namespace

double strengthBarValue(double score) {
    // The clamp keeps the result within 0.1 and 1.0 for scores outside 0 to 4, so even the lowest
    // score shows some fill. A score of 2 gives 0.1 + 0.5 * 0.9 = 0.55.
    return 0.1 + std::clamp(score, 0.0, 4.0) / 4.0 * 0.9;
}

QString strengthLabel(double score) {
    // Scores need not be whole: 2.9 is still weak, while 3.5 passes neither test and ends as
    // strong.
    if (score < 3) return qtTrId("strength_weak").toUpper();
    if (score >= 4) return qtTrId("strength_very_strong").toUpper();
    return qtTrId("strength_strong").toUpper();
}

// The rounded bar, 0.6 of the width it is given, filled from the left, its label over it.
class LabelledStrengthBar final : public QWidget {
public:
    explicit LabelledStrengthBar(MasterPasswordStrengthWidget& owner) : QWidget(&owner), _owner(owner) {
        setFixedHeight(kBarHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double value = std::clamp(_owner._value, 0.0, 1.0);
        const qreal length = width() * 0.6;
        // The border is stroked half inside and half outside the outline, so the outline is inset
        // by half of kBorder to keep the stroke within the widget. At a width of 300 the bar is
        // 180 long, and the outline starts at x = 60 + 1 = 61, 178 wide and 30 high.
        const QRectF outline((width() - length) / 2 + kBorder / 2.0, kBorder / 2.0, length - kBorder,
                             kBarHeight - kBorder);
        QColor colour = kTeal;
        // The fill also sets the opacity of the border and the filled part: almost transparent at
        // 0.1, solid at 1.0.
        colour.setAlphaF(float(value));
        // The fill: rounded at the left end, and at the right only once full.
        const QRectF fill(outline.left(), outline.top(), outline.width() * value, outline.height());
        // This gives 15, half of the outline's height of 30, which makes the ends half circles.
        const qreal radius = kBarHeight / 2.0 - kBorder / 2.0;
        QPainterPath full;
        full.addRoundedRect(outline, radius, radius);
        QPainterPath clip;
        if (value >= 1.0)
            clip = full;
        else
            clip.addRect(fill);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(full.intersected(clip));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, kBorder));
        painter.drawRoundedRect(outline, radius, radius);
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(KelvaroColors::darkText);
        painter.drawText(outline, Qt::AlignCenter, strengthLabel(_owner._score));
    }

private:
    MasterPasswordStrengthWidget& _owner;
};

MasterPasswordStrengthWidget::MasterPasswordStrengthWidget(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    _bar = new LabelledStrengthBar(*this);
    column->addWidget(_bar);

    _warningRow = new QWidget(this);
    auto* warningLine = new QHBoxLayout(_warningRow);
    warningLine->setContentsMargins(0, 0, 0, 0);
    warningLine->setSpacing(8);
    auto* icon = new QLabel(_warningRow);
    icon->setPixmap(iconPixmap(IconName::warning, KelvaroColors::amber, kPasswordWarningIconSize, devicePixelRatioF()));
    icon->setFixedSize(kPasswordWarningIconSize, kPasswordWarningIconSize);
    warningLine->addWidget(icon, 0, Qt::AlignTop);
    _warning = new QLabel(_warningRow);
    _warning->setTextFormat(Qt::PlainText);
    _warning->setWordWrap(true);
    _warning->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // At most two lines.
    _warning->ensurePolished();
    // Polishing first applies the style's font, so the metrics read here are those the label is
    // drawn with. A line spacing of 17 gives a limit of 36.
    _warning->setMaximumHeight(_warning->fontMetrics().lineSpacing() * 2 + 2);
    warningLine->addWidget(_warning, 1);
    column->addWidget(_warningRow);

    _suggestionBlock = new QWidget(this);
    auto* suggestionColumn = new QVBoxLayout(_suggestionBlock);
    suggestionColumn->setContentsMargins(0, 0, 0, 0);
    suggestionColumn->setSpacing(4);
    _suggestionHeading = new QLabel(_suggestionBlock);
    _suggestionHeading->setStyleSheet(QStringLiteral("color: #2C5384; font-weight: 700;"));
    bindText(_suggestionHeading, [] { return qtTrId("strength_suggestions"); });
    suggestionColumn->addWidget(_suggestionHeading);
    _suggestionLines = new QLabel(_suggestionBlock);
    _suggestionLines->setTextFormat(Qt::PlainText);
    _suggestionLines->setWordWrap(true);
    suggestionColumn->addWidget(_suggestionLines);
    column->addWidget(_suggestionBlock);

    _animation = new QVariantAnimation(this);
    _animation->setDuration(kAnimationMs);
    _animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _value = value.toDouble();
        _bar->update();
    });
    // The bar's label is painted rather than held by a QLabel, so a language change shows only
    // after a repaint.
    retranslate(this, [this] { _bar->update(); });
    // This comes last because _render uses the rows and labels made above. The initial score 0 and
    // fill 0.1 already match, so nothing has to be animated.
    _render();
}

void MasterPasswordStrengthWidget::setStrength(double score, const QString& warning, const QStringList& suggestions) {
    // Compared before _score is overwritten. An unchanged score leaves a running animation alone,
    // though the texts may still differ.
    const bool newScore = score != _score;
    _score = score;
    _warningText = warning;
    _suggestions = suggestions;
    if (newScore) {
        // start() does nothing on a running animation, so it is stopped first. The run begins at
        // the current _value, not at the previous target, and targetValue() relies on _score being
        // set already. Going from score 0 to 4 moves the fill from 0.1 to 1.0.
        _animation->stop();
        _animation->setStartValue(_value);
        _animation->setEndValue(targetValue());
        _animation->start();
    }
    _render();
}

void MasterPasswordStrengthWidget::finishAnimation() {
    _animation->stop();
    // Stopping leaves _value where the last step put it, so the end value has to be set by hand.
    _value = targetValue();
    _bar->update();
}

void MasterPasswordStrengthWidget::_render() {
    _warning->setText(_warningText);
    // A hidden row takes no room in the column, so an empty warning leaves no gap.
    _warningRow->setVisible(!_warningText.isEmpty());
    QStringList lines;
    for (const auto& suggestion : _suggestions) lines << QStringLiteral("- ") + suggestion;
    _suggestionLines->setText(lines.join(QLatin1Char('\n')));
    _suggestionBlock->setVisible(!_suggestions.isEmpty());
    _bar->update();
}

ErrorPasswordMessage::ErrorPasswordMessage(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    // Messages are shown literally, even if they contain characters that look like markup.
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("color: #B00020; font-size: 13px;"));
    setContentsMargins(12, 6, 0, 0);
}

}  // namespace kelvaro
