#pragma once
// The account tile's dependencies over one device: its element stories, the window's
// navigator, dialogs and toasts.

#include "gui/dialogs/alert_frame.h"
#include "gui/frame/window_services.h"
#include "gui/pages/account_tile/internet_account_tile_content.h"
#include "gui/pages/account_tile/internet_account_tile_view_model.h"

#include <memory>
#include <variant>

class QLabel;
class QPushButton;

namespace kelvaro {

class DeviceEnvironment;

// "Note": the note as selectable text, scrolling when long, and "Close".
class NoteDialog final : public AlertDialog<std::monostate> {
    Q_OBJECT
public:
    explicit NoteDialog(QString note, QWidget* parent = nullptr);
    QLabel* noteLabel() const { return _note; }
    QPushButton* closeButton() const { return _close; }

private:
    QLabel* _note;
    QPushButton* _close;
};

// The insecure-address question: "Cancel" or an amber "Proceed".
ConfirmationDialog* insecureLinkDialog();
QCoro::Task<bool> confirmInsecureLink(DialogHost& host);

// accessLevel: the user's level on an element (useAccessLevel of the shared-vault stories).
AccountTileDependencies accountTileDependencies(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                                                ElementStoryServices services,
                                                std::function<AccessLevel(const QString&)> accessLevel);

// The tile's one-time-code card over the device's clock and timers: the code card shows for
// accounts that hold a one-time-password key.
AccountTileWidgets accountTileWidgets(const std::shared_ptr<DeviceEnvironment>& environment);

}  // namespace kelvaro
