#pragma once
// A pro device started afresh in a process of its own: its company's server and the machine's
// keyring written beside the device's files by the process that set them up, and read back by
// the new process over a copy of those files. For the benches that time what a program just
// started does; they link the tests' support library.

#include "business_logic/stories/pro_vault/pro_vault_test_support.h"

#include "simulated_vaults.h"

#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <QFile>
#include <QString>

namespace kelvaro::bench {

inline const QString kSavedProServer = QStringLiteral("pro_server.json");
inline const QString kSavedKeyring = QStringLiteral("keyring.json");

namespace restarted_pro {

inline bool writeFile(const QString& path, const std::string& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.data(), qint64(text.size())) == qint64(text.size());
}

inline std::optional<std::string> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll().toStdString();
}

}  // namespace restarted_pro

// Writes into `directory` the users and devices the server knows and what the keyring holds
// (the key that protects the device's own keys): false when a file could not be written.
inline bool saveProServerAndKeyring(const testing::ProNetwork& net, const testing::ProDevice& device,
                                    const QString& directory) {
    boost::json::object keyring;
    for (auto it = device.keyring->entries.cbegin(); it != device.keyring->entries.cend(); ++it)
        keyring[json::fromQString(it.key())] = json::stringValue(it.value());
    return restarted_pro::writeFile(QDir(directory).filePath(kSavedProServer), net.server->savedUsersAndDevices()) &&
           restarted_pro::writeFile(QDir(directory).filePath(kSavedKeyring), json::write(keyring));
}

// The device built again over a copy of `deviceFiles`, with the server and the keyring saved in
// `savedDirectory`, as a program started on them: false when a file could not be read or copied.
inline bool restartProOnFilesOf(testing::ProNetwork& net, testing::ProDevice& device, const QString& deviceFiles,
                                const QString& savedDirectory) {
    const auto server = restarted_pro::readFile(QDir(savedDirectory).filePath(kSavedProServer));
    const auto keyring = restarted_pro::readFile(QDir(savedDirectory).filePath(kSavedKeyring));
    if (!server || !keyring) return false;
    net.server->restoreUsersAndDevices(*server);
    const boost::json::value entries = json::parse(*keyring);
    for (const auto& [key, value] : json::asObject(entries))
        device.keyring->entries.insert(json::toQString(key), json::asString(value, "keyring"));
    if (!restartOnFilesOf(device.device, deviceFiles)) return false;
    // Its own keys protected by the keyring read back, as a restart of the device leaves them.
    testing::useTestProDeviceKeys(*device.device.env, device.keyring,
                                  device.device.dir.file(QStringLiteral("protection.key")));
    return true;
}

}  // namespace kelvaro::bench
