#pragma once
// Toasts: short messages at the bottom centre of the window that leave by themselves, above
// pages and dialogs. Texts arrive already in the user's language.

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

#include <chrono>
#include <utility>
#include <vector>

namespace kelvaro {

class ToastOverlay;

enum class NotificationType { error, success, info, warning };

// The look of one toast: a black box as wide as its text needs up to a bound, the kind's icon,
// the text in white.
class KelvaroToastWidget final : public QWidget {
    Q_OBJECT
public:
    KelvaroToastWidget(const QString& text, NotificationType type, QWidget* parent = nullptr);

    const QString& text() const { return _text; }
    NotificationType type() const { return _type; }
    // The text's size after shrinking to fit (14 down to 12).
    int fontPixelSize() const;

private:
    QString _text;
    NotificationType _type;
    QLabel* _label;
};

// The toasts of one window (its overlay): a copy is cheap and drops every toast once the
// overlay has gone, or when it was made without one.
class KelvaroNotifications {
public:
    explicit KelvaroNotifications(ToastOverlay* overlay = nullptr);

    ToastOverlay* overlay() const;

    void error(const QString& text) const { _notifyWidget(text, NotificationType::error); }
    void success(const QString& text) const { _notifyWidget(text, NotificationType::success); }
    void info(const QString& text) const { _notifyWidget(text, NotificationType::info); }
    void warning(const QString& text) const { _notifyWidget(text, NotificationType::warning); }

    // One toast per entry, all shown together and stacked upwards (30, 94, 158 px…), each
    // leaving at its own time. A text given twice shows once, with the kind given last.
    void notifyWidgetMultiple(const std::vector<std::pair<QString, NotificationType>>& entries) const;

    // 15 s for a text of 50 UTF-16 code units or more, else 5 s.
    static std::chrono::milliseconds durationOf(const QString& text);

private:
    // One toast, 30 px above the bottom edge, replacing every toast on screen.
    void _notifyWidget(const QString& text, NotificationType type) const;

    QPointer<ToastOverlay> _overlay;
};

}  // namespace kelvaro
