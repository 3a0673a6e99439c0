#pragma once
// Messages between two trusted contacts, carried encrypted with their contact key.
// A closed family tagged under "T"; every case compares by value.

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

namespace kelvaro {

// The sender invites me into a personal shared vault.
struct SharedVaultMessage {
    static constexpr const char* kTag = "sharedVault";
    QString serverSharedVaultID;
    QString sharedVaultSecret;  // the shared vault's secret key
    bool operator==(const SharedVaultMessage&) const = default;
};

// The sender entrusted me with its data backup.
struct DataBackupMessage {
    static constexpr const char* kTag = "dataBackup";
    bool operator==(const DataBackupMessage&) const = default;
};

// The sender withdrew its data backup.
struct DropDataBackupMessage {
    static constexpr const char* kTag = "dropDataBackup";
    bool operator==(const DropDataBackupMessage&) const = default;
};

// The sender's newest password-backup key.
struct MasterPasswordBackupMessage {
    static constexpr const char* kTag = "masterPasswordBackup";
    QString passwordBackupKey;
    bool operator==(const MasterPasswordBackupMessage&) const = default;
};

// The sender withdrew its master-password backup.
struct DropMasterPasswordBackupMessage {
    static constexpr const char* kTag = "dropMasterPasswordBackup";
    bool operator==(const DropMasterPasswordBackupMessage&) const = default;
};

using TrustedContactMessage = std::variant<SharedVaultMessage, DataBackupMessage, DropDataBackupMessage,
                                           MasterPasswordBackupMessage, DropMasterPasswordBackupMessage>;

// Reads the case named by "T"; any other "T" (a missing one included) throws a
// JsonFormatError for the key "T" and the type TrustedContactMessage, whose text ends
// with: Invalid union type "<T>"!
TrustedContactMessage trustedContactMessageFromJson(const boost::json::object& json);
// The case's keys, then "T".
boost::json::object toJson(const TrustedContactMessage& message);
const char* tagOf(const TrustedContactMessage& message);
std::size_t hashOf(const TrustedContactMessage& message);
// "TrustedContactMessage.<tag>(fields)", keys hidden.
QString toString(const TrustedContactMessage& message);

// The exhaustive match: one callback per case, receiving the case's fields in order.
template <class SharedVault, class DataBackup, class DropDataBackup, class MasterPasswordBackup,
          class DropMasterPasswordBackup>
decltype(auto) when(const TrustedContactMessage& message, SharedVault&& sharedVault, DataBackup&& dataBackup,
                    DropDataBackup&& dropDataBackup, MasterPasswordBackup&& masterPasswordBackup,
                    DropMasterPasswordBackup&& dropMasterPasswordBackup) {
    return std::visit(
        [&](const auto& m) -> decltype(auto) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, SharedVaultMessage>)
                return sharedVault(m.serverSharedVaultID, m.sharedVaultSecret);
            else if constexpr (std::is_same_v<M, DataBackupMessage>)
                return dataBackup();
            else if constexpr (std::is_same_v<M, DropDataBackupMessage>)
                return dropDataBackup();
            else if constexpr (std::is_same_v<M, MasterPasswordBackupMessage>)
                return masterPasswordBackup(m.passwordBackupKey);
            else {
                static_assert(std::is_same_v<M, DropMasterPasswordBackupMessage>, "a case is not handled");
                return dropMasterPasswordBackup();
            }
        },
        message);
}

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::TrustedContactMessage> {
    std::size_t operator()(const kelvaro::TrustedContactMessage& v) const noexcept { return kelvaro::hashOf(v); }
};
