/*
 * Binds the general key pair storage to one file suffix; locking, protection and JSON conversion
 * all come from the base class.
 */
#pragma once
// This device's Ed25519 signing pair for each pro vault: "v6-vault<i>.deviceAuthenticationKeyPair.txt".

#include "business_logic/platform_and_web_services/persistors/pro_device_key_pair_persistor.h"

namespace kelvaro {

class ProDeviceAuthenticationKeyPairPersistor final : public ProDeviceKeyPairPersistor {
public:
    // The suffix has no leading dot, because the base puts one after the vault's stem.
    ProDeviceAuthenticationKeyPairPersistor(std::shared_ptr<KelvaroFiles> files,
                                            std::shared_ptr<UserDataProtector> protector)
        : ProDeviceKeyPairPersistor(std::move(files), std::move(protector),
                                    QStringLiteral("deviceAuthenticationKeyPair.txt")) {}
};

}  // namespace kelvaro
