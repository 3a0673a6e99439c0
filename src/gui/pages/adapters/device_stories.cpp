#include "gui/pages/adapters/device_stories.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"

#include <QSysInfo>

#include <stdexcept>

namespace kelvaro {

namespace {

const QString kUnlockStory = QStringLiteral("storyOnSelectVaultForUnlock");
const QString kCreateStory = QStringLiteral("storyCreatePersoVault");
const QString kDeleteStory = QStringLiteral("storyDeleteLockedVault");

void report(DeviceEnvironment& env, const QString& story, std::exception_ptr error) {
    env.reporter->reportException(stackTraceOf(error), story, error);
}

QCoro::Task<CheckPasswordResult> checkPersoPassword(std::shared_ptr<PersoVaultOrchestrator> vault, QString candidate) {
    std::exception_ptr failure;
    try {
        auto auth = vault->authWithPassword(std::move(candidate));
        co_await std::move(auth);
        co_return CheckPasswordSuccess{};
    } catch (const WrongMasterPasswordException&) {
        co_return CheckPasswordFailed{};
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the program's own exceptions have a sentence to show; the rest reads as a generic error.
    CheckPasswordError error;
    error.exception = storyFailureOf(failure);
    co_return error;
}

QCoro::Task<void> unlockVault(std::shared_ptr<DeviceEnvironment> env, VaultPublicDescription description,
                              StoryOnSelectVaultForUnlockCallbacks callbacks) {
    env->reporter->addLog(kUnlockStory);
    std::exception_ptr failure;
    try {
        const auto* perso = std::get_if<PersoVaultPublicDescription>(&description);
        if (!perso) throw std::logic_error("no unlock of pro vaults in this program yet");
        auto vault = env->personalVault(perso->index);
        if (!vault) throw std::logic_error("no personal vault of that index");
        bool unlocked = vault->isUnlocked();
        if (!unlocked) {
            // A vault without a user password opens at once; one with a password refuses
            // without reading its file.
            try {
                auto withoutPassword = vault->authWithoutPassword();
                co_await std::move(withoutPassword);
                unlocked = true;
            } catch (const WrongMasterPasswordException&) {
            }
        }
        if (!unlocked) {
            MasterPasswordPromptRequest request;
            request.vaultIndex = perso->index;
            request.isPro = false;
            request.vaultDescriptors = QStringList{perso->name};
            request.onCheckPassword = [vault](QString candidate) { return checkPersoPassword(vault, std::move(candidate)); };
            request.canShowForgotten = true;
            auto prompt = callbacks.askMasterPassword(std::move(request));
            const std::optional<QString> password = co_await std::move(prompt);
            if (!password || !vault->isUnlocked()) co_return;
        }
        env->roots->setCurrentVault(perso->index, false);
        if (callbacks.onSuccess) callbacks.onSuccess();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) report(*env, kUnlockStory, failure);
}

QCoro::Task<void> createPersoVault(std::shared_ptr<DeviceEnvironment> env, QString name,
                                   StoryCreatePersoVaultCallbacks callbacks) {
    env->reporter->addLog(kCreateStory);
    if (env->vaultList->isVaultNameTaken(name)) {
        if (callbacks.onNameTaken) callbacks.onNameTaken();
        co_return;
    }
    std::exception_ptr failure;
    std::int64_t index = 0;
    showLoader();
    try {
        auto nextIndex = env->vaultList->getNextVaultIndex();
        index = co_await std::move(nextIndex);
        auto vault = PersoVaultOrchestrator::virgin(env, PersoVaultPublicDescription{index, name});
        const QString backupKey = env->cryptography->generateRandomSecretKey();
        RawPersoVaultContent content;
        content.eventQueue.push_back(PasswordBackupKeyGenerationEvent{backupKey});
        content.eventQueue.push_back(
            DeviceAdditionEvent{1, QSysInfo::machineHostName(), env->appVersion, env->clock->now()});
        content.metadata.currentDeviceIndex = 1;
        content.metadata.syncAuthCode = env->cryptography->generateRandomSecretKey();
        content.metadata.syncKey = env->cryptography->generateRandomSecretKey();
        // Without a user password the vault is written under the built-in no-password value.
        const QString& masterPassword = noPasswordValue();
        vault->_setUnlockedContent(std::move(content), masterPassword,
                                   env->cryptography->encryptWithSecretKey(masterPassword,
                                                                           SecretBytes::fromBase64(backupKey)));
        vault->_rebuildFullState();
        auto persist = vault->_persist();
        co_await std::move(persist);
        auto add = env->vaultList->addPersoVault(vault);
        co_await std::move(add);
    } catch (...) {
        failure = std::current_exception();
    }
    hideLoader();
    if (failure) {
        report(*env, kCreateStory, failure);
        if (callbacks.onError) callbacks.onError(failure);
        co_return;
    }
    if (callbacks.onCreated) callbacks.onCreated(name);
    env->roots->setCurrentVault(index, false);
    if (callbacks.onDone) callbacks.onDone();
}

QCoro::Task<void> deleteLockedVault(std::shared_ptr<DeviceEnvironment> env, VaultPublicDescription description,
                                    StoryDeleteLockedVaultCallbacks callbacks) {
    env->reporter->addLog(kDeleteStory);
    const bool isPro = std::holds_alternative<ProVaultPublicDescription>(description);
    const auto& confirm = isPro ? callbacks.confirmProVaultDeletion : callbacks.confirmPersoVaultDeletion;
    if (!confirm) co_return;
    auto question = confirm();
    if (!co_await std::move(question)) co_return;
    std::exception_ptr failure;
    showLoader();
    try {
        // A pro device must be revoked on its server before it goes; that needs the pro stories.
        if (isPro) throw std::logic_error("no deletion of pro vaults in this program yet");
        auto remove = env->vaultList->removeVault(vaultIndexOf(description));
        co_await std::move(remove);
    } catch (...) {
        failure = std::current_exception();
    }
    hideLoader();
    if (failure) {
        report(*env, kDeleteStory, failure);
        if (callbacks.onError) callbacks.onError();
    }
}

QCoro::Task<void> registerFirstPassword(std::shared_ptr<DeviceEnvironment> env, std::int64_t index, QString password) {
    auto vault = env->personalVault(index);
    if (!vault) throw std::logic_error("no personal vault of that index");
    auto change = vault->registerPassword(std::move(password));
    co_await std::move(change);
}

}  // namespace

DeviceStories::DeviceStories(std::shared_ptr<DeviceEnvironment> environment) : _environment(std::move(environment)) {}

StoryOnSelectVaultForUnlock DeviceStories::storyOnSelectVaultForUnlock() const {
    return [env = _environment](VaultPublicDescription vault, StoryOnSelectVaultForUnlockCallbacks callbacks) {
        return unlockVault(env, std::move(vault), std::move(callbacks));
    };
}

StoryCreatePersoVault DeviceStories::storyCreatePersoVault() const {
    return [env = _environment](QString name, StoryCreatePersoVaultCallbacks callbacks) {
        return createPersoVault(env, std::move(name), std::move(callbacks));
    };
}

StoryDeleteLockedVault DeviceStories::storyDeleteLockedVault() const {
    return [env = _environment](VaultPublicDescription vault, StoryDeleteLockedVaultCallbacks callbacks) {
        return deleteLockedVault(env, std::move(vault), std::move(callbacks));
    };
}

QCoro::Task<void> DeviceStories::lockAll() const {
    auto env = _environment;
    auto lock = env->vaultList->lockAll();
    co_await std::move(lock);
}

QCoro::Task<void> DeviceStories::registerPassword(std::int64_t vaultIndex, QString password) const {
    return registerFirstPassword(_environment, vaultIndex, std::move(password));
}

}  // namespace kelvaro
