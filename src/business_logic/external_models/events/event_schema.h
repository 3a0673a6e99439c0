#pragma once
// The building blocks of the field tables of the event kinds. Every kind lists its fields
// once (JSON key, member, read rule, secret flag; see event_fields.h); reading, writing,
// equality, hashing and the text form are generic code over these tables.

#include "business_logic/external_models/events/event_kind.h"
#include "business_logic/external_models/events/immutable_json_object.h"
#include "business_logic/external_models/events/out_of_line_optional.h"
#include "business_logic/external_models/events/read_only_list.h"
#include "business_logic/external_models/totp/totp_url_descriptor.h"
#include "foundation/date_time.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

namespace kelvaro {

namespace event_schema {

// How a field is read and written.
enum class Rule {
    text,          // JSON string, required
    optionalText,  // JSON string, or missing/null for none (written as null)
    dateTime,      // ISO 8601 string
    integer,       // any JSON number, truncated toward zero
    textList,      // array of strings
    objectList,    // array of objects, kept as read
    object,        // one object, kept as read
    optionalTotp,  // descriptor object, or missing/null for none (written as null)
};

template <Rule R>
struct MemberOf;
template <>
struct MemberOf<Rule::text> {
    using type = QString;
};
template <>
struct MemberOf<Rule::optionalText> {
    using type = OutOfLineOptional<QString>;  // mostly empty, and one of the largest kinds' members
};
template <>
struct MemberOf<Rule::dateTime> {
    using type = DateTime;
};
template <>
struct MemberOf<Rule::integer> {
    using type = std::int64_t;
};
template <>
struct MemberOf<Rule::textList> {
    using type = ReadOnlyList<QString>;
};
template <>
struct MemberOf<Rule::objectList> {
    using type = OutOfLineList<ImmutableJsonObject>;
};
template <>
struct MemberOf<Rule::object> {
    using type = ImmutableJsonObject;
};
template <>
struct MemberOf<Rule::optionalTotp> {
    using type = OutOfLineOptional<TotpUrlDescriptor>;
};

template <class C, Rule R, bool Secret>
struct Field {
    using Class = C;
    using Member = typename MemberOf<R>::type;
    static constexpr Rule rule = R;
    static constexpr bool secret = Secret;  // hidden by the text form
    std::string_view key;
    Member C::*member;
};

template <class C>
constexpr auto text(std::string_view k, QString C::*m) {
    return Field<C, Rule::text, false>{k, m};
}
template <class C>
constexpr auto secretText(std::string_view k, QString C::*m) {
    return Field<C, Rule::text, true>{k, m};
}
template <class C>
constexpr auto optionalText(std::string_view k, OutOfLineOptional<QString> C::*m) {
    return Field<C, Rule::optionalText, false>{k, m};
}
template <class C>
constexpr auto secretOptionalText(std::string_view k, OutOfLineOptional<QString> C::*m) {
    return Field<C, Rule::optionalText, true>{k, m};
}
template <class C>
constexpr auto dateTime(std::string_view k, DateTime C::*m) {
    return Field<C, Rule::dateTime, false>{k, m};
}
template <class C>
constexpr auto integer(std::string_view k, std::int64_t C::*m) {
    return Field<C, Rule::integer, false>{k, m};
}
template <class C>
constexpr auto textList(std::string_view k, ReadOnlyList<QString> C::*m) {
    return Field<C, Rule::textList, false>{k, m};
}
template <class C>
constexpr auto objectList(std::string_view k, OutOfLineList<ImmutableJsonObject> C::*m) {
    return Field<C, Rule::objectList, false>{k, m};
}
template <class C>
constexpr auto object(std::string_view k, ImmutableJsonObject C::*m) {
    return Field<C, Rule::object, false>{k, m};
}
template <class C>
constexpr auto optionalTotp(std::string_view k, OutOfLineOptional<TotpUrlDescriptor> C::*m) {
    return Field<C, Rule::optionalTotp, false>{k, m};
}

inline std::size_t combineHash(std::size_t seed, std::size_t h) {
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
constexpr std::size_t tagHash(std::string_view tag) {  // FNV-1a
    std::size_t h = 14695981039346656037ULL;
    for (char c : tag) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return h;
}

inline std::size_t hashOf(const QString& v) {
    return qHash(v);
}
inline std::size_t hashOf(const DateTime& v) {
    return v.hash();
}
inline std::size_t hashOf(std::int64_t v) {
    return std::hash<std::int64_t>{}(v);
}
inline std::size_t hashOf(const ImmutableJsonObject& v) {
    return v.hash();
}
inline std::size_t hashOf(const TotpUrlDescriptor& v) {
    return v.hash();
}
template <class T>
std::size_t hashOf(const std::optional<T>& v) {
    return v ? combineHash(1, hashOf(*v)) : 0;
}
template <class T>
std::size_t hashOf(const OutOfLineOptional<T>& v) {
    return v ? combineHash(1, hashOf(*v)) : 0;
}
inline std::size_t hashOf(const ReadOnlyList<QString>& v) {
    std::size_t h = 0x11;
    for (const QString& s : v) h = combineHash(h, hashOf(s));
    return h;
}
inline std::size_t hashOf(const OutOfLineList<ImmutableJsonObject>& v) {
    std::size_t h = 0x13;
    for (const ImmutableJsonObject& o : v) h = combineHash(h, hashOf(o));
    return h;
}

}  // namespace event_schema

// The definitions of the equality and hash declared in event_kind.h.
template <KelvaroEventKind E>
bool operator==(const E& a, const E& b) {
    return std::apply([&](const auto&... f) { return ((a.*(f.member) == b.*(f.member)) && ...); }, E::fields());
}

template <KelvaroEventKind E>
std::size_t hashValue(const E& e) {
    std::size_t h = event_schema::tagHash(E::kTag);
    std::apply(
        [&](const auto&... f) { ((h = event_schema::combineHash(h, event_schema::hashOf(e.*(f.member)))), ...); },
        E::fields());
    return h;
}

}  // namespace kelvaro
