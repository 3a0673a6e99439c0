#pragma once
// The closed family of vault events: 64 kinds and the unknown event, one std::variant of
// plain structs. This is what holding, copying, comparing, hashing, converting and printing
// an event needs; the exhaustive match, the group views and one kind's own JSON are in
// kelvaro_event.h, the field tables in event_fields.h.
//
// Wherever events are stored or sent, read them with KelvaroEvent::fromJsonSafe and write
// them with KelvaroEvent::toJsonSafe, so that kinds of a newer version pass through
// unchanged.

#include "business_logic/external_models/events/credential_events.h"
#include "business_logic/external_models/events/event_kind.h"
#include "business_logic/external_models/events/immutable_json_object.h"
#include "business_logic/external_models/events/vault_events.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string_view>
#include <variant>

namespace kelvaro {

// An event of a kind this version does not know (or could not read): the raw object, kept
// with its keys in the order read. Its own toJson wraps it ({"content": ..., "T": ...});
// KelvaroEvent::toJsonSafe gives the object back unwrapped.
struct UnknownEvent {
    ImmutableJsonObject content;
    KELVARO_EVENT_KIND("unknownEvent", noGroup);
};

// The known kinds, in the order in which the tags are matched; the unknown event comes after
// them. One list for the variant and for the file that instantiates what the variant needs.
#define KELVARO_KNOWN_EVENT_KINDS(X)       \
    X(SecureCodeCreationEvent)             \
    X(SecureCodeDeletionEvent)             \
    X(SecureCodeNameEditionEvent)          \
    X(SecureCodeCodeEditionEvent)          \
    X(SecureCodeNoteEditionEvent)          \
    X(SecureCodeMoveEvent)                 \
    X(InternetAccountCreationEvent)        \
    X(InternetAccountDeletionEvent)        \
    X(InternetAccountNameEditionEvent)     \
    X(InternetAccountLoginEditionEvent)    \
    X(InternetAccountPasswordEditionEvent) \
    X(InternetAccountUrlsEditionEvent)     \
    X(InternetAccountNoteEditionEvent)     \
    X(InternetAccountTotpEditionEvent)     \
    X(InternetAccountMoveEvent)            \
    X(ConnectorAccountCreationEvent)       \
    X(ConnectorAccountDeletionEvent)       \
    X(ConnectorAccountNameEditionEvent)    \
    X(ConnectorAccountNoteEditionEvent)    \
    X(ConnectorAccountDataEditionEvent)    \
    X(ConnectorAccountMoveEvent)           \
    X(FolderCreationEvent)                 \
    X(FolderDeletionEvent)                 \
    X(FolderEditionEvent)                  \
    X(FolderMoveEvent)                     \
    X(IbanCreationEvent)                   \
    X(IbanDeletionEvent)                   \
    X(IbanTitleEditionEvent)               \
    X(IbanNumberEditionEvent)              \
    X(IbanBicEditionEvent)                 \
    X(IbanHolderNameEditionEvent)          \
    X(CreditCardCreationEvent)             \
    X(CreditCardDeletionEvent)             \
    X(CreditCardTitleEditionEvent)         \
    X(CreditCardNumberEditionEvent)        \
    X(CreditCardNameOnCardEditionEvent)    \
    X(CreditCardExpiryDateEditionEvent)    \
    X(CreditCardCvvEditionEvent)           \
    X(CreditCardPostalCodeEditionEvent)    \
    X(PasswordBackupKeyGenerationEvent)    \
    X(DeviceAdditionEvent)                 \
    X(MasterPasswordUpdate)                \
    X(DeviceRemovalEvent)                  \
    X(TrustedContactAdditionEvent)         \
    X(TrustedContactNameEditionEvent)      \
    X(TrustedContactConfirmationEvent)     \
    X(TrustedContactDropEvent)             \
    X(MyDataBackup)                        \
    X(MyDataBackupCancellation)            \
    X(ContactDataBackup)                   \
    X(ContactDataBackupCancellation)       \
    X(MyPasswordBackup)                    \
    X(MyPasswordBackupCancellation)        \
    X(ContactPasswordBackup)               \
    X(ContactPasswordBackupCancellation)   \
    X(SharedVaultCreationEvent)            \
    X(SharedVaultUniqueElementSet)         \
    X(SharedVaultNameEditionEvent)         \
    X(SharedVaultRecipientAdditionEvent)   \
    X(SharedVaultRecipientRemovalEvent)    \
    X(SharedVaultDropEvent)                \
    X(GiveSharedVaultOwnershipEvent)       \
    X(RemoveSharedVaultOwnershipEvent)     \
    X(SharedVaultMoveToFolder)

#define KELVARO_EVENT_KIND_ENTRY(E) E,
using KelvaroEventVariant = std::variant<KELVARO_KNOWN_EVENT_KINDS(KELVARO_EVENT_KIND_ENTRY) UnknownEvent>;
#undef KELVARO_EVENT_KIND_ENTRY

namespace event_detail {
// The reader of the event codec, which makes an event of the kind its tag names in place.
struct InPlaceReader;
}  // namespace event_detail

// Construction, copy, move, destruction and equality of a variant of 65 kinds each generate
// a table over every kind: they are declared here and instantiated once, in
// kelvaro_event.cpp, rather than in every file that holds an event.
//
// An event is a value that does not change: what holds one reads its kind through variant(),
// which is const, and a changed event is a new one assigned in its place.
class KelvaroEvent : private KelvaroEventVariant {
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
    // Never throws: a failure is a decode failure ("KelvaroEvent.fromJsonSafe", see
    // decode_failures.h) and gives an UnknownEvent holding the whole object.
    static KelvaroEvent fromJsonSafe(const boost::json::object& json);

    // Keys in field order, then "T".
    boost::json::object toJson() const;
    // What to store or send: an unknown event's content as it came, toJson() otherwise.
    static boost::json::object toJsonSafe(const KelvaroEvent& event);

    const Variant& variant() const { return *this; }
    using Variant::index;
    using Variant::valueless_by_exception;
    bool isUnknown() const { return std::holds_alternative<UnknownEvent>(variant()); }
    // The kind's own tag.
    std::string_view kindTag() const;
    // The tag this instance keeps (written under "T").
    const QString& tag() const;

    std::size_t hash() const;
    // For diagnostics: KelvaroEvent.<tag>(field: value, ...), passwords, codes, keys and card
    // numbers shown by name only.
    QString toString() const;

private:
    friend struct event_detail::InPlaceReader;
};

inline QString toString(const KelvaroEvent& event) {
    return event.toString();
}

std::ostream& operator<<(std::ostream& out, const KelvaroEvent& event);
template <KelvaroEventKind E>
std::ostream& operator<<(std::ostream& out, const E& event) {
    return out << KelvaroEvent(event);
}

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::KelvaroEvent> {
    std::size_t operator()(const kelvaro::KelvaroEvent& event) const noexcept { return event.hash(); }
};
