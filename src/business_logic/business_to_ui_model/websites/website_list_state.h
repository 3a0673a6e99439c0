#pragma once
// The websites that the internet-account form suggests: those of the vault opened last (the
// built-in list for a personal vault, the company's list for a pro vault). Kept when vaults
// are locked; empty until a vault has been opened.

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/vault_services.h"
#include "business_logic/business_to_ui_model/websites/perso_websites.h"
#include "foundation/observable.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

namespace kelvaro {

class ErrorReporter;

class WebsiteListState {
public:
    // Failures go to the device's reporter (required: std::invalid_argument without one).
    WebsiteListState(StateRoots& roots, std::shared_ptr<VaultServices> services,
                     std::shared_ptr<ErrorReporter> reporter);
    WebsiteListState(const WebsiteListState&) = delete;
    WebsiteListState& operator=(const WebsiteListState&) = delete;

    // Compared by identity: a new list always notifies.
    Observable<WebsiteList> websiteListState;

    // Called each time a vault is opened. Never fails: a failure is reported and the list
    // keeps its value.
    QCoro::Task<void> initWWebsiteList();

private:
    StateRoots& _roots;
    std::shared_ptr<VaultServices> _services;
    std::shared_ptr<ErrorReporter> _reporter;
    // Only the latest call writes: a slow company list must not replace the list of a vault
    // opened after it.
    std::uint64_t _latestInit = 0;
};

}  // namespace kelvaro
