#pragma once
// One password that an internet account had, with the date it got it.

#include "business_logic/external_models/events/kelvaro_event.h"
#include "foundation/date_time.h"

#include <boost/json/fwd.hpp>

#include <QString>

namespace kelvaro {

struct PasswordHistoryEntry {
    QString elementID;  // the account's id inside the content that holds the history
    QString password;
    DateTime date;

    // From an event that sets an internet account's password ("createInternetAccount",
    // "editInternetAccountPassword"), held as its kind or as the view of a KelvaroEvent.
    template <InternetAccountHistoryEvent Event>
    static PasswordHistoryEntry fromEvent(const Event& event) {
        return PasswordHistoryEntry{event.elId, event.pwd, event.date};
    }
    static PasswordHistoryEntry fromEvent(const InternetAccountHistoryEventView& event) {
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
