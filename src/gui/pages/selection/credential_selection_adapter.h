#pragma once
// Builds the multiple selection's app bar over one device: its selection and move stories, the
// list's tree and access levels, the dialogs and toasts of the window that shows it.

#include "business_logic/business_to_ui_model/tree/credential_list_states.h"
#include "gui/frame/window_services.h"

#include <memory>

class QWidget;

namespace kelvaro {

class CredentialSelectionAppBar;
class DeviceEnvironment;

// The list states are the credential list's own, so both show the same selection.
CredentialSelectionAppBar* makeCredentialSelectionAppBar(std::shared_ptr<DeviceEnvironment> environment,
                                                         WindowServices window,
                                                         std::shared_ptr<CredentialListStates> listStates,
                                                         QWidget* parent = nullptr);

}  // namespace kelvaro
