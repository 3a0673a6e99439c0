#pragma once
// Builds the credentials tab over one device environment: its tree and list states, its access
// levels, its element, folder, move and share stories, the dialogs and toasts of the window that
// shows it. What is built elsewhere (account forms, tile contents) comes through the ports; what
// is not given is not offered.

#include "business_logic/business_to_ui_model/tree/credential_list_states.h"
#include "foundation/clock.h"
#include "gui/pages/credentials/credentials_ports.h"

#include <memory>

class QWidget;

namespace kelvaro {

class CredentialsView;
class DeviceEnvironment;

struct CredentialsViewOptions {
    CredentialPagePorts pages;
    CredentialStoryPorts stories;  // the device's own stories fill what is left empty
    // Shared with the vault screen; none: the view makes its own.
    std::shared_ptr<CredentialListStates> listStates;
    // None: the window's toasts.
    std::optional<CredentialToasts> toasts;
    // The search's pause; Qt's when none.
    TimerFactory* timers = nullptr;
};

// The list states of a device: folds stored in its settings, for its current vault.
std::shared_ptr<CredentialListStates> makeCredentialListStates(const std::shared_ptr<DeviceEnvironment>& environment);

CredentialsView* makeCredentialsView(std::shared_ptr<DeviceEnvironment> environment, CredentialsViewOptions options,
                                     QWidget* parent = nullptr);

}  // namespace kelvaro
