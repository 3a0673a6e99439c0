/*
 * Turns an event list into a JSON object keyed by decimal index and back, and hands out the stamps
 * the list marks its history with. Reading passes each member through readEntry, which takes the
 * event from the value and the index from the key, and drops just that entry when either cannot be
 * used. The stamp counter is shared by the lists of the whole process.
 */
#include "business_logic/external_models/perso_vault/event_list_serializer.h"

#include "business_logic/external_models/events/decode_failures.h"
#include "foundation/json_io.h"

#include <atomic>
#include <charconv>
#include <stdexcept>
#include <string>

namespace kelvaro {

// The first stamp is 1, so 0 stays free for a holder that has none yet. Relaxed order is enough:
// the atomic increment alone keeps two threads from getting the same number, and no other data is
// published through it.
std::uint64_t IndexedEventList::newStamp() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

boost::json::object EventListSerializer::toJson(const IndexedEventList& events) {
    json::object o;
    o.reserve(events.size());
    for (const auto& [index, event] : events) {
        char buf[24];
        // to_chars writes no terminating zero, so the key's length comes from res.ptr. The longest
        // int64, -9223372036854775808, takes 20 characters.
        const auto res = std::to_chars(buf, buf + sizeof buf, index);
        o.emplace(std::string_view(buf, std::size_t(res.ptr - buf)), KelvaroEvent::toJsonSafe(event));
    }
    return o;
}

std::optional<std::int64_t> EventListSerializer::parseIndex(std::string_view key) {
    if (key.empty()) return std::nullopt;
    // from_chars takes a leading "-" but not a "+".
    std::string_view number = key;
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    // A minus counts as a sign only when no plus was removed: "-5" has its first digit at 1, while
    // "+-5" leaves "-5" with 0 here, so the loop meets the minus and refuses it.
    const std::size_t firstDigit = (key.front() != '+' && !number.empty() && number.front() == '-') ? 1 : 0;
    if (number.size() <= firstDigit) return std::nullopt;
    for (std::size_t i = firstDigit; i < number.size(); ++i)
        if (number[i] < '0' || number[i] > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), value);
    // Digits alone do not make an index: 9223372036854775808 passes the loop but is one past the
    // int64 range, and from_chars reports that in ec.
    if (res.ec != std::errc() || res.ptr != number.data() + number.size()) return std::nullopt;
    return value;
}

namespace {
void reportBadEntry(std::string_view key) {
    // The key only: the entry's value may hold passwords and keys.
    reportDecodeFailure(QStringLiteral("EventListSerializer.fromJson"),
                        std::make_exception_ptr(std::runtime_error("Event parsing failed for " + std::string(key))));
}
}  // namespace

void EventListSerializer::readEntry(IndexedEventList& events, std::string_view key, const boost::json::value& value) {
    if (!value.is_object()) {
        reportBadEntry(key);
        return;
    }
    KelvaroEvent event = KelvaroEvent::fromJsonSafe(value.get_object());
    const auto index = parseIndex(key);
    if (!index) {
        reportBadEntry(key);
        return;
    }
    // Keys in ascending order append at the list's end; a lower or repeated one is searched for
    // and gives the list a new stamp.
    events.insert_or_assign(*index, std::move(event));
}

IndexedEventList EventListSerializer::fromJson(const boost::json::object& json) {
    IndexedEventList events;
    for (const auto& entry : json)
        readEntry(events, std::string_view(entry.key().data(), entry.key().size()), entry.value());
    return events;
}

}  // namespace kelvaro
