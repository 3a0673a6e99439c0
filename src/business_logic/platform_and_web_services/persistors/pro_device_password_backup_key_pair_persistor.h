/*
 * Fixes the file suffix of the shared key-pair persistor and adds no state or behaviour of its
 * own; the base class does the reading and writing, and each instance has its own lock.
 */
#pragma once
// This device's X25519 password-backup pair for each pro vault:
// "v6-vault<i>.devicePasswordBackupKeyPair.txt".

#include "business_logic/platform_and_web_services/persistors/pro_device_key_pair_persistor.h"

namespace kelvaro {

class ProDevicePasswordBackupKeyPairPersistor final : public ProDeviceKeyPairPersistor {
public:
    ProDevicePasswordBackupKeyPairPersistor(std::shared_ptr<KelvaroFiles> files,
                                            std::shared_ptr<UserDataProtector> protector)
        : ProDeviceKeyPairPersistor(std::move(files), std::move(protector),
                                    QStringLiteral("devicePasswordBackupKeyPair.txt")) {}
};

}  // namespace kelvaro
