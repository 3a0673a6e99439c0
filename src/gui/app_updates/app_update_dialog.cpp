#include "gui/app_updates/app_update_dialog.h"

#include "foundation/async.h"
#include "gui/frame/app.h"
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

AppUpdateDialog::AppUpdateDialog(AppUpdateDialogRequest request, std::function<void()> onUpdate, QWidget* parent)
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
    content->addWidget(line(this, [v = request.currentVersion] { return qtTrId("app_update_current_version") + v; }));
    content->addWidget(
        line(this, [v = request.expectedVersion] { return qtTrId("app_update_expected_version") + v; }));
    if (!blocking)
        _later = frame().addButton([] { return qtTrId("app_update_later"); }, "text",
                                   [this] { finish(std::monostate{}); });
    // The dialog stays open after an update attempt: the user comes back to it until updated.
    _update = frame().addButton([] { return qtTrId("app_update_update"); }, "text", std::move(onUpdate));
}

AppUpdateDialogService::AppUpdateDialogService(App& app, std::shared_ptr<AppUpdateStories> stories)
    : _app(app), _stories(std::move(stories)) {}

void AppUpdateDialogService::start() {
    _stories->onShowAppUpdateDialog = [this](AppUpdateDialogRequest request) {
        if (_open) return;
        _open = true;
        std::weak_ptr<AppUpdateStories> stories = _stories;
        auto* dialog = new AppUpdateDialog(std::move(request), [stories] {
            if (auto s = stories.lock()) detach(s->doUpdate(), QStringLiteral("doUpdate"));
        });
        QObject::connect(dialog, &DialogBase::closed, [this] { _open = false; });
        _app.navigator().dialogs().show(dialog);
    };
    detach(_stories->checkForAppUpdates(), QStringLiteral("checkForAppUpdates"));
}

}  // namespace kelvaro
