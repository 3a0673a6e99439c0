#pragma once
// What every event kind declares in its struct: its tag and its groups. The field tables
// that drive reading, writing, equality, hashing and the text form live in event_fields.h,
// which only that generic code includes.

#include "business_logic/external_models/events/immutable_json_object.h"
#include "business_logic/external_models/events/out_of_line_list.h"
#include "business_logic/external_models/events/out_of_line_optional.h"

#include <QString>

#include <concepts>
#include <cstddef>
#include <string_view>
#include <vector>

namespace kelvaro {

using JsonObjectList = std::vector<ImmutableJsonObject>;

namespace event_schema {

// The groups (interfaces) a kind belongs to.
enum Group : unsigned {
    noGroup = 0,
    creation = 1u << 0,                // exposes elId
    edition = 1u << 1,                 // exposes elId and date
    internetAccountHistory = 1u << 2,  // exposes elId, pwd and date
    contactPasswordBackup = 1u << 3,   // exposes contactRelationshipID
    creationAndHistory = creation | internetAccountHistory,
    editionAndHistory = edition | internetAccountHistory,
};

}  // namespace event_schema

// A kind of the event family: a struct with its tag and its groups (its field table,
// E::fields(), is defined in event_fields.h).
template <class E>
concept KelvaroEventKind = requires {
    { E::kTag } -> std::convertible_to<std::string_view>;
    { E::kGroups } -> std::convertible_to<unsigned>;
};

// Equality of two events of one kind: their fields in table order; the kept tag is ignored.
// A hash that agrees with equality: the kind and every field in table order. Both are
// instantiated for every kind in kelvaro_event.cpp.
template <KelvaroEventKind E>
bool operator==(const E& a, const E& b);
template <KelvaroEventKind E>
std::size_t hashValue(const E& e);

// Declares a kind's tag: the tag an instance keeps when it was read under another than its
// kind's own (written back under "T" as it came; it takes no part in equality), empty for the
// kind's own, so that an event pays a pointer for it rather than a string; the kind's own tag
// and its groups, and its field table. tagOf (kelvaro_event.h) reads the tag an instance has.
#define KELVARO_EVENT_KIND(tagText, groups)                   \
    OutOfLineOptional<QString> tag{};                         \
    static constexpr std::string_view kTag = tagText;         \
    static constexpr unsigned kGroups = event_schema::groups; \
    static constexpr auto fields()

}  // namespace kelvaro
