/*
 * Builds toasts and hands them to the window's overlay. Single messages go through
 * _notifyWidget(), which replaces what is on screen, while notifyWidgetMultiple() merges repeated
 * texts and stacks the rest. The toast settles its own size in its constructor: it picks a font
 * size, measures the text with it and cuts what still exceeds the line limit. From then on the
 * overlay owns, places, times and removes it; without an overlay no toast is created.
 */
#include "gui/notifications/kelvaro_notifications.h"

#include "gui/controls/icons.h"
#include "gui/notifications/toast_overlay.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>

namespace kelvaro {

namespace {

// A toast takes the width its text needs on one line, up to this bound, past which it wraps.
constexpr int kToastMaxWidth = 480;
constexpr int kPadding = 12;
constexpr int kIconSize = 20;
constexpr int kGap = 8;
constexpr int kMaxLines = 12;

std::pair<IconName, QColor> lookOf(NotificationType type) {
    switch (type) {
        case NotificationType::error:
            return {IconName::error, QColor(0xEF, 0x53, 0x50)};
        case NotificationType::success:
            return {IconName::success, KelvaroColors::secondary};
        case NotificationType::info:
            return {IconName::info, QColor(0x64, 0xB5, 0xF6)};
        case NotificationType::warning:
            return {IconName::warning, KelvaroColors::amber};
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind is missing from it.
    return {IconName::info, Qt::white};
}

// Lays the text out without painting it and counts the lines at the given pixel width. The letter
// spacing must equal the one the constructor gives the label, or the count would not match what is
// shown.
int linesAt(const QString& text, int pixelSize, int width) {
    QFont font = KelvaroThemeData::font(pixelSize);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the next createLine(), which continues where this line
        // ended.
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// The text cut to 12 lines at the size, ending with an ellipsis when cut.
QString elideToLines(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QString out;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (++lines == kMaxLines) {
            const QString rest = text.mid(line.textStart());
            out += QFontMetrics(font).elidedText(rest.simplified(), Qt::ElideRight, width);
            layout.endLayout();
            return out;
        }
        out += text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return out;
}

}  // namespace

KelvaroToastWidget::KelvaroToastWidget(const QString& text, NotificationType type, QWidget* parent)
    : QWidget(parent), _text(text), _type(type) {
    // A QWidget subclass paints a style sheet background only with this attribute. The object name
    // below keeps the rule off the child labels.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("kelvaroToast"));
    setStyleSheet(QStringLiteral("#kelvaroToast { background: black; border-radius: 8px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(kGap);
    const auto [iconName, colour] = lookOf(type);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(iconPixmap(iconName, colour, kIconSize, devicePixelRatioF()));
    iconLabel->setFixedSize(kIconSize, kIconSize);
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    _label = new QLabel(this);
    _label->setWordWrap(true);
    // 480 - 2 * 12 - 20 - 8 leaves 428 px for the text.
    const int maxTextWidth = kToastMaxWidth - 2 * kPadding - kIconSize - kGap;
    // Shrinks by steps of 1 from 14 to 12 until the text fits in 12 lines, then cuts it.
    int size = 14;
    while (size > 12 && linesAt(text, size, maxTextWidth) > kMaxLines) --size;
    QFont font = KelvaroThemeData::font(size);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    // Its widest line of text, when it is shorter than the bound: a short message stays on one line.
    int textWidth = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        textWidth = std::max(textWidth, QFontMetrics(font).horizontalAdvance(line) + 2);
    textWidth = std::min(textWidth, maxTextWidth);
    _label->setFont(font);
    _label->setStyleSheet(QStringLiteral("color: white;"));
    // Measured again because the final width can be narrower than the one the size was chosen
    // with.
    _label->setText(linesAt(text, size, textWidth) > kMaxLines ? elideToLines(text, font, textWidth) : text);
    _label->setFixedWidth(textWidth);
    row->addWidget(_label, 1);
    // Adds back what was subtracted for the text: 428 px of text gives 480, 100 px gives 152.
    setFixedWidth(textWidth + 2 * kPadding + kIconSize + kGap);
    adjustSize();
}

int KelvaroToastWidget::fontPixelSize() const {
    return _label->font().pixelSize();
}

KelvaroNotifications::KelvaroNotifications(ToastOverlay* overlay) : _overlay(overlay) {}

ToastOverlay* KelvaroNotifications::overlay() const {
    return _overlay;
}

std::chrono::milliseconds KelvaroNotifications::durationOf(const QString& text) {
    return text.size() >= 50 ? std::chrono::seconds(15) : std::chrono::seconds(5);
}

void KelvaroNotifications::_notifyWidget(const QString& text, NotificationType type) const {
    auto* target = overlay();
    // Tested before the widget is made, since without an overlay nothing would own it.
    if (!target) return;
    target->showToast(new KelvaroToastWidget(text, type), 30, durationOf(text), true);
}

void KelvaroNotifications::notifyWidgetMultiple(
    const std::vector<std::pair<QString, NotificationType>>& entries) const {
    auto* target = overlay();
    if (!target) return;
    // An ordered map: the first position of a text, the kind given last.
    std::vector<std::pair<QString, NotificationType>> unique;
    for (const auto& [text, type] : entries) {
        // A repeated text keeps its first place: (A, info), (B, error), (A, warning) becomes (A,
        // warning), (B, error).
        auto it = std::find_if(unique.begin(), unique.end(), [&text = text](const auto& e) { return e.first == text; });
        if (it == unique.end())
            unique.emplace_back(text, type);
        else
            it->second = type;
    }
    for (std::size_t i = 0; i < unique.size(); ++i) {
        const auto& [text, type] = unique[i];
        // False keeps the toasts already added by this loop; true would dismiss each one as the
        // next arrives.
        target->showToast(new KelvaroToastWidget(text, type), static_cast<int>(64 * i + 30), durationOf(text), false);
    }
}

}  // namespace kelvaro
