// Value semantics, text form and grouping views of the event family.

#include "business_logic/external_models/events/kelvaro_event.h"

#include "business_logic/external_models/events/event_fields.h"
#include "business_logic/external_models/events/event_schema.h"

#include <boost/json/object.hpp>

#include <ostream>

namespace kelvaro {

// Every event of a log takes its largest kind's room: a member added to a large kind weighs on
// every event of every vault. Rare or optional values go out of line (OutOfLineOptional,
// OutOfLineList).
static_assert(sizeof(KelvaroEvent) <= 192, "an event kind grew: keep its rare members out of line");

namespace {

using event_schema::Rule;

// One overload per field type. describe() picks by the member's declared type, so a non-secret
// field of a new type needs its own overload here.
QString valueText(const QString& v) {
    return v;
}
QString valueText(const OutOfLineOptional<QString>& v) {
    return v ? *v : QStringLiteral("null");
}
QString valueText(const DateTime& v) {
    return v.toIso();
}
QString valueText(std::int64_t v) {
    return QString::number(v);
}
// Items are joined without quotes or escapes: "a" and "b" give [a, b], as does the single item "a,
// b". The text is for reading, not for parsing back.
QString valueText(const ReadOnlyList<QString>& v) {
    return QLatin1Char('[') + v.items().join(QStringLiteral(", ")) + QLatin1Char(']');
}
// Objects (connector data, unknown events) may hold personal data or secrets: only their size.
QString valueText(const OutOfLineList<ImmutableJsonObject>& v) {
    return QStringLiteral("[%1 objects]").arg(v.size());
}
QString valueText(const ImmutableJsonObject& v) {
    return QStringLiteral("{%1 keys}").arg(v->size());
}
QString valueText(const OutOfLineOptional<TotpUrlDescriptor>& v) {
    return v ? v->toString() : QStringLiteral("null");
}

// Prints the tag, then the fields in table order. With a field a holding 3 and a secret field b,
// it gives KelvaroEvent.tag(a: 3, b). The pointer must be to an E itself, since the cast checks
// nothing.
template <class E>
QString describe(const void* p) {
    const E& event = *static_cast<const E*>(p);
    QString out = QStringLiteral("KelvaroEvent.") + tagOf(event) + QLatin1Char('(');
    bool first = true;
    std::apply(
        [&](const auto&... field) {
            // A kind without fields expands the fold below to nothing and leaves this lambda
            // unused, hence the attribute.
            [[maybe_unused]] const auto one = [&](const auto& f) {
                if (!first) out += QStringLiteral(", ");
                first = false;
                out += QLatin1StringView(f.key.data(), qsizetype(f.key.size()));
                // Decided at compile time from the field table: a secret field shows its key
                // alone, and its value is never turned into text.
                if constexpr (!std::remove_cvref_t<decltype(f)>::secret) {
                    out += QStringLiteral(": ");
                    out += valueText(event.*(f.member));
                }
            };
            (one(field), ...);
        },
        E::fields());
    out += QLatin1Char(')');
    return out;
}

using Variant = KelvaroEventVariant;
constexpr std::size_t kKinds = std::variant_size_v<Variant>;

template <std::size_t... I>
constexpr auto makeDescribers(std::index_sequence<I...>) {
    return std::array<QString (*)(const void*), kKinds>{&describe<std::variant_alternative_t<I, Variant>>...};
}
constexpr auto kDescribers = makeDescribers(std::make_index_sequence<kKinds>{});

// Gives the address of the struct held, not of the KelvaroEvent around it, because describe()
// casts to the struct.
const void* address(const KelvaroEvent& event) {
    return std::visit([](const auto& e) -> const void* { return &e; }, event.variant());
}

}  // namespace

KelvaroEvent::KelvaroEvent() = default;

// The index names the alternative outright, so no conversion between kinds can be chosen. The body
// is only in this file, so a kind that the instantiations below leave out fails at link time.
template <KelvaroEventKind E>
KelvaroEvent::KelvaroEvent(E event) : Variant(std::in_place_index<kindIndexOf<E>>, std::move(event)) {}

#define KELVARO_EVENT_CONSTRUCTOR(E) template KelvaroEvent::KelvaroEvent(E);
KELVARO_KNOWN_EVENT_KINDS(KELVARO_EVENT_CONSTRUCTOR)
KELVARO_EVENT_CONSTRUCTOR(UnknownEvent)
#undef KELVARO_EVENT_CONSTRUCTOR

// Equality and hash of each kind, declared in event_kind.h, generic over the field tables.
#define KELVARO_EVENT_VALUE(E)                        \
    template bool operator==(const E& a, const E& b); \
    template std::size_t hashValue(const E& e);
KELVARO_KNOWN_EVENT_KINDS(KELVARO_EVENT_VALUE)
KELVARO_EVENT_VALUE(UnknownEvent)
#undef KELVARO_EVENT_VALUE

KelvaroEvent::KelvaroEvent(const KelvaroEvent& other) = default;
// Being noexcept lets a std::vector of events move them when it grows, rather than copy each one.
KelvaroEvent::KelvaroEvent(KelvaroEvent&& other) noexcept = default;
KelvaroEvent& KelvaroEvent::operator=(const KelvaroEvent& other) = default;
KelvaroEvent& KelvaroEvent::operator=(KelvaroEvent&& other) noexcept = default;
KelvaroEvent::~KelvaroEvent() = default;

// The variant compares the kinds first: a MyDataBackup and a ContactDataBackup with the same
// contactRelationshipID are unequal.
bool KelvaroEvent::operator==(const KelvaroEvent& other) const {
    return variant() == other.variant();
}

// The kind comes from the caller here, so at() throws std::out_of_range for an index past the last
// kind.
QString event_detail::describeKind(std::size_t kind, const void* event) {
    return kDescribers.at(kind)(event);
}

// The kind's constant tag, whatever tag the event was read under; tag() gives that one.
std::string_view KelvaroEvent::kindTag() const {
    return std::visit([](const auto& e) { return std::remove_cvref_t<decltype(e)>::kTag; }, variant());
}

// The texts are made once, on the first call from any thread, and stay in place afterwards, so
// tagOf() can hand out references to them.
const QString& event_detail::kindTagText(std::size_t kind) {
    static const std::array<QString, kKinds> texts = [] {
        std::array<QString, kKinds> made;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((made[I] = QString::fromLatin1(std::variant_alternative_t<I, Variant>::kTag)), ...);
        }
        (std::make_index_sequence<kKinds>{});
        return made;
    }();
    return texts.at(kind);
}

// The result refers either to the event's own tag or to the static texts, so it must not be kept
// past a change or the end of the event. The lambda's explicit return type matters: plain auto
// would return a copy, and the reference would dangle.
const QString& KelvaroEvent::tag() const {
    return std::visit([](const auto& e) -> const QString& { return tagOf(e); }, variant());
}

// The kind's index is not mixed in here; only hashValue() can tell two kinds apart.
std::size_t KelvaroEvent::hash() const {
    return std::visit([](const auto& e) { return hashValue(e); }, variant());
}

QString KelvaroEvent::toString() const {
    return kDescribers[index()](address(*this));
}

std::ostream& operator<<(std::ostream& out, const KelvaroEvent& event) {
    return out << event.toString().toStdString();
}

// The test is made at compile time for each kind, so kinds without an elId still compile, while a
// kind put in the creation group must have one. The view copies the text and stays valid after the
// event is gone.
std::optional<CreationEventView> asCreationEvent(const KelvaroEvent& event) {
    return std::visit(
        [](const auto& e) -> std::optional<CreationEventView> {
            if constexpr (CreationEvent<std::remove_cvref_t<decltype(e)>>)
                return CreationEventView{e.elId};
            else
                return std::nullopt;
        },
        event.variant());
}

std::optional<EditionEventView> asEditionEvent(const KelvaroEvent& event) {
    return std::visit(
        [](const auto& e) -> std::optional<EditionEventView> {
            if constexpr (EditionEvent<std::remove_cvref_t<decltype(e)>>)
                return EditionEventView{e.elId, e.date};
            else
                return std::nullopt;
        },
        event.variant());
}

// The view carries pwd as the event holds it, without the masking that toString() applies to
// secret fields.
std::optional<InternetAccountHistoryEventView> asInternetAccountHistoryEvent(const KelvaroEvent& event) {
    return std::visit(
        [](const auto& e) -> std::optional<InternetAccountHistoryEventView> {
            if constexpr (InternetAccountHistoryEvent<std::remove_cvref_t<decltype(e)>>)
                return InternetAccountHistoryEventView{e.elId, e.pwd, e.date};
            else
                return std::nullopt;
        },
        event.variant());
}

// The view does not say whether a backup was made or cancelled, as both kinds are in this group;
// look at the event's kind for that.
std::optional<ContactPasswordBackupEventView> asContactPasswordBackupEvent(const KelvaroEvent& event) {
    return std::visit(
        [](const auto& e) -> std::optional<ContactPasswordBackupEventView> {
            if constexpr (ContactPasswordBackupEvent<std::remove_cvref_t<decltype(e)>>)
                return ContactPasswordBackupEventView{e.contactRelationshipID};
            else
                return std::nullopt;
        },
        event.variant());
}

}  // namespace kelvaro
