#include "business_logic/stories/pro_vault/pro_shared_vault_slot.h"

#include "business_logic/services/cryptography/base64_key_pair.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

namespace kelvaro {

namespace {
QCoro::Task<std::shared_ptr<ProSharedVaultOrchestratorInterface>> buildHeld(ProSharedVaultRemoteData remote,
                                                                            SharingKeyPair sharingKeyPair,
                                                                            std::shared_ptr<ProVaultOrchestrator>) {
    co_return HeldProSharedVault::fromRemoteData(remote, sharingKeyPair);
}
}  // namespace

std::shared_ptr<HeldProSharedVault> HeldProSharedVault::fromRemoteData(const ProSharedVaultRemoteData& remote,
                                                                       const SharingKeyPair& sharingKeyPair) {
    std::optional<SecretBytes> key;
    try {
        const Base64KeyPair pair{sharingKeyPair.publicKey, sharingKeyPair.privateKey};
        key.emplace(SecretBytes::fromBase64(KelvaroCryptographyV2::decryptWithPrivateKey(remote.encryptedKey, pair)));
    } catch (const std::exception&) {
        throw SharedVaultSecretKeyDecryptionError(QString::number(remote.id));
    }
    RawProSharedVaultContent content;
    try {
        const auto opened = KelvaroCryptographyV2::decryptWithSecretKey(remote.encryptedData, *key);
        if (!opened.authenticationSuccess || !opened.value) throw std::runtime_error("not authenticated");
        content = RawProSharedVaultContent::fromJson(json::asObject(json::parse(opened.value->toStdString())));
    } catch (const std::exception&) {
        throw UnableToDecryptProSharedVaultException(remote.id, remote.name);
    }
    auto vault = std::make_shared<HeldProSharedVault>();
    vault->_remote = remote;
    vault->_content = std::move(content);
    return vault;
}

ProSharedVaultFactory heldProSharedVaultFactory() {
    return [](ProSharedVaultRemoteData remote, SharingKeyPair pair, std::shared_ptr<ProVaultOrchestrator> owner) {
        return buildHeld(std::move(remote), std::move(pair), std::move(owner));
    };
}

}  // namespace kelvaro
