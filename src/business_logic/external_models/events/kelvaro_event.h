#pragma once
// What code does with events beyond holding them: the exhaustive match over the kinds, the
// groups of kinds and their views, one kind's own JSON and text form, and the next device
// index. The family itself (the structs and KelvaroEvent) is in event_variant.h.

#include "business_logic/external_models/events/event_variant.h"
#include "foundation/overloaded.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace kelvaro {

namespace event_detail {
template <class E, class V>
struct IndexOf;
template <class E, class... Ts>
struct IndexOf<E, std::variant<Ts...>> {
    static constexpr std::size_t value = [] {
        constexpr bool same[] = {std::is_same_v<E, Ts>...};
        for (std::size_t i = 0; i < sizeof...(Ts); ++i)
            if (same[i]) return i;
        return sizeof...(Ts);
    }();
};

// Type-erased entry points of the generic code, by kind index.
KelvaroEvent readKind(std::size_t kind, const boost::json::object& json);
boost::json::object writeKind(std::size_t kind, const void* event);
QString describeKind(std::size_t kind, const void* event);
// The kind's own tag, as text.
const QString& kindTagText(std::size_t kind);

struct NotAnEvent {};
}  // namespace event_detail

template <class E>
inline constexpr std::size_t kindIndexOf = event_detail::IndexOf<E, KelvaroEventVariant>::value;

// One kind's own reader: its keys in field order, then an optional "T" (missing or null gives
// the kind's tag). Throws JsonFormatError.
template <KelvaroEventKind E>
E eventFromJson(const boost::json::object& json) {
    return std::get<E>(event_detail::readKind(kindIndexOf<E>, json).variant());
}

// (The return type is spelt through decltype so that this header needs only the forward
// declaration of boost::json::object.)
template <KelvaroEventKind E>
auto toJson(const E& event) -> decltype(event_detail::writeKind(kindIndexOf<E>, &event)) {
    return event_detail::writeKind(kindIndexOf<E>, &event);
}

// The tag an event has: the one it was read under, or its kind's own.
template <KelvaroEventKind E>
const QString& tagOf(const E& event) {
    return event.tag ? *event.tag : event_detail::kindTagText(kindIndexOf<E>);
}

template <KelvaroEventKind E>
QString toString(const E& event) {
    return event_detail::describeKind(kindIndexOf<E>, &event);
}

// The exhaustive match: one handler per kind, each taking its struct. A kind without a
// handler, or a catch-all handler, does not compile.
template <class... F>
decltype(auto) when(const KelvaroEvent& event, F&&... handlers) {
    Overloaded<std::decay_t<F>...> set{std::forward<F>(handlers)...};
    static_assert(!std::is_invocable_v<decltype(set)&, const event_detail::NotAnEvent&>,
                  "when() needs one handler per event kind, without a catch-all");
    return std::visit(set, event.variant());
}

// Groups of kinds. The concepts serve generic code over the variant; the views serve code
// that holds a KelvaroEvent.
template <class E, unsigned Group>
inline constexpr bool isInGroup = (E::kGroups & Group) != 0;
template <class E>
concept CreationEvent = KelvaroEventKind<E> && isInGroup<E, event_schema::creation>;
template <class E>
concept EditionEvent = KelvaroEventKind<E> && isInGroup<E, event_schema::edition>;
template <class E>
concept InternetAccountHistoryEvent = KelvaroEventKind<E> && isInGroup<E, event_schema::internetAccountHistory>;
template <class E>
concept ContactPasswordBackupEvent = KelvaroEventKind<E> && isInGroup<E, event_schema::contactPasswordBackup>;

struct CreationEventView {
    QString elId;
};
struct EditionEventView {
    QString elId;
    DateTime date;
};
struct InternetAccountHistoryEventView {
    QString elId;
    QString pwd;
    DateTime date;
};
struct ContactPasswordBackupEventView {
    QString contactRelationshipID;
};

std::optional<CreationEventView> asCreationEvent(const KelvaroEvent& event);
std::optional<EditionEventView> asEditionEvent(const KelvaroEvent& event);
std::optional<InternetAccountHistoryEventView> asInternetAccountHistoryEvent(const KelvaroEvent& event);
std::optional<ContactPasswordBackupEventView> asContactPasswordBackupEvent(const KelvaroEvent& event);

// What is computed over a sequence of events.
namespace KelvaroEventListX {
// 1 + the greatest deviceIndex of the "addDevice" events (1 when there is none); other kinds
// are ignored. Takes any range of KelvaroEvent.
template <class Range>
std::int64_t nextDeviceIndex(const Range& events) {
    std::int64_t greatest = 0;
    for (const KelvaroEvent& event : events) {
        if (const auto* added = std::get_if<DeviceAdditionEvent>(&event.variant()))
            greatest = std::max(greatest, added->deviceIndex);
    }
    // A forged index at the top of the range must not overflow.
    return greatest == std::numeric_limits<std::int64_t>::max() ? greatest : greatest + 1;
}
}  // namespace KelvaroEventListX

}  // namespace kelvaro
