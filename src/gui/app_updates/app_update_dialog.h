#pragma once
// The update dialog: a newer version exists (or the installed one is no longer allowed, and
// then the dialog cannot be dismissed); "UPDATE" opens the download page.

#include "business_logic/stories/app/app_update_stories.h"
#include "gui/dialogs/alert_frame.h"

#include <functional>
#include <memory>
#include <variant>

class QLabel;
class QPushButton;

namespace kelvaro {

class App;

class ForceAppUpdate final : public AlertDialog<std::monostate> {
    Q_OBJECT
public:
    ForceAppUpdate(AppUpdateDialogRequest request, std::function<void()> onUpdate, QWidget* parent = nullptr);
    QPushButton* laterButton() const { return _later; }  // none when blocking
    QPushButton* updateButton() const { return _update; }

private:
    QPushButton* _later = nullptr;
    QPushButton* _update = nullptr;
};

class DialogHost;

// Opens the update dialog over the page shown; it closes on a click outside only when it is not
// blocking.
ForceAppUpdate* showAppUpdateDialog(DialogHost& host, AppUpdateDialogRequest request, std::function<void()> onUpdate);

// The frame's service of the update check: fills the stories' dialog slot (one dialog at a
// time) and starts the first check.
class AppUpdateDialogService {
public:
    AppUpdateDialogService(App& app, std::shared_ptr<AppUpdateStories> stories);
    void usePeriodicAppVersionCheck();
    bool dialogOpen() const { return _open; }

private:
    App& _app;
    std::shared_ptr<AppUpdateStories> _stories;
    bool _open = false;
};

}  // namespace kelvaro
