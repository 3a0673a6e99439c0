/*
 * Builds the callbacks and widgets that the sharing pages hand around. The questions and toasts
 * hold a function that finds the anchor widget rather than the widget itself, so the window is
 * looked up again at each use and a page may move or close between two uses. The rest are small
 * builders of widgets whose placing or filling is left to the caller.
 */
#include "gui/pages/sharing/sharing_dialogs.h"

#include "gui/controls/icons.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/dialog_host.h"
#include "gui/frame/navigator.h"
#include "gui/frame/window_services.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/vault/vault_screen.h"

#include <QFrame>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <QPointer>

namespace kelvaro {

namespace {

// The anchor is a QPointer taken by value, so it lives in the coroutine's own frame and reads as
// null if the widget was deleted.
QCoro::Task<bool> askIn(QPointer<QWidget> anchor, SharingQuestion question) {
    auto* host = anchor ? DialogHost::of(anchor) : nullptr;
    // Without a host no dialog can be shown, and the question counts as not confirmed.
    if (!host) co_return false;
    ConfirmationOptions options;
    options.title = question.title;
    // The question's own colour for its confirm button: red, amber (the deep amber that reads on
    // white) or the usual one.
    options.confirmRole = question.confirmRole;
    if (question.confirmAsWritten) options.confirmCase = CaptionCase::asWritten;
    auto ask = showConfirmationDialog(*host, std::move(question.cancel), std::move(question.message),
                                      std::move(question.confirm), std::move(options));
    co_return co_await std::move(ask);
}

}  // namespace

AskSharingQuestion sharingQuestionsFor(std::function<QWidget*()> anchor) {
    // anchor() runs when the question is asked, not when this function is built.
    return [anchor](SharingQuestion question) { return askIn(anchor(), std::move(question)); };
}

namespace {

// Each of the four callbacks calls the factory afresh, so no KelvaroNotifications object is kept
// between toasts.
CredentialToasts toastsOf(std::function<KelvaroNotifications()> toasts) {
    return CredentialToasts{[toasts](QString t) { toasts().error(t); }, [toasts](QString t) { toasts().success(t); },
                            [toasts](QString t) { toasts().info(t); }, [toasts](QString t) { toasts().warning(t); }};
}

}  // namespace

CredentialToasts windowToasts(WindowServices window) {
    return toastsOf([window] { return window.toasts(); });
}

CredentialToasts anchoredToasts(std::function<QWidget*()> anchor) {
    return toastsOf([anchor] { return windowServicesOf(anchor()).toasts(); });
}

std::function<bool()> sharingPageShown(std::shared_ptr<QPointer<QWidget>> anchor) {
    return [anchor] {
        // The shared QPointer is read at each call: a deleted widget, or one that is not a Page,
        // gives null here and the answer is false.
        auto* page = dynamic_cast<Page*>(anchor->data());
        return page && page->navigator() && page->navigator()->contains(page);
    };
}

ScrollingColumn addScrollingColumn(QWidget* page, QVBoxLayout* outer, int bottomMargin) {
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 8, 16, bottomMargin);
    layout->setSpacing(0);
    scroll->setWidget(body);
    // The stretch of 1 gives the scroll area the height that the other items of `outer` leave
    // over.
    outer->addWidget(scroll, 1);
    return {body, layout};
}

QToolButton* floatingAddButton(QWidget* parent, TextFn toolTip) {
    auto* add = new QToolButton(parent);
    add->setFixedSize(56, 56);
    add->setIconSize({28, 28});
    add->setIcon(kelvaroIcon(IconName::personAdd, Qt::white, 28));
    add->setCursor(Qt::PointingHandCursor);
    // The radius of 28 is half the fixed size of 56, which makes the square button a circle;
    // change both together.
    add->setStyleSheet(QStringLiteral("QToolButton { background: #00ABA9; border: none; border-radius: 28px; }"));
    bindToolTip(add, std::move(toolTip));
    return add;
}

}  // namespace kelvaro
