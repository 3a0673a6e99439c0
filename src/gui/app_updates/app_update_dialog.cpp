/*
 * Builds the update dialog and ties it to the update stories. The service puts a callback in the
 * stories' slot and then starts a check; a request passed to that callback becomes a dialog shown
 * by the dialog host, whose update button runs the stories' update. A flag set by the callback and
 * cleared by the dialog's closed signal keeps it to one dialog at a time.
 */
#include "gui/app_updates/app_update_dialog.h"

#include "foundation/async.h"
#include "gui/frame/app.h"
#include "gui/frame/dialog_host.h"
#include "gui/frame/navigator.h"
#include "gui/l10n/retranslate.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

QLabel* line(QWidget* parent, TextFn text) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    bindText(label, std::move(text));
    return label;
}

}  // namespace

ForceAppUpdate::ForceAppUpdate(AppUpdateDialogRequest request, std::function<void()> onUpdate, QWidget* parent)
    : AlertDialog<std::monostate>(parent) {
    const bool blocking = request.isBlocking;
    setDismissible(!blocking);
    frame().setTitle([blocking] {
        return blocking ? qtTrId("app_update_title_blocking") : qtTrId("app_update_title_available");
    });
    auto* content = frame().content();
    content->addWidget(line(this, [blocking] {
        return blocking ? qtTrId("app_update_body_blocking") : qtTrId("app_update_body_recommended");
    }));
    content->addSpacing(12);
    // The text functions capture copies, because request is gone once the constructor returns.
    content->addWidget(line(this, [v = request.currentVersion] { return qtTrId("app_update_current_version") + v; }));
    content->addWidget(
        line(this, [v = request.expectedVersion] { return qtTrId("app_update_expected_version") + v; }));
    // A blocking dialog gets no button that finishes it, so _later stays null.
    if (!blocking)
        _later = frame().addButton([] { return qtTrId("app_update_later"); }, "text",
                                   [this] { finish(std::monostate{}); });
    // The dialog stays open after an update attempt: the user comes back to it until updated.
    _update = frame().addButton([] { return qtTrId("app_update_update"); }, "text", std::move(onUpdate));
}

AppUpdateDialogService::AppUpdateDialogService(App& app, std::shared_ptr<AppUpdateStories> stories)
    : _app(app), _stories(std::move(stories)) {}

ForceAppUpdate* showAppUpdateDialog(DialogHost& host, AppUpdateDialogRequest request, std::function<void()> onUpdate) {
    auto* dialog = new ForceAppUpdate(std::move(request), std::move(onUpdate));
    host.show(dialog);
    return dialog;
}

void AppUpdateDialogService::usePeriodicAppVersionCheck() {
    _stories->onShowAppUpdateDialog = [this](AppUpdateDialogRequest request) {
        // A request that comes while a dialog is open is dropped, not queued.
        if (_open) return;
        _open = true;
        // Held weakly, so an open dialog does not keep the stories alive; a click after they are
        // gone does nothing.
        std::weak_ptr<AppUpdateStories> stories = _stories;
        auto* dialog = showAppUpdateDialog(_app.navigator().dialogs(), std::move(request), [stories] {
            if (auto s = stories.lock()) detach(s->doUpdate(), QStringLiteral("doUpdate"));
        });
        QObject::connect(dialog, &DialogBase::closed, [this] { _open = false; });
    };
    // Started after the slot is filled, so that a check that finds an update at once has a
    // callback to call.
    detach(_stories->checkForAppUpdates(), QStringLiteral("checkForAppUpdates"));
}

}  // namespace kelvaro
