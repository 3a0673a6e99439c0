#pragma once
// Data backups entrusted to trusted contacts.

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstddef>

namespace kelvaro {

// The payload of a data backup; compared by value.
struct DataBackupToEncrypt {
    QString syncKey;
    QString authCode;

    static DataBackupToEncrypt fromJson(const boost::json::object& json);
    boost::json::object toJson() const;  // {"syncKey", "authCode"}

    bool operator==(const DataBackupToEncrypt&) const = default;
    std::size_t hash() const;
    QString toString() const;  // both fields hidden
};

// What a contact hands back for a data recovery. Identity equality: no operator==.
struct DataBackupToRestore {
    QString contactSyncID;
    QString encryptedDataBackup;  // a JSON array text of password-encrypted payloads

    static DataBackupToRestore fromJson(const boost::json::object& json);
    boost::json::object toJson() const;  // {"contactSyncID", "encryptedDataBackup"}
    // The backup is not shown: it can be attacked offline with password guesses.
    QString toString() const;
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::DataBackupToEncrypt> {
    std::size_t operator()(const kelvaro::DataBackupToEncrypt& v) const noexcept { return v.hash(); }
};
