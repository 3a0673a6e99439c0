/*
 * Gives a user back a personal vault from a code, in two ways. The recovery story restores a vault
 * under a new index: it fetches a backup, opens it with the built-in value or the user's password,
 * and restores it with the secrets found inside. The forgotten-password story works on the vault
 * at vaultIndex: it gets the content back through a backup key and encrypts it again under a new
 * password. Both make the vault current only once it has been written.
 */
#include "business_logic/stories/setup/perso_vault_recovery_stories.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/external_models/perso_server/data_backup.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/methods/perso_vault_create_method.h"
#include "business_logic/stories/perso_vault/password_recovery_methods.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/physical_data_transfer_methods.h"
#include "business_logic/stories/setup/setup_story_support.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <utility>

namespace kelvaro {

namespace {

const QString kRecoveryStory = QStringLiteral("storySubmitPersoVaultRecoveryCode");

// What the password dialog's check keeps for the story: the synchronisation secrets once a
// password opens the backup.
struct HeldBackup {
    // Kept whole after opening, because the restore takes it along with the secrets.
    DataBackupToRestore backup;
    std::optional<DataBackupToEncrypt> opened;
};

// Every copy of the backup is tried; the secrets of one that opens are kept.
QCoro::Task<bool> openBackup(std::shared_ptr<HeldBackup> held, QString password,
                             std::shared_ptr<ErrorReporter> reporter) {
    auto opening = openDataBackupWithPassword(held->backup, std::move(password), std::move(reporter));
    std::optional<DataBackupToEncrypt> opened = co_await std::move(opening);
    // No copy opened: a wrong password is a plain false here, not an exception, and held->opened
    // keeps its earlier state.
    if (!opened) co_return false;
    held->opened = std::move(opened);
    co_return true;
}

// One check serves the silent first try and the dialog, so either way the secrets land in the same
// held.
PasswordCheck backupCheck(std::shared_ptr<HeldBackup> held, StoryEnvironment device) {
    return [held, device](QString candidate) {
        return runPasswordCheck(device, kRecoveryStory, [held, candidate, reporter = device.reporter()] {
            return openBackup(held, candidate, reporter);
        });
    };
}

}  // namespace

QCoro::Task<void> storySubmitPersoVaultRecoveryCode(std::shared_ptr<DeviceEnvironment> environment, QString code,
                                                    QString vaultName, SubmitPersoVaultRecoveryCodeCallbacks cb) {
    StoryBody body = [environment, code, vaultName, &cb](StoryScope& scope) -> QCoro::Task<void> {
        if (environment->vaultListOrchestrator->isVaultNameTaken(vaultName)) {
            if (cb.nameTaken) cb.nameTaken(vaultName);
            co_return;
        }
        scope.showLoader();
        auto transfers = environment->physicalTransfers;
        auto fetch = transfers->checkPhysicalDataTransferCode(code, PhysicalDataTransferType::dataRecovery);
        const QString text = co_await std::move(fetch);
        scope.hideLoader();
        auto held = std::make_shared<HeldBackup>();
        held->backup = DataBackupToRestore::fromJson(json::asObject(json::parse(text.toStdString())));

        // A vault without a user password backs up under the built-in value: no dialog then.
        std::optional<QString> password;
        const PasswordCheck check = backupCheck(held, scope.environment());
        auto firstTry = check(noPasswordValue());
        const CheckPasswordResult builtIn = co_await std::move(firstTry);
        scope.hideLoader();
        if (std::holds_alternative<CheckPasswordSuccess>(builtIn)) {
            // Set even though no one typed it: the restore takes a password in every case, and an
            // empty optional would be read below as the user giving up.
            password = noPasswordValue();
        } else if (cb.askPassword) {
            auto dialog = cb.askPassword(check);
            password = co_await std::move(dialog);
        }
        // There is no password after a cancelled dialog or when no askPassword is given. The
        // secrets are tested too, since a password that the check did not accept has yielded none.
        if (!password || !held->opened) {
            scope.hideLoader();
            if (cb.leave) cb.leave();
            co_return;
        }

        scope.showLoader();
        auto list = environment->vaultListOrchestrator;
        const std::int64_t index = co_await list->getNextVaultIndex();
        // A copy, so a late call of the check, which shares held, does not change the secrets
        // during the restore.
        const DataBackupToEncrypt secrets = *held->opened;
        // The restore writes the vault file and lists the vault itself.
        auto restore =
            PersoVaultCreateMethod::restorePersoVault(environment, PersoVaultPublicDescription{index, vaultName},
                                                      secrets.syncKey, secrets.authCode, held->backup, *password);
        co_await std::move(restore);
        scope.finish();
        if (cb.leave) cb.leave();
        // Must follow the restore, which lists the vault under this index. The created callback
        // comes last and finds the vault current and leave already called.
        environment->roots->setCurrentVault(index, false);
        if (cb.created) cb.created(vaultName);
    };
    auto run = runStory({.name = kRecoveryStory, .loader = false, .environment = environment}, std::move(body),
                        splitStoryFailure(cb.onError, cb.onUnexpectedError));
    co_await std::move(run);
}

QCoro::Task<void> storySubmitPersoPasswordForgottenCode(std::shared_ptr<DeviceEnvironment> environment, QString code,
                                                        std::int64_t vaultIndex,
                                                        SubmitPersoPasswordForgottenCodeCallbacks cb) {
    StoryBody body = [environment, code, vaultIndex, &cb](StoryScope& scope) -> QCoro::Task<void> {
        auto transfers = environment->physicalTransfers;
        auto fetch = transfers->checkPhysicalDataTransferCode(code, PhysicalDataTransferType::passwordRecovery);
        const QString keys = co_await std::move(fetch);
        auto retrieval = PasswordRecoveryStories::retrieveVaultDataFromPasswordBackupKey(environment, vaultIndex, keys);
        // Holds the vault's content in clear: from here on the body either wipes it or hands it
        // over for encryption.
        PasswordRecoveryStories::RecoveredVault recovered = co_await std::move(retrieval);
        scope.hideLoader();

        std::optional<QString> newPassword;
        if (cb.askNewPassword) {
            auto question = cb.askNewPassword();
            newPassword = co_await std::move(question);
        }
        if (!newPassword) {
            // Overwrites the clear content before the string is freed. QString shares its buffer
            // between copies and fill would detach from them, so keep no second copy before this
            // point.
            recovered.vaultContentJson.fill(QChar(u'\0'));
            co_return;
        }
        scope.showLoader();
        // The exchange moves the content into the call and leaves an empty string here, so
        // recovered keeps no clear text during the awaited rewrite.
        auto rewrite = PasswordRecoveryStories::encryptDataWithNewPassword(
            environment, vaultIndex, std::exchange(recovered.vaultContentJson, QString()), recovered.passwordBackupKey,
            *newPassword);
        co_await std::move(rewrite);
        scope.finish();
        if (cb.passwordUpdated) cb.passwordUpdated();
        environment->roots->setCurrentVault(vaultIndex, false);
        if (cb.openVault) cb.openVault();
    };
    // The loader option is not set to false as in the recovery story: the body's first loader call
    // hides it, before the question.
    auto run = runStory({.name = QStringLiteral("storySubmitPersoPasswordForgottenCode"), .environment = environment},
                        std::move(body), splitStoryFailure(cb.onError, cb.onUnexpectedError));
    co_await std::move(run);
}

}  // namespace kelvaro
