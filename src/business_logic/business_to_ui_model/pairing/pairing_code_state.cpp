/*
 * Requests a device pairing code and publishes the progress as an observable state: loading, then
 * the code or an error. Failures are sorted by exception type: expected ones become the error
 * state and a report, others are rethrown to whoever awaits the task. The notifier may be
 * destroyed during the request, so after it the state is set only while the _alive token still
 * exists.
 */
#include "business_logic/business_to_ui_model/pairing/pairing_code_state.h"

#include "foundation/exceptions/kelvaro_exception.h"
#include "foundation/report_to.h"

#include <stdexcept>
#include <utility>

namespace kelvaro {

namespace {

// Our own exceptions and runtime failures (transport, format) are expected; logic errors
// (bad_function_call, out_of_range...) are defects.
bool isExpectedFailure(const std::exception_ptr& error) {
    try {
        // An exception_ptr reveals its type only by being rethrown. It must not be null, which
        // generateCode checks first.
        std::rethrow_exception(error);
    } catch (const KelvaroException&) {
        return true;
    } catch (const std::runtime_error&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

PairingCodeStateNotifier::PairingCodeStateNotifier(std::shared_ptr<VaultServices> services,
                                                   std::shared_ptr<ErrorReporter> reporter)
    : Observable<PairingCodeState>(PairingCodeReady{}), _services(std::move(services)), _reporter(std::move(reporter)) {
    // Tests the member because the parameter has already been moved from.
    if (!_reporter) throw std::invalid_argument("PairingCodeStateNotifier: no reporter");
}

std::unique_ptr<PairingCodeStateNotifier> PairingCodeStateNotifier::ready(std::shared_ptr<VaultServices> services,
                                                                          std::shared_ptr<ErrorReporter> reporter) {
    return std::make_unique<PairingCodeStateNotifier>(std::move(services), std::move(reporter));
}

QCoro::Task<void> PairingCodeStateNotifier::generateCode(std::int64_t vaultIndex) {
    setValue(PairingCodeLoading{});
    // Expires with the notifier, the token's only owner, so it can be tested after the wait
    // without touching this.
    const std::weak_ptr<int> alive = _alive;
    // The page (and this notifier) may close while the request runs: what is used after it is held here.
    const std::shared_ptr<VaultServices> services = _services;
    const std::shared_ptr<ErrorReporter> reporter = _reporter;
    std::exception_ptr failure;
    try {
        const auto transfer = co_await services->generateDevicePairingCode(vaultIndex);
        if (!alive.expired()) setValue(PairingCodeSuccess{transfer.physicalTransferCodes});
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    if (!isExpectedFailure(failure)) std::rethrow_exception(failure);
    if (!alive.expired()) setValue(PairingCodeError{failure});
    // Stands outside the alive check: an expected failure is reported even when the page has
    // closed.
    reportTo(*reporter, QStringLiteral("PairingCodeState.generateCode"), failure);
}

}  // namespace kelvaro
