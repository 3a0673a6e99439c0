#pragma once
// The summary of a professional shared vault sent with each upload, so that the pro server
// can show what is shared without the key: names, logins, sites reduced to scheme and host.
// It never holds a password, code, note, path or query.

#include <boost/json/fwd.hpp>

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelvaro {

struct SharedAccountPublicDetails {
    QString id;  // the id inside the shared vault, without prefix
    QStringList urls;
    QString name;
    std::optional<QString> login;  // none for connector accounts

    // {"id", "urls", "name", "login"}, "login" null when none.
    boost::json::object toMap() const;
    bool operator==(const SharedAccountPublicDetails& other) const = default;
    std::size_t hash() const;
};

struct SharedCodePublicDetails {
    QString id;
    QString name;

    // {"id", "name"}.
    boost::json::object toMap() const;
    bool operator==(const SharedCodePublicDetails& other) const = default;
    std::size_t hash() const;
};

struct SharedVaultContentDetails {
    std::vector<SharedAccountPublicDetails> accounts;
    std::vector<SharedCodePublicDetails> codes;

    // {"accounts": [...], "codes": [...]}.
    boost::json::object toMap() const;
    bool operator==(const SharedVaultContentDetails& other) const = default;
    std::size_t hash() const;
};

}  // namespace kelvaro
