#pragma once
// The layer that shows toasts above everything in the window: a toast sits at the bottom
// centre, raised by a given offset, for a given duration; input passes through the layer.
// Toasts fade in when they come and fade out when they go.

#include "foundation/clock.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace kelvaro {

class ToastOverlay final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFade{250};

    explicit ToastOverlay(QWidget* parent = nullptr, TimerFactory& timers = qtTimerFactory());
    ~ToastOverlay() override;

    // The overlay owns the toast until its time is over or it is dismissed.
    void showToast(QWidget* toast, int offsetFromBottom, std::chrono::milliseconds duration, bool dismissOthers);
    void dismissAll();

    // Room to leave under every toast, above the given offset (the shown page's bars of
    // actions); asked each time the toasts are placed.
    void setClearance(std::function<int()> clearance);
    // The page under the toasts. A toast never hides one of its fields: when its place above
    // the page's bar of actions would (a form's fields run down to that bar), it stands in the
    // bar itself, in the room the bar's buttons leave.
    void setPage(std::function<QWidget*()> page);
    // Places the toasts again (the page under them changed).
    void relayout();

    // The toasts on screen, oldest first; those fading out after their time are no longer among them.
    std::vector<QWidget*> toasts() const;
    // The fade running on a toast, coming or going; null once it has ended.
    static QVariantAnimation* fadeOf(const QWidget* toast);
    // Where a toast was placed: its distance from the bottom edge.
    int offsetOf(const QWidget* toast) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> widget;
        int offset;
        std::unique_ptr<TimerHandle> timer;
    };
    void _place(Entry& entry);
    // Where the toast of that size goes instead of `usual` when `usual` would hide a field of the
    // page; `usual` when there is no better place.
    QRect _clearOfFields(QWidget* page, const QRect& usual) const;
    void _remove(QWidget* toast);
    static void _fade(QWidget* toast, bool in);

    TimerFactory& _timers;
    std::function<int()> _clearance;
    std::function<QWidget*()> _page;
    std::vector<std::shared_ptr<Entry>> _entries;
};

}  // namespace kelvaro
