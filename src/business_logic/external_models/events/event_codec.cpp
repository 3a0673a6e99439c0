// Reading and writing of every event kind, generic over the field tables.

#include "business_logic/external_models/events/decode_failures.h"
#include "business_logic/external_models/events/event_conversion_error.h"
#include "business_logic/external_models/events/event_fields.h"
#include "business_logic/external_models/events/event_schema.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/external_models/events/plain_event_text.h"
#include "business_logic/external_models/events/shared_event_texts.h"
#include "business_logic/external_models/events/text_block.h"
#include "business_logic/external_models/totp/totp_descriptor_converter.h"

#include "foundation/json_io.h"
#include "foundation/utf8.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value.hpp>

#include <boost/stacktrace/stacktrace.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kelvaro {

struct event_detail::InPlaceReader {
    // The kind's event, empty, in place of what the event held: its fields are read into it.
    template <class E>
    static E& make(KelvaroEvent& event) {
        return static_cast<KelvaroEventVariant&>(event).emplace<E>();
    }
};

namespace {

using boost::json::array;
using boost::json::object;
using boost::json::value;
using event_schema::Rule;

[[noreturn]] void fail(std::string_view key, const char* expected) {
    throw JsonFormatError(std::string(key), expected);
}

// Strict UTF-8: an event whose text would not decode exactly is not read (the safe reader
// then keeps it whole) rather than silently changed.
QString readText(const value& v, std::string_view key) {
    if (!v.is_string()) fail(key, "a string");
    const boost::json::string& s = v.get_string();
    if (!isValidUtf8(std::string_view(s.data(), s.size()))) fail(key, "a UTF-8 string");
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString readFolderReference(const value& v, std::string_view key) {
    if (!v.is_string()) fail(key, "a string");
    const std::string_view bytes(v.get_string().data(), v.get_string().size());
    if (!isValidUtf8(bytes)) fail(key, "a UTF-8 string");
    return SharedEventTexts::folderReference(bytes);
}

value textValue(const QString& text) {
    const qsizetype n = text.size();
    const QChar* p = text.constData();
    bool ascii = true;
    for (qsizetype i = 0; i < n && ascii; ++i) ascii = p[i].unicode() < 0x80;
    if (!ascii) return json::stringValue(text);
    boost::json::string out;
    out.resize(std::size_t(n));
    char* d = out.data();
    for (qsizetype i = 0; i < n; ++i) d[i] = char(p[i].unicode());
    return value(std::move(out));
}

// The text of DateTime::toIsoString, without printf: every event written carries a date or two.
// Years outside 0..9999 (never written by the program) take the general path.
value dateValue(const DateTime& date) {
    constexpr std::int64_t microsPerDay = 86'400'000'000LL;
    const std::int64_t micros = date.wallMicros();
    std::int64_t days = micros / microsPerDay;
    if (micros % microsPerDay < 0) --days;
    std::int64_t rest = micros - days * microsPerDay;
    // Days to a civil date (proleptic Gregorian).
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 0 || year > 9999) {
        const std::string iso = date.toIsoString();
        return value(boost::json::string_view(iso.data(), iso.size()));
    }
    char buf[32];
    char* p = buf;
    const auto put = [&p](std::int64_t v, int width) {
        for (int i = width - 1; i >= 0; --i, v /= 10) p[i] = char('0' + v % 10);
        p += width;
    };
    put(year, 4);
    *p++ = '-';
    put(month, 2);
    *p++ = '-';
    put(day, 2);
    *p++ = 'T';
    put(rest / 3'600'000'000LL, 2);
    rest %= 3'600'000'000LL;
    *p++ = ':';
    put(rest / 60'000'000, 2);
    rest %= 60'000'000;
    *p++ = ':';
    put(rest / 1'000'000, 2);
    rest %= 1'000'000;
    *p++ = '.';
    put(rest / 1000, 3);
    if (rest % 1000 != 0) put(rest % 1000, 3);
    if (date.isUtc()) *p++ = 'Z';
    return value(boost::json::string_view(buf, std::size_t(p - buf)));
}

// The members of an event being read. Writers put the keys in field order, so each key is
// looked for first where the previous one was found: one comparison instead of a search.
class Members {
public:
    explicit Members(const object& json) : _json(json) {}

    const value* find(std::string_view key) {
        if (_next < _json.size()) {
            const boost::json::key_value_pair& entry = _json.begin()[_next];
            if (std::string_view(entry.key().data(), entry.key().size()) == key) {
                ++_next;
                return &entry.value();
            }
        }
        const auto found = _json.find(key);
        if (found == _json.end()) return nullptr;
        _next = std::size_t(found - _json.begin()) + 1;
        return &found->value();
    }

private:
    const object& _json;
    std::size_t _next = 0;
};

const value& required(Members& json, std::string_view key) {
    const value* v = json.find(key);
    if (v == nullptr || v->is_null()) fail(key, "a value (missing or null)");
    return *v;
}

const value* optional(Members& json, std::string_view key) {
    const value* v = json.find(key);
    return v == nullptr || v->is_null() ? nullptr : v;
}

template <class E, class F>
void readField(Members& json, E& event, const F& field) {
    auto& member = event.*(field.member);
    const std::string_view key = field.key;
    if constexpr (F::rule == Rule::text) {
        member = key == "parentID" ? readFolderReference(required(json, key), key) : readText(required(json, key), key);
    } else if constexpr (F::rule == Rule::optionalText) {
        if (const value* v = optional(json, key)) member = readText(*v, key);
    } else if constexpr (F::rule == Rule::dateTime) {
        const value& v = required(json, key);
        if (!v.is_string()) fail(key, "an ISO 8601 date");
        member = DateTime::parse(std::string_view(v.get_string().data(), v.get_string().size()), key);
    } else if constexpr (F::rule == Rule::integer) {
        member = json::asTruncatedInt(required(json, key), key);
    } else if constexpr (F::rule == Rule::textList) {
        const value& v = required(json, key);
        if (!v.is_array()) fail(key, "a list of strings");
        const array& items = v.get_array();
        QStringList texts;
        texts.reserve(qsizetype(items.size()));
        for (const value& item : items) texts.append(readText(item, key));
        member = std::move(texts);
    } else if constexpr (F::rule == Rule::objectList) {
        const value& v = required(json, key);
        if (!v.is_array()) fail(key, "a list of objects");
        const array& items = v.get_array();
        JsonObjectList objects;
        objects.reserve(items.size());
        for (const value& item : items) {
            if (!item.is_object()) fail(key, "a list of objects");
            objects.emplace_back(item.get_object());
        }
        member = std::move(objects);
    } else if constexpr (F::rule == Rule::object) {
        const value& v = required(json, key);
        if (!v.is_object()) fail(key, "an object");
        member = ImmutableJsonObject(v.get_object());
    } else if constexpr (F::rule == Rule::optionalTotp) {
        if (const value* v = optional(json, key)) {
            if (!v->is_object()) fail(key, "a one-time-password descriptor");
            member = TotpDescriptorConverter::fromJson(v->get_object());
        }
    }
}

template <class E, class F>
void writeField(object& json, const E& event, const F& field) {
    const auto& member = event.*(field.member);
    const boost::json::string_view key(field.key.data(), field.key.size());
    if constexpr (F::rule == Rule::text) {
        json.emplace(key, textValue(member));
    } else if constexpr (F::rule == Rule::optionalText) {
        json.emplace(key, member ? textValue(*member) : value(nullptr));
    } else if constexpr (F::rule == Rule::dateTime) {
        json.emplace(key, dateValue(member));
    } else if constexpr (F::rule == Rule::integer) {
        json.emplace(key, member);
    } else if constexpr (F::rule == Rule::textList) {
        array items;
        items.reserve(std::size_t(member.size()));
        for (const QString& text : member) items.push_back(textValue(text));
        json.emplace(key, std::move(items));
    } else if constexpr (F::rule == Rule::objectList) {
        array items;
        items.reserve(member.size());
        for (const ImmutableJsonObject& item : member) items.emplace_back(item.get());
        json.emplace(key, std::move(items));
    } else if constexpr (F::rule == Rule::object) {
        json.emplace(key, member.get());
    } else if constexpr (F::rule == Rule::optionalTotp) {
        json.emplace(key, member ? value(TotpDescriptorConverter::toJson(*member)) : value(nullptr));
    }
}

template <class E>
KelvaroEvent readAs(const object& json) {
    E event;
    Members members(json);
    std::apply([&](const auto&... field) { (readField(members, event, field), ...); }, E::fields());
    // "T" is optional; the dispatcher has matched it already, so it usually equals the
    // kind's tag, which the instance holds by default.
    if (const value* tag = optional(members, "T")) {
        if (!tag->is_string()) fail("T", "a string");
        if (std::string_view(tag->get_string().data(), tag->get_string().size()) != E::kTag)
            event.tag = readText(*tag, "T");
    }
    return KelvaroEvent(std::move(event));
}

template <class E>
object writeAs(const void* p) {
    const E& event = *static_cast<const E*>(p);
    object json;
    json.reserve(std::tuple_size_v<decltype(E::fields())> + 1);
    std::apply([&](const auto&... field) { (writeField(json, event, field), ...); }, E::fields());
    if (event.tag)
        json.emplace("T", textValue(*event.tag));
    else
        json.emplace("T", boost::json::string_view(E::kTag.data(), E::kTag.size()));
    return json;
}

using Variant = KelvaroEventVariant;
constexpr std::size_t kKinds = std::variant_size_v<Variant>;

template <std::size_t... I>
constexpr auto makeTags(std::index_sequence<I...>) {
    return std::array<std::string_view, kKinds>{std::variant_alternative_t<I, Variant>::kTag...};
}
template <std::size_t... I>
constexpr auto makeReaders(std::index_sequence<I...>) {
    return std::array<KelvaroEvent (*)(const object&), kKinds>{&readAs<std::variant_alternative_t<I, Variant>>...};
}
template <std::size_t... I>
constexpr auto makeWriters(std::index_sequence<I...>) {
    return std::array<object (*)(const void*), kKinds>{&writeAs<std::variant_alternative_t<I, Variant>>...};
}

constexpr auto kTags = makeTags(std::make_index_sequence<kKinds>{});
constexpr auto kReaders = makeReaders(std::make_index_sequence<kKinds>{});
constexpr auto kWriters = makeWriters(std::make_index_sequence<kKinds>{});

// Open addressing over a hash of the tag: one hash and usually one comparison per event.
// Tags are distinct, so this picks the same kind as matching them in table order. The hash
// takes the length and a few characters, where the tags of one family differ (their ends),
// rather than every character: it is taken for every event read.
class TagTable {
public:
    static constexpr std::size_t npos = kKinds;

    static constexpr std::size_t hash(std::string_view tag) {
        const std::size_t n = tag.size();
        const auto at = [&](std::size_t i) { return i < n ? std::size_t(static_cast<unsigned char>(tag[i])) : 0; };
        std::size_t h = n;
        for (const std::size_t i : {n - 1, n - 2, n - 3, n - 5, n / 2, std::size_t(4)}) h = h * 31 + at(i);
        return h;
    }

    constexpr TagTable() {
        for (std::size_t kind = 0; kind < kKinds; ++kind) {
            std::size_t slot = hash(kTags[kind]) & kMask;
            while (_slots[slot] != 0) slot = (slot + 1) & kMask;
            _slots[slot] = std::uint8_t(kind + 1);
        }
    }

    constexpr std::size_t find(std::string_view tag) const {
        std::size_t slot = hash(tag) & kMask;
        while (_slots[slot] != 0) {
            const std::size_t kind = _slots[slot] - 1u;
            if (kTags[kind] == tag) return kind;
            slot = (slot + 1) & kMask;
        }
        return npos;
    }

private:
    static constexpr std::size_t kSize = 256;  // a power of two, well above the kinds
    static constexpr std::size_t kMask = kSize - 1;
    std::array<std::uint8_t, kSize> _slots{};
};

constexpr TagTable kTagTable;
static_assert(kTagTable.find("createSecureCode") == 0);
static_assert(kTagTable.find("unknownEvent") == kKinds - 1);
static_assert(kTagTable.find("nope") == TagTable::npos);

// The frames as addresses. Naming them (dladdr per frame) costs tens of microseconds, which
// a log from a newer version, full of unknown kinds, would pay for every event.
QString frameAddresses() {
    static const char hex[] = "0123456789abcdef";
    QString out;
    int i = 0;
    for (const boost::stacktrace::frame& frame : boost::stacktrace::stacktrace(2, 32)) {
        out += QLatin1Char('#') + QString::number(i++) + QLatin1String(" 0x");
        auto address = reinterpret_cast<std::uintptr_t>(frame.address());
        char digits[2 * sizeof address];
        for (char& d : digits) {
            d = hex[address >> (8 * sizeof address - 4)];
            address <<= 4;
        }
        out += QLatin1StringView(digits, qsizetype(sizeof digits));
        out += QLatin1Char('\n');
    }
    return out;
}

std::string tagText(const value* tag) {
    if (tag == nullptr) return "null";
    if (tag->is_string()) return std::string(tag->get_string().data(), tag->get_string().size());
    return json::write(*tag);
}

// An event is read alone (decrypted from the server) as well as inside the vault documents,
// which read deeper: an event that would not fit in them is refused on both sides.
constexpr std::string_view kEventKey = "<event>";

KelvaroEvent readChecked(std::size_t kind, const object& json) {
    json::checkDepth(json, json::kMaxPartDepth, kEventKey);
    return kReaders[kind](json);
}

object writeChecked(std::size_t kind, const void* event) {
    object json = kWriters[kind](event);
    json::checkDepth(json, json::kMaxPartDepth, kEventKey);
    return json;
}

}  // namespace

KelvaroEvent event_detail::readKind(std::size_t kind, const object& json) {
    if (kind >= kReaders.size()) throw std::out_of_range("event kind");
    return readChecked(kind, json);
}

object event_detail::writeKind(std::size_t kind, const void* event) {
    if (kind >= kWriters.size()) throw std::out_of_range("event kind");
    return writeChecked(kind, event);
}

namespace {
std::size_t kindOf(const value* tag) {
    if (tag == nullptr || !tag->is_string()) return TagTable::npos;
    return kTagTable.find(std::string_view(tag->get_string().data(), tag->get_string().size()));
}

KelvaroEventConversionError unmatchedTag(const value* tag) {
    return KelvaroEventConversionError("T", "KelvaroEvent", "Invalid union type \"" + tagText(tag) + "\"!");
}

// Bytes of the text. Unlike std::string_view it is left unset when made, so that the table
// of an event's members is not cleared before each event.
struct TextBytes {
    const char* data;
    std::size_t size;

    TextBytes& operator=(std::string_view bytes) {
        data = bytes.data();
        size = bytes.size();
        return *this;
    }
    std::string_view view() const { return {data, size}; }
};
static_assert(std::is_trivially_default_constructible_v<TextBytes>);

// The members of an event written plainly (see plain_event_text.h), as scanned from its text.
// Set as each is scanned: an event's table of them is not cleared first.
struct PlainMember {
    enum Kind : std::uint8_t { string, null, integer, stringList } kind;
    TextBytes key;
    std::uint8_t keyMark;    // see PlainMembers::scan
    TextBytes bytes;         // a string
    bool ascii;              // and whether its bytes are all ASCII
    std::int64_t number;     // an integer
    std::uint8_t firstItem;  // a list: its strings among the items
    std::uint8_t items;
};

// Keys are short: compared here rather than by a call.
bool sameKey(TextBytes a, std::string_view b) {
    if (a.size != b.size()) return false;
    for (std::size_t i = 0; i < a.size; ++i)
        if (a.data[i] != b[i]) return false;
    return true;
}

class PlainMembers {
public:
    static constexpr std::size_t kMostMembers = 32;
    static constexpr std::size_t kMostItems = 32;

    // Scans an object whose members are strings, nulls, integers and lists of strings, each
    // key once; false on anything else.
    bool scan(json::plain::Cursor& at) {
        if (!at.take('{')) return false;
        if (at.take('}')) return true;
        do {
            if (_count == kMostMembers || !at.skipSpace()) return false;
            PlainMember& member = _members[_count];
            std::string_view key;
            if (!json::plain::scanString(at, key) || key.empty() || !at.take(':') || !at.skipSpace()) return false;
            member.key = key;
            // Keys are compared only with those of the same mark, from their length, ends and
            // middle, when that mark was seen before.
            const auto byte = [&](std::size_t i) { return std::size_t(static_cast<unsigned char>(key[i])); };
            member.keyMark =
                std::uint8_t((key.size() * 11 + byte(0) * 3 + byte(key.size() / 2) * 5 + byte(key.size() - 1)) & 63);
            const std::uint64_t mark = std::uint64_t(1) << member.keyMark;
            if ((_keyMarks & mark) != 0) {
                for (std::size_t i = 0; i < _count; ++i)
                    if (_members[i].keyMark == member.keyMark && sameKey(_members[i].key, key)) return false;
            }
            _keyMarks |= mark;
            if (!_scanValue(at, member)) return false;
            ++_count;
        } while (at.take(','));
        return at.take('}');
    }

    // Taken inline: the key is then known when compiled, and the usual case (the key where
    // the writer puts it) costs a few comparisons.
    [[gnu::always_inline]] const PlainMember* find(std::string_view key) {
        if (_next < _count && sameKey(_members[_next].key, key)) return &_members[_next++];
        for (std::size_t i = 0; i < _count; ++i) {
            if (!sameKey(_members[i].key, key)) continue;
            _next = i + 1;
            return &_members[i];
        }
        return nullptr;
    }

    // The same, looking from the last member first: where writers put the tag.
    const PlainMember* findLast(std::string_view key) const {
        for (std::size_t i = _count; i-- > 0;)
            if (sameKey(_members[i].key, key)) return &_members[i];
        return nullptr;
    }

    const PlainMember& item(std::size_t i) const { return _items[i]; }

private:
    static bool _scanString(json::plain::Cursor& at, PlainMember& string) {
        std::string_view bytes;
        if (!json::plain::scanString(at, bytes, &string.ascii)) return false;
        string.kind = PlainMember::string;
        string.bytes = bytes;
        return true;
    }

    bool _scanValue(json::plain::Cursor& at, PlainMember& member) {
        switch (at.peek()) {
            case '"':
                return _scanString(at, member);
            case 'n':
                if (at.end - at.p < 4 || std::memcmp(at.p, "null", 4) != 0) return false;
                at.p += 4;
                member.kind = PlainMember::null;
                return true;
            case '[': {
                ++at.p;
                member.kind = PlainMember::stringList;
                member.firstItem = std::uint8_t(_itemCount);
                member.items = 0;
                if (at.take(']')) return true;
                do {
                    if (_itemCount == kMostItems || !at.skipSpace() || !_scanString(at, _items[_itemCount]))
                        return false;
                    ++_itemCount;
                    ++member.items;
                } while (at.take(','));
                return at.take(']');
            }
            default:
                member.kind = PlainMember::integer;
                return json::plain::scanInteger(at, member.number);
        }
    }

    std::array<PlainMember, kMostMembers> _members;
    std::size_t _count = 0;
    std::size_t _next = 0;
    // The strings of the lists.
    std::array<PlainMember, kMostItems> _items;
    std::size_t _itemCount = 0;
    // One bit per key read, from its length and ends.
    std::uint64_t _keyMarks = 0;
};

// The texts of one event, but for its folder, share one allocation where they are ASCII.
QString plainText(const PlainMember& string, TextBlock& block) {
    if (string.ascii) return block.ascii(string.bytes.view());
    return QString::fromUtf8(string.bytes.data, qsizetype(string.bytes.size));
}

// The room a string takes in the event's block.
qsizetype blockUnits(const PlainMember& string) {
    return string.kind == PlainMember::string && string.ascii && string.bytes.size > 0
               ? qsizetype(string.bytes.size) + 1
               : 0;
}

// The kind's I-th field, so that its key is known when compiled.
template <class E, std::size_t I>
inline constexpr auto kField = std::get<I>(E::fields());

// The room the texts of the field found take in the event's block.
template <class E, std::size_t I>
qsizetype plainFieldUnits(const PlainMember* found, const PlainMembers& members) {
    using F = std::remove_const_t<decltype(kField<E, I>)>;
    if (found == nullptr) return 0;
    if constexpr ((F::rule == Rule::text && kField<E, I>.key != "parentID") || F::rule == Rule::optionalText) {
        return blockUnits(*found);
    } else if constexpr (F::rule == Rule::textList) {
        qsizetype units = 0;
        if (found->kind == PlainMember::stringList)
            for (std::size_t i = 0; i < found->items; ++i) units += blockUnits(members.item(found->firstItem + i));
        return units;
    } else {
        return 0;
    }
}

// One field as readField reads it, for the members it can take without the parser; false
// where readField would fail or the member needs the parser, which then decides.
template <class E, std::size_t I>
bool readPlainField(const PlainMember* found, const PlainMembers& members, E& event, TextBlock& block) {
    using F = std::remove_const_t<decltype(kField<E, I>)>;
    auto& member = event.*(kField<E, I>.member);
    constexpr std::string_view key = kField<E, I>.key;
    const bool none = found == nullptr || found->kind == PlainMember::null;
    if constexpr (F::rule == Rule::text) {
        if (none || found->kind != PlainMember::string) return false;
        if constexpr (key == "parentID")
            member = SharedEventTexts::folderReference(found->bytes.view());
        else
            member = plainText(*found, block);
    } else if constexpr (F::rule == Rule::optionalText) {
        if (none) return true;
        if (found->kind != PlainMember::string) return false;
        member = plainText(*found, block);
    } else if constexpr (F::rule == Rule::dateTime) {
        if (none || found->kind != PlainMember::string) return false;
        const std::optional<DateTime> date = DateTime::tryParse(found->bytes.view());
        if (!date) return false;
        member = *date;
    } else if constexpr (F::rule == Rule::integer) {
        if (none || found->kind != PlainMember::integer) return false;
        member = found->number;
    } else if constexpr (F::rule == Rule::textList) {
        if (none || found->kind != PlainMember::stringList) return false;
        QStringList texts;
        texts.reserve(qsizetype(found->items));
        for (std::size_t i = 0; i < found->items; ++i)
            texts.append(plainText(members.item(found->firstItem + i), block));
        member = std::move(texts);
    } else if constexpr (F::rule == Rule::optionalTotp) {
        return none;
    } else {
        // Objects are kept as the parser builds them.
        return false;
    }
    return true;
}

// The event is made in place; the tag chose the kind, so it keeps its kind's own.
template <class E, std::size_t... I>
bool readPlainFields(PlainMembers& members, E& event, std::index_sequence<I...>) {
    // The members of the fields, looked for in field order.
    [[maybe_unused]] const std::array<const PlainMember*, sizeof...(I)> found{members.find(kField<E, I>.key)...};
    TextBlock block((qsizetype(0) + ... + plainFieldUnits<E, I>(found[I], members)));
    return (readPlainField<E, I>(found[I], members, event, block) && ...);
}

template <class E>
bool readPlainAs(PlainMembers& members, KelvaroEvent& read) {
    E& event = event_detail::InPlaceReader::make<E>(read);
    return readPlainFields(members, event, std::make_index_sequence<std::tuple_size_v<decltype(E::fields())>>{});
}

template <std::size_t... I>
constexpr auto makePlainReaders(std::index_sequence<I...>) {
    return std::array<bool (*)(PlainMembers&, KelvaroEvent&), kKinds>{
        &readPlainAs<std::variant_alternative_t<I, Variant>>...};
}
constexpr auto kPlainReaders = makePlainReaders(std::make_index_sequence<kKinds>{});

}  // namespace

KelvaroEvent KelvaroEvent::fromJson(const object& json) {
    const value* tag = json.if_contains("T");
    const std::size_t kind = kindOf(tag);
    if (kind == TagTable::npos) throw unmatchedTag(tag);
    return readChecked(kind, json);
}

KelvaroEvent KelvaroEvent::fromJsonSafe(const object& json) {
    std::exception_ptr failure;
    const value* tag = json.if_contains("T");
    const std::size_t kind = kindOf(tag);
    if (kind == TagTable::npos) {
        // The usual failure (a kind of a newer version) is not thrown, which is costly.
        failure = std::make_exception_ptr(unmatchedTag(tag));
    } else {
        try {
            return readChecked(kind, json);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The failure's own text names a key, never a value; the object is not reported.
    try {
        reportDecodeFailure(QStringLiteral("KelvaroEvent.fromJsonSafe"), failure, frameAddresses());
    } catch (...) {
    }
    return KelvaroEvent(UnknownEvent{ImmutableJsonObject(json)});
}

bool readPlainEvent(json::plain::Cursor& at, KelvaroEvent& read) {
    PlainMembers members;
    if (!members.scan(at)) return false;
    const PlainMember* tag = members.findLast("T");
    if (tag == nullptr || tag->kind != PlainMember::string) return false;
    const std::size_t kind = kTagTable.find(tag->bytes.view());
    // An unknown kind is kept as the parser builds it.
    if (kind == TagTable::npos || kind == kindIndexOf<UnknownEvent>) return false;
    try {
        return kPlainReaders[kind](members, read);
    } catch (const JsonFormatError&) {
        // A value the kind refuses: the parser's reading reports it.
        return false;
    }
}

object KelvaroEvent::toJson() const {
    const void* event = std::visit([](const auto& e) -> const void* { return &e; }, variant());
    return writeChecked(index(), event);
}

object KelvaroEvent::toJsonSafe(const KelvaroEvent& event) {
    if (const auto* unknown = std::get_if<UnknownEvent>(&event.variant()))
        return object(unknown->content.get(), boost::json::storage_ptr());
    return event.toJson();
}

}  // namespace kelvaro
