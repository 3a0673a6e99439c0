/*
 * Holds the default queue handling of a shared vault and the two decryption steps that open one.
 * The queue methods work on the list that pendingEvents() returns by reference, so a restore or
 * withdrawal changes the live queue at once. Opening goes in order: the unsealed key is what the
 * content is then decrypted with, and each step turns standard exceptions into its own error type.
 */
#include "business_logic/stories/pro_vault/pro_shared_vault_slot.h"

#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "kelvaro_core_platform_interface/cryptography_types.h"

#include <boost/json.hpp>

namespace kelvaro {

std::vector<PendingProEvent> ProSharedVaultOrchestratorInterface::queueToSave() {
    std::vector<PendingProEvent> saved;
    for (const auto& event : pendingEvents()) saved.push_back(PendingProEvent::make(event));
    return saved;
}

void ProSharedVaultOrchestratorInterface::restoreSavedQueue(std::vector<PendingProEvent> saved) {
    auto& queue = pendingEvents();
    std::vector<KelvaroEvent> events;
    events.reserve(saved.size() + queue.size());
    for (auto& entry : saved) events.push_back(std::move(entry.event));
    // Saved events are older, so they go first: saved [a, b] and queued [c] give [a, b, c].
    events.insert(events.end(), std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
    queue = std::move(events);
}

void ProSharedVaultOrchestratorInterface::withdrawCreations(const std::vector<Withdrawal>& creations) {
    std::erase_if(pendingEvents(), [&creations](const KelvaroEvent& event) {
        const auto creation = asCreationEvent(event);
        // Events other than creations stay queued, even those about a withdrawn element.
        if (!creation) return false;
        for (const auto& [id, deletion] : creations)
            if (id == creation->elId) return true;
        return false;
    });
}

SecretBytes unsealProSharedVaultKey(const ProSharedVaultRemoteData& remote, const Base64KeyPair& sharingKeyPair) {
    try {
        // Decoding stays inside the try, so a malformed decrypted key fails like a wrong key pair.
        return SecretBytes::fromBase64(
            KelvaroCryptographyV2::decryptWithPrivateKey(remote.encryptedKey, sharingKeyPair));
    } catch (const std::exception&) {
        throw SharedVaultSecretKeyDecryptionError(QString::number(remote.id));
    }
}

RawProSharedVaultContent openProSharedVaultContent(const QString& encryptedData, const SecretBytes& key,
                                                   std::int64_t id, const QString& name) {
    try {
        const auto opened = KelvaroCryptographyV2::decryptWithSecretKey(encryptedData, key);
        // Caught just below, so failed authentication and unreadable JSON reach the caller as the
        // same exception.
        if (!opened.authenticationSuccess || !opened.value) throw std::runtime_error("not authenticated");
        return RawProSharedVaultContent::fromJson(json::asObject(json::parse(opened.value->toStdString())));
    } catch (const std::exception&) {
        throw UnableToDecryptProSharedVaultException(id, name);
    }
}

}  // namespace kelvaro
