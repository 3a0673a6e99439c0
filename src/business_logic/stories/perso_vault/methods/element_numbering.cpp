#include "business_logic/stories/perso_vault/methods/element_numbering.h"

#include "business_logic/external_models/events/kelvaro_event.h"

#include <QHash>

#include <optional>
#include <type_traits>

namespace kelvaro {

namespace {

// Each id field of an event kind that names an element: its own, its folder, the shared vault
// it places. Given the field itself: a copy of a kind may be changed through it.
template <class E, class F>
void forEachIdFieldOf(E& e, F&& f) {
    using Kind = std::remove_const_t<E>;
    if constexpr (requires { requires std::is_same_v<decltype(Kind::elId), QString>; }) f(e.elId);
    if constexpr (requires { requires std::is_same_v<decltype(Kind::parentID), QString>; }) f(e.parentID);
    if constexpr (requires { requires std::is_same_v<decltype(Kind::sharedVaultId), QString>; }) f(e.sharedVaultId);
}

// Each id field of a held event, read only.
template <class F>
void forEachIdField(const KelvaroEvent& event, F&& f) {
    std::visit([&](const auto& e) { forEachIdFieldOf(e, f); }, event.variant());
}

// A held event does not change: change(copy) changes a copy of its kind and says whether it did;
// a changed copy takes the event's place.
template <class F>
bool changeInCopy(KelvaroEvent& event, F&& change) {
    std::optional<KelvaroEvent> changed;
    std::visit(
        [&](const auto& e) {
            auto copy = e;
            if (change(copy)) changed.emplace(std::move(copy));
        },
        event.variant());
    if (changed) event = std::move(*changed);
    return changed.has_value();
}

// A queued creation that can take another id: the vault's own elements (a shared vault's id
// also names its file, and stays).
const QString* renumberableIdOf(const KelvaroEvent& event) {
    return std::visit(
        [](const auto& e) -> const QString* {
            if constexpr (CreationEvent<std::decay_t<decltype(e)>>) return &e.elId;
            return nullptr;
        },
        event.variant());
}

bool namesId(const KelvaroEvent& event, const QString& id) {
    bool named = false;
    forEachIdField(event, [&](const QString& each) { named = named || each == id; });
    return named;
}

}  // namespace

void forEachNamedElementId(const KelvaroEvent& event, const std::function<void(const QString&)>& f) {
    forEachIdField(event, f);
}

const QString* createdIdOf(const KelvaroEvent& event) {
    return std::visit(
        [](const auto& e) -> const QString* {
            using E = std::decay_t<decltype(e)>;
            if constexpr (CreationEvent<E> || std::is_same_v<E, SharedVaultCreationEvent>) return &e.elId;
            return nullptr;
        },
        event.variant());
}

bool createsAnyOf(const std::vector<KelvaroEvent>& queue, const QSet<QString>& ids) {
    if (ids.isEmpty()) return false;
    for (const KelvaroEvent& event : queue)
        if (const QString* id = createdIdOf(event); id && ids.contains(*id)) return true;
    return false;
}

QString nextPersonalElementId(RawPersoVaultContent& content) {
    // The metadata is a value: a new copy replaces it.
    PersoVaultMetadata metadata = content.metadata;
    metadata.lastElementIndex += 1;
    content.metadata = metadata;
    return personalElementPrefix(metadata.currentDeviceIndex) + QString::number(metadata.lastElementIndex);
}

std::optional<std::int64_t> elementNumberOf(QStringView id, QStringView prefix) {
    if (!id.startsWith(prefix)) return std::nullopt;
    const QStringView digits = id.mid(prefix.size());
    // Digits only: "1_2_3" is no id of device 1's counter, nor "1_+2".
    if (digits.isEmpty() || digits.size() > 18) return std::nullopt;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return digits.toLongLong();
}

void raiseElementCounter(std::int64_t& counter, const KelvaroEvent& event, QStringView prefix) {
    forEachIdField(event, [&](const QString& id) {
        if (const auto n = elementNumberOf(id, prefix); n && *n > counter) counter = *n;
    });
}

QString personalElementPrefix(std::int64_t deviceIndex) {
    return QString::number(deviceIndex) + QLatin1Char('_');
}

void raiseElementCounter(RawPersoVaultContent& content) {
    const QString prefix = personalElementPrefix(content.metadata.currentDeviceIndex);
    std::int64_t counter = content.metadata.lastElementIndex;
    for (const auto& [index, event] : content.eventList) raiseElementCounter(counter, event, prefix);
    for (const auto& event : content.eventQueue) raiseElementCounter(counter, event, prefix);
    if (counter == content.metadata.lastElementIndex) return;
    // The metadata is a value: a new copy replaces it.
    PersoVaultMetadata metadata = content.metadata;
    metadata.lastElementIndex = counter;
    content.metadata = metadata;
}

std::size_t renumberTakenCreations(std::vector<KelvaroEvent>& queue, const IndexedEventList& log,
                                   const std::function<QString()>& newId) {
    // Most synchronisations queue no creation: the log is not read at all then.
    QHash<QString, bool> queuedIds;  // id -> the log holds that very creation
    for (const KelvaroEvent& event : queue)
        if (const QString* id = createdIdOf(event)) queuedIds.insert(*id, false);
    if (queuedIds.isEmpty()) return 0;
    QHash<QString, const KelvaroEvent*> takenBy;
    for (const auto& [index, event] : log) {
        const QString* id = createdIdOf(event);
        if (id == nullptr || !queuedIds.contains(*id)) continue;
        takenBy.insert(*id, &event);
        for (const KelvaroEvent& queued : queue)
            if (queued == event) queuedIds[*id] = true;
    }
    if (takenBy.isEmpty()) return 0;
    return renumberQueuedCreations(
        queue, [&](const QString& id) { return takenBy.contains(id) && !queuedIds.value(id); }, newId);
}

std::size_t renumberQueuedCreations(std::vector<KelvaroEvent>& queue, const std::function<bool(const QString&)>& moves,
                                    const std::function<QString()>& newId) {
    std::size_t renumbered = 0;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const QString* id = renumberableIdOf(queue[i]);
        if (id == nullptr || !moves(*id)) continue;
        const QString taken = *id;
        const QString fresh = newId();
        changeInCopy(queue[i], [&](auto& e) {
            if constexpr (CreationEvent<std::decay_t<decltype(e)>>) e.elId = fresh;
            return true;
        });
        for (std::size_t j = i + 1; j < queue.size(); ++j) {
            if (!namesId(queue[j], taken)) continue;
            changeInCopy(queue[j], [&](auto& e) {
                forEachIdFieldOf(e, [&](QString& named) {
                    if (named == taken) named = fresh;
                });
                return true;
            });
        }
        ++renumbered;
    }
    return renumbered;
}

namespace {

template <class E, class... Kinds>
constexpr bool isOneOf = (std::is_same_v<E, Kinds> || ...);

// The kind of element that an event's elId names, for the events that change an element already
// there; none for the others (a creation names the element it makes).
template <class E>
constexpr std::optional<ElementFamily> familyNamedBy() {
    if constexpr (isOneOf<E, SecureCodeDeletionEvent, SecureCodeNameEditionEvent, SecureCodeCodeEditionEvent,
                          SecureCodeNoteEditionEvent, SecureCodeMoveEvent>)
        return ElementFamily::secureCode;
    else if constexpr (isOneOf<E, InternetAccountDeletionEvent, InternetAccountNameEditionEvent,
                               InternetAccountLoginEditionEvent, InternetAccountPasswordEditionEvent,
                               InternetAccountUrlsEditionEvent, InternetAccountNoteEditionEvent,
                               InternetAccountTotpEditionEvent, InternetAccountMoveEvent>)
        return ElementFamily::internetAccount;
    else if constexpr (isOneOf<E, ConnectorAccountDeletionEvent, ConnectorAccountNameEditionEvent,
                               ConnectorAccountNoteEditionEvent, ConnectorAccountDataEditionEvent,
                               ConnectorAccountMoveEvent>)
        return ElementFamily::connectorAccount;
    // A shared vault's placement names the folder it goes in.
    else if constexpr (isOneOf<E, FolderDeletionEvent, FolderEditionEvent, FolderMoveEvent, SharedVaultMoveToFolder>)
        return ElementFamily::folder;
    else if constexpr (std::is_same_v<E, SharedVaultDropEvent>)
        return ElementFamily::sharedVault;
    else if constexpr (isOneOf<E, IbanDeletionEvent, IbanTitleEditionEvent, IbanNumberEditionEvent, IbanBicEditionEvent,
                               IbanHolderNameEditionEvent>)
        return ElementFamily::iban;
    else if constexpr (isOneOf<E, CreditCardDeletionEvent, CreditCardTitleEditionEvent, CreditCardNumberEditionEvent,
                               CreditCardNameOnCardEditionEvent, CreditCardExpiryDateEditionEvent,
                               CreditCardCvvEditionEvent, CreditCardPostalCodeEditionEvent>)
        return ElementFamily::creditCard;
    else
        return std::nullopt;
}

}  // namespace

void followOvertakenElements(std::vector<KelvaroEvent>& queue, const std::vector<OvertakenElement>& overtaken) {
    if (overtaken.empty()) return;
    // The id the element took first: later overtakings of the same id concern elements this
    // device never knew under it.
    QHash<QString, QString> newIds[kElementFamilies];
    for (const OvertakenElement& element : overtaken) {
        QHash<QString, QString>& ids = newIds[std::size_t(element.family)];
        if (!ids.contains(element.id)) ids.insert(element.id, element.newId);
    }
    bool followed = false;
    const auto follow = [&](ElementFamily family, QString& id) {
        const QHash<QString, QString>& ids = newIds[std::size_t(family)];
        if (const auto found = ids.constFind(id); found != ids.constEnd() && *found != id) {
            id = *found;
            followed = true;
        }
    };
    for (KelvaroEvent& event : queue) {
        changeInCopy(event, [&](auto& e) {
            using E = std::decay_t<decltype(e)>;
            followed = false;
            if constexpr (constexpr auto family = familyNamedBy<E>(); family.has_value()) follow(*family, e.elId);
            if constexpr (requires { requires std::is_same_v<decltype(E::parentID), QString>; })
                follow(ElementFamily::folder, e.parentID);
            // A shared vault's placement names the shared vault it places.
            if constexpr (requires { requires std::is_same_v<decltype(E::sharedVaultId), QString>; })
                follow(ElementFamily::sharedVault, e.sharedVaultId);
            return followed;
        });
    }
}

}  // namespace kelvaro
