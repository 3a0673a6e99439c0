#pragma once
// The code that pairs a new device with a personal vault, as the pairing page shows it.

#include "business_logic/business_to_ui_model/vault_services.h"
#include "foundation/observable.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <variant>

namespace kelvaro {

struct PairingCodeReady {
    bool operator==(const PairingCodeReady&) const = default;
};
struct PairingCodeLoading {
    bool operator==(const PairingCodeLoading&) const = default;
};
struct PairingCodeSuccess {
    QString code;  // the physical transfer code: three parts joined by "-"
    bool operator==(const PairingCodeSuccess&) const = default;
};
struct PairingCodeError {
    std::exception_ptr exception;
    bool operator==(const PairingCodeError&) const = default;
};
using PairingCodeState = std::variant<PairingCodeReady, PairingCodeLoading, PairingCodeSuccess, PairingCodeError>;

class ErrorReporter;

// One per pairing page; its failures go to the device's reporter (required).
class PairingCodeStateNotifier final : public Observable<PairingCodeState> {
public:
    PairingCodeStateNotifier(std::shared_ptr<VaultServices> services, std::shared_ptr<ErrorReporter> reporter);
    // Starts at PairingCodeReady.
    static std::unique_ptr<PairingCodeStateNotifier> ready(std::shared_ptr<VaultServices> services,
                                                           std::shared_ptr<ErrorReporter> reporter);

    // Loading, then the code. A failure of the program's own kinds (a server refusal among
    // them) becomes the error case and is reported; any other failure is a defect and is
    // passed on.
    QCoro::Task<void> generateCode(std::int64_t vaultIndex);

private:
    std::shared_ptr<VaultServices> _services;
    std::shared_ptr<ErrorReporter> _reporter;
    // A page closed during the request drops its answer.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace kelvaro
