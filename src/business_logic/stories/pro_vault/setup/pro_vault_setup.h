#pragma once
// Enrolling this device with a company's pro server for one e-mail address: the device's key
// pairs, its access request, the confirmation by the e-mailed code (or the administrator's
// approval), and the first unlock, which gives a new user his vault and its password backup.

#include "business_logic/external_models/server_records/server_answer_enums.h"
#include "business_logic/external_models/vault_list/pro_vault_config.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace kelvaro {

class DeviceEnvironment;
class ProVaultOrchestrator;

struct ProSetupSubmitResult {
    std::int64_t vaultIndex = 0;
    // The device already had a vault for this server and address: nothing was sent.
    bool alreadyPresent = false;
    // The server's answer to the access request (authorized when alreadyPresent).
    DeviceAccessRequestResult access = DeviceAccessRequestResult::authorized;
};

class ProVaultSetup {
public:
    // The access request for the address on that server. The vault enters the list (with its
    // key pairs and orchestrator) only once the server accepted the request; a refusal leaves
    // nothing behind.
    static QCoro::Task<ProSetupSubmitResult> submitEmail(std::shared_ptr<DeviceEnvironment> environment,
                                                         ProVaultConfig config, QString email, QString serverUrl);
    // The code the user received (an administrator's approval needs none: any text then).
    static QCoro::Task<void> validateEmail(std::shared_ptr<DeviceEnvironment> environment, std::int64_t vaultIndex,
                                           QString validationCode);
    // Asks for access again with the stored key (the server mails a new code).
    static QCoro::Task<void> resendEmail(std::shared_ptr<DeviceEnvironment> environment, std::int64_t vaultIndex);
    // The first unlock of an authorised device: a user without a vault on the server gets one
    // encrypted with this master password, with the backups of it; otherwise the vault is
    // opened with it. The failures that did not prevent the unlock.
    static QCoro::Task<std::vector<std::exception_ptr>> firstUnlock(std::shared_ptr<ProVaultOrchestrator> vault,
                                                                   QString masterPassword);
};

}  // namespace kelvaro
