/*
 * Brings a personal vault from another device onto this one, and handles the inviting side's page
 * being left. On the new device a link's code goes to the pairing page; checkCode then fetches the
 * encrypted payload for a code, opens it under the default password or one from the dialog, and
 * passes the data to _finishVaultCreationFromPairingData. The dialog's check and the story share
 * one HeldPairingData, through which the opened data comes back. On the inviting device
 * onQuitPairingFromInviter asks for the transfer's status and then leaves, cancels or
 * synchronises.
 */
#include "business_logic/stories/setup/perso_pairing_stories.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_to_ui_model/pairing/pairing_code_state.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/methods/perso_vault_create_method.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/physical_data_transfer_methods.h"
#include "business_logic/stories/setup/setup_story_support.h"
#include "foundation/exceptions/exceptions.h"

#include <QUrlQuery>

#include <stdexcept>
#include <utility>

namespace kelvaro {

namespace {

const QString kCheckCodeTag = QStringLiteral("PersoPairingStories.checkCode");
// Failures of _finishVaultCreationFromPairingData are reported under this text, which names
// another method: search the reports for the text, not for the method.
const QString kCreationTag = QStringLiteral("PersoPairingStories._attemptDecryptingVaultData");
const QString kQuitTag = QStringLiteral("PersoPairingStories.onQuitPairingFromInviter");

// What the password dialog's check keeps for the story: the pairing data once a password opens it.
struct HeldPairingData {
    QString payload;
    std::optional<DevicePairingDataToTransfer> data;
};

// Either returns true or throws: a wrong password surfaces as the decryption's exception, which is
// left to runPasswordCheck. The data is assigned only after the await, so a failed attempt leaves
// it as it was.
QCoro::Task<bool> openPairingData(std::shared_ptr<HeldPairingData> held, QString password,
                                  std::shared_ptr<ErrorReporter> reporter) {
    auto opening =
        PairingMethods::decryptPairingDataWithPassword(held->payload, std::move(password), std::move(reporter));
    held->data = co_await std::move(opening);
    co_return true;
}

}  // namespace

// Catches the failures of the creation, so the awaiting checkCode sees a normal end and its
// runStory does not report the same error again. It has no StoryScope and therefore ends the
// loader, which checkCode started, through the indicators.
QCoro::Task<void> PersoPairingStories::_finishVaultCreationFromPairingData(
    std::shared_ptr<DeviceEnvironment> environment, QString name, DevicePairingDataToTransfer data,
    std::optional<QString> password, const CheckPairingCodeCallbacks& cb) {
    std::exception_ptr failure;
    try {
        auto list = environment->vaultListOrchestrator;
        const std::int64_t index = co_await list->getNextVaultIndex();
        const PersoVaultPublicDescription description{index, name};
        // The creation writes the vault file and lists the vault itself.
        auto creation = PersoVaultCreateMethod::createPersoVaultFromPairingData(environment, description,
                                                                                std::move(data), std::move(password));
        co_await std::move(creation);
        // Needs the creation to be complete, since that is what lists the vault; the created
        // callback then runs with the new vault already current.
        environment->roots->setCurrentVault(index, false);
        if (cb.created) cb.created(description);
        environment->indicators->hideLoader();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    environment->indicators->hideLoader();
    reportStoryFailure(environment, kCreationTag, failure, splitStoryFailure(cb.onError, cb.onUnexpectedError));
}

QCoro::Task<void> PersoPairingStories::handlePersoDevicePairingLink(QUrl link,
                                                                    std::function<void(QString code)> goToPairing) {
    if (!goToPairing) throw std::logic_error("no pairing page given");
    // Percent-encoding is undone: a query of code=ab%2Fc gives ab/c. Without a code in the link
    // the page opens with an empty string.
    goToPairing(QUrlQuery(link).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded));
    co_return;
}

QCoro::Task<void> PersoPairingStories::checkCode(std::shared_ptr<DeviceEnvironment> environment, QString code,
                                                 QString vaultName, CheckPairingCodeCallbacks cb) {
    StoryBody body = [environment, code, vaultName, &cb](StoryScope& scope) -> QCoro::Task<void> {
        // Checked before the code is used, so a taken name leaves the transfer untouched.
        if (environment->vaultListOrchestrator->isVaultNameTaken(vaultName)) {
            if (cb.nameTaken) cb.nameTaken(vaultName);
            co_return;
        }
        scope.showLoader();
        auto held = std::make_shared<HeldPairingData>();
        // Two exceptions mean the code itself is wrong and end in one callback; any other leaves
        // the body as a failure. The flag moves the reaction out of the handlers.
        bool invalidCode = false;
        try {
            auto transfers = environment->physicalTransfers;
            auto fetch = transfers->checkPhysicalDataTransferCode(code, PhysicalDataTransferType::devicePairing);
            held->payload = co_await std::move(fetch);
        } catch (const DecryptionException&) {
            invalidCode = true;
        } catch (const PhysicalTransferCodeFormatError&) {
            // A mistyped code is the user's to correct, not a failure to report.
            invalidCode = true;
        }
        if (invalidCode) {
            scope.hideLoader();
            if (cb.invalidCode) cb.invalidCode();
            co_return;
        }
        // A vault without a user password sends its data under the built-in value.
        bool needsPassword = false;
        // Success leaves needsPassword false and password empty, and the vault is created without
        // one. Only a DecryptionException leads to the dialog; other errors end the story.
        try {
            auto opening = PairingMethods::decryptPairingDataWithDefaultPassword(held->payload, environment->reporter);
            held->data = co_await std::move(opening);
        } catch (const DecryptionException&) {
            needsPassword = true;
        }
        std::optional<QString> password;
        if (needsPassword) {
            scope.hideLoader();
            if (!cb.askPassword) co_return;
            // Shares held and copies the rest, so the dialog can call it once per entry. The
            // lambdas are not coroutines: openPairingData takes its arguments by value and keeps
            // them in its own frame while it waits.
            PasswordCheck check = [held, device = scope.environment()](QString candidate) {
                return runPasswordCheck(device, kCheckCodeTag, [held, candidate, reporter = device.reporter()] {
                    return openPairingData(held, candidate, reporter);
                });
            };
            auto dialog = cb.askPassword(std::move(check));
            password = co_await std::move(dialog);
            // Both are needed: no password means the user gave up, even after a good entry, and
            // empty data means no entry opened the payload. The loader is already hidden here.
            if (!password || !held->data) co_return;
            scope.showLoader();
        }
        // The data is set on both ways to this point: by the default password, or by the dialog's
        // check as tested above. It is moved out, and held is not read again.
        auto creation = _finishVaultCreationFromPairingData(environment, vaultName, std::move(*held->data),
                                                            std::move(password), cb);
        co_await std::move(creation);
    };
    auto run = runStory({.name = kCheckCodeTag, .loader = false, .environment = environment}, std::move(body),
                        splitStoryFailure(cb.onError, cb.onUnexpectedError));
    co_await std::move(run);
}

QCoro::Task<void> PersoPairingStories::onQuitPairingFromInviter(std::shared_ptr<DeviceEnvironment> environment,
                                                                const PairingCodeStateNotifier& notifier,
                                                                QuitPairingFromInviterCallbacks cb) {
    // Read before anything waits: the page may go meanwhile.
    const PairingCodeState state = notifier.value();
    StoryBody body = [environment, state, &cb](StoryScope& scope) -> QCoro::Task<void> {
        // Without a generated code there is no transfer to ask about, so the page is simply left.
        const auto* generated = std::get_if<PairingCodeSuccess>(&state);
        if (!generated) {
            if (cb.leave) cb.leave();
            co_return;
        }
        const QString code = generated->code;
        auto transfers = environment->physicalTransfers;
        scope.showLoader();
        std::optional<PhysicalDataTransferStatus> status;
        std::exception_ptr refused;
        try {
            auto asking = transfers->getPhysicalDataTransferStatus(code);
            status = co_await std::move(asking);
        } catch (const KelvaroException&) {
            refused = std::current_exception();
        }
        scope.hideLoader();
        if (refused) {
            scope.reportAndCallBack(refused, cb.statusFailed);
            co_return;
        }
        switch (*status) {
            case PhysicalDataTransferStatus::pending: {
                // A refusal changes nothing: the transfer goes on and the page is not left.
                const bool cancel = co_await askUser(cb.confirmCancellation);
                if (!cancel) co_return;
                scope.showLoader();
                try {
                    auto cancelling = transfers->cancelPhysicalDataTransfer(code);
                    co_await std::move(cancelling);
                } catch (const KelvaroException&) {
                    refused = std::current_exception();
                }
                scope.hideLoader();
                if (refused) {
                    scope.reportAndCallBack(refused, cb.cancelFailed);
                    co_return;
                }
                if (cb.cancelled) cb.cancelled();
                co_return;
            }
            case PhysicalDataTransferStatus::complete: {
                scope.showLoader();
                // Driven here rather than by the scope: the indicator ends before the page is
                // left, the loader after it.
                auto indicators = environment->indicators;
                indicators->syncLoaderStart();
                // The new device registered itself: this device learns of it now.
                const auto current = environment->roots->currentVault.value();
                // Only a personal vault that is still registered is synchronised. Otherwise the
                // indicator, already started, goes straight to success and the page is left all
                // the same.
                if (current && !current->isPro) {
                    if (auto vault = environment->personalVault(current->index)) {
                        auto synchro = vault->synchro().launchFullSynchro();
                        co_await std::move(synchro);
                    }
                }
                indicators->syncLoaderSuccess();
                if (cb.leave) cb.leave();
                scope.hideLoader();
                co_return;
            }
            case PhysicalDataTransferStatus::expired:
                if (cb.leave) cb.leave();
                co_return;
        }
    };
    // Copied into the handler, which then depends on no reference to cb. The failure's details are
    // dropped there, as this callback takes none.
    auto onUnexpected = cb.onUnexpectedError;
    auto run = runStory({.name = QStringLiteral("onQuitPairingFromInviter"),
                         .tag = kQuitTag,
                         .loader = false,
                         .environment = environment},
                        std::move(body), [onUnexpected, indicators = environment->indicators](StoryFailure) {
                            // Whichever branch was running, the indicator shows the failure.
                            indicators->syncLoaderFailure();
                            if (onUnexpected) onUnexpected();
                        });
    co_await std::move(run);
}

}  // namespace kelvaro
