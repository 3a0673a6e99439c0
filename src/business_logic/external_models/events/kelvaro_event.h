#pragma once
// The closed family of vault events: 64 kinds and the unknown event, one std::variant of
// plain structs. Each struct declares its tag and its field table (event_schema.h); the
// generic code reads, writes, compares, hashes and prints every kind from those tables.
//
// Wherever events are stored or sent, read them with KelvaroEvent::fromJsonSafe and write
// them with KelvaroEvent::toJsonSafe, so that kinds of a newer version pass through
// unchanged.

#include "business_logic/external_models/events/credential_events.h"
#include "business_logic/external_models/events/event_schema.h"
#include "business_logic/external_models/events/vault_events.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace kelvaro {

// An event of a kind this version does not know (or could not read): the raw object, kept
// with its keys in the order read. Its own toJson wraps it ({"content": ..., "T": ...});
// KelvaroEvent::toJsonSafe gives the object back unwrapped.
struct UnknownEvent {
    ImmutableJsonObject content;
    KELVARO_EVENT_KIND("unknownEvent", noGroup);
    static constexpr auto fields() {
        using E = UnknownEvent;
        namespace s = event_schema;
        return std::tuple{s::object("content", &E::content)};
    }
};

// The known kinds, in the order in which the tags are matched; the unknown event comes after
// them. One list for the variant and for the file that instantiates what the variant needs.
#define KELVARO_KNOWN_EVENT_KINDS(X) \
    X(SecureCodeCreationEvent) \
    X(SecureCodeDeletionEvent) \
    X(SecureCodeNameEditionEvent) \
    X(SecureCodeCodeEditionEvent) \
    X(SecureCodeNoteEditionEvent) \
    X(SecureCodeMoveEvent) \
    X(InternetAccountCreationEvent) \
    X(InternetAccountDeletionEvent) \
    X(InternetAccountNameEditionEvent) \
    X(InternetAccountLoginEditionEvent) \
    X(InternetAccountPasswordEditionEvent) \
    X(InternetAccountUrlsEditionEvent) \
    X(InternetAccountNoteEditionEvent) \
    X(InternetAccountTotpEditionEvent) \
    X(InternetAccountMoveEvent) \
    X(ConnectorAccountCreationEvent) \
    X(ConnectorAccountDeletionEvent) \
    X(ConnectorAccountNameEditionEvent) \
    X(ConnectorAccountNoteEditionEvent) \
    X(ConnectorAccountDataEditionEvent) \
    X(ConnectorAccountMoveEvent) \
    X(FolderCreationEvent) \
    X(FolderDeletionEvent) \
    X(FolderEditionEvent) \
    X(FolderMoveEvent) \
    X(IbanCreationEvent) \
    X(IbanDeletionEvent) \
    X(IbanTitleEditionEvent) \
    X(IbanNumberEditionEvent) \
    X(IbanBicEditionEvent) \
    X(IbanHolderNameEditionEvent) \
    X(CreditCardCreationEvent) \
    X(CreditCardDeletionEvent) \
    X(CreditCardTitleEditionEvent) \
    X(CreditCardNumberEditionEvent) \
    X(CreditCardNameOnCardEditionEvent) \
    X(CreditCardExpiryDateEditionEvent) \
    X(CreditCardCvvEditionEvent) \
    X(CreditCardPostalCodeEditionEvent) \
    X(PasswordBackupKeyGenerationEvent) \
    X(DeviceAdditionEvent) \
    X(MasterPasswordUpdate) \
    X(DeviceRemovalEvent) \
    X(TrustedContactAdditionEvent) \
    X(TrustedContactNameEditionEvent) \
    X(TrustedContactConfirmationEvent) \
    X(TrustedContactDropEvent) \
    X(MyDataBackup) \
    X(MyDataBackupCancellation) \
    X(ContactDataBackup) \
    X(ContactDataBackupCancellation) \
    X(MyPasswordBackup) \
    X(MyPasswordBackupCancellation) \
    X(ContactPasswordBackup) \
    X(ContactPasswordBackupCancellation) \
    X(SharedVaultCreationEvent) \
    X(SharedVaultUniqueElementSet) \
    X(SharedVaultNameEditionEvent) \
    X(SharedVaultRecipientAdditionEvent) \
    X(SharedVaultRecipientRemovalEvent) \
    X(SharedVaultDropEvent) \
    X(GiveSharedVaultOwnershipEvent) \
    X(RemoveSharedVaultOwnershipEvent) \
    X(SharedVaultMoveToFolder)

#define KELVARO_EVENT_KIND_ENTRY(E) E,
using KelvaroEventVariant = std::variant<KELVARO_KNOWN_EVENT_KINDS(KELVARO_EVENT_KIND_ENTRY) UnknownEvent>;
#undef KELVARO_EVENT_KIND_ENTRY

// Construction, copy, move, destruction and equality of a variant of 65 kinds each generate
// a table over every kind: they are declared here and instantiated once, in
// kelvaro_event.cpp, rather than in every file that holds an event.
class KelvaroEvent : public KelvaroEventVariant {
public:
    using Variant = KelvaroEventVariant;
    KelvaroEvent();  // the first kind, default-constructed, as the variant would
    template <KelvaroEventKind E>
    KelvaroEvent(E event);  // NOLINT: converts like the variant's own constructor
    KelvaroEvent(const KelvaroEvent& other);
    KelvaroEvent(KelvaroEvent&& other) noexcept;
    KelvaroEvent& operator=(const KelvaroEvent& other);
    KelvaroEvent& operator=(KelvaroEvent&& other) noexcept;
    ~KelvaroEvent();

    // Same kind and equal fields (the kept tag takes no part).
    bool operator==(const KelvaroEvent& other) const;

    static constexpr std::size_t kindCount = std::variant_size_v<Variant>;

    // The event of the kind named by "T". Throws KelvaroEventConversionError (an unknown or
    // missing tag) or JsonFormatError (a field missing or of the wrong type, a bad date).
    static KelvaroEvent fromJson(const boost::json::object& json);
    // Never throws: a failure is reported ("KelvaroEvent.fromJsonSafe") and gives an
    // UnknownEvent holding the whole object.
    static KelvaroEvent fromJsonSafe(const boost::json::object& json);

    // Keys in field order, then "T".
    boost::json::object toJson() const;
    // What to store or send: an unknown event's content as it came, toJson() otherwise.
    static boost::json::object toJsonSafe(const KelvaroEvent& event);

    const Variant& variant() const { return *this; }
    Variant& variant() { return *this; }
    bool isUnknown() const { return std::holds_alternative<UnknownEvent>(variant()); }
    // The kind's own tag.
    std::string_view kindTag() const;
    // The tag this instance keeps (written under "T").
    const QString& tag() const;

    std::size_t hash() const;
    // For diagnostics: KelvaroEvent.<tag>(field: value, ...), passwords, codes, keys and card
    // numbers shown by name only.
    QString toString() const;
};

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

template <class... F>
struct Handlers : F... {
    using F::operator()...;
};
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

template <KelvaroEventKind E>
QString toString(const E& event) {
    return event_detail::describeKind(kindIndexOf<E>, &event);
}
inline QString toString(const KelvaroEvent& event) {
    return event.toString();
}

std::ostream& operator<<(std::ostream& out, const KelvaroEvent& event);
template <KelvaroEventKind E>
std::ostream& operator<<(std::ostream& out, const E& event) {
    return out << KelvaroEvent(event);
}

// The exhaustive match: one handler per kind, each taking its struct. A kind without a
// handler, or a catch-all handler, does not compile.
template <class... F>
decltype(auto) when(const KelvaroEvent& event, F&&... handlers) {
    event_detail::Handlers<std::decay_t<F>...> set{std::forward<F>(handlers)...};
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

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::KelvaroEvent> {
    std::size_t operator()(const kelvaro::KelvaroEvent& event) const noexcept { return event.hash(); }
};
