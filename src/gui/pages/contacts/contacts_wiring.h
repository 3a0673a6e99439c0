#pragma once
// The trusted-contact screens over one device: its contact list, its current vault's stories,
// the window's navigator, dialogs and toasts.

#include "business_logic/stories/trusted_contacts/contact_protocol_stories.h"
#include "gui/frame/window_services.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kelvaro {

class ConfirmationDialog;
class ContactListView;
class DeviceEnvironment;
enum class ContactQuestion;

// webAppHost: the web application's host, in the invitation message's link.
ContactListView* makeContactListView(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                                     QString webAppHost, QWidget* parent = nullptr);

// The dialog of a question asked before a contact's action; null for the deletion, which asks
// through the common deletion dialog.
ConfirmationDialog* contactQuestionDialog(ContactQuestion question, const QString& name);
ConfirmationDialog* forgottenPasswordDeactivationDialog(const QString& name);

// The forgotten-password procedure block of the vault password page.
QWidget* makeForgottenPasswordConfig(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                                     QWidget* parent = nullptr);

// The reactions to a contact link: the choice of a personal vault, then the page that names
// the inviter, or the error toasts.
ContactProtocolCallbacks contactLinkCallbacks(
    std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
    std::function<QCoro::Task<std::optional<std::int64_t>>()> choosePersonalVault);

}  // namespace kelvaro
