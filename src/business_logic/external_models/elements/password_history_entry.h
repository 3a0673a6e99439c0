#pragma once
// One password that an internet account had, with the date it got it.

#include "foundation/date_time.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <concepts>

namespace kelvaro {

struct PasswordHistoryEntry {
    QString elementID;  // the account's id inside the content that holds the history
    QString password;
    DateTime date;

    // From an event that sets an account's password ("createInternetAccount",
    // "editInternetAccountPassword"): any kind exposing elId, pwd and date.
    template <class Event>
    requires requires(const Event& e) {
        { e.elId } -> std::convertible_to<QString>;
        { e.pwd } -> std::convertible_to<QString>;
        { e.date } -> std::convertible_to<DateTime>;
    }
    static PasswordHistoryEntry fromEvent(const Event& event) {
        return PasswordHistoryEntry{event.elId, event.pwd, event.date};
    }

    // Throws JsonFormatError.
    static PasswordHistoryEntry fromJson(const boost::json::object& json);
    boost::json::object toJson() const;

    bool operator==(const PasswordHistoryEntry& other) const = default;
    std::size_t hash() const;
    QString toString() const;  // without the password
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::PasswordHistoryEntry> {
    std::size_t operator()(const kelvaro::PasswordHistoryEntry& r) const noexcept { return r.hash(); }
};
