#pragma once
// Element ids are given once. A device numbers the elements it creates in a vault with a
// counter of its own; the counter moves past every id of this device that the vault's log
// names before a new id is made, so that a vault file restored from a backup, or one that a
// failed save left behind, never gives an id again. A creation queued before the device saw
// another element take its id (made offline, or from such a file) takes a new id before it is
// sent, and so do the queued events after it that name it: every device then folds both
// elements, each under its own id.

#include "business_logic/business_state/vault_state/perso_vault_state.h"
#include "business_logic/external_models/events/event_variant.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"

#include <QSet>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kelvaro {

// The number n of an id "<prefix>n" ("3_" for device 3 of a personal vault, "2_3_" for
// recipient 2 on device 3 of a shared vault); none for any other id.
std::optional<std::int64_t> elementNumberOf(QStringView id, QStringView prefix);

// Raises counter to the highest number of the prefix's ids that the event names (its own id,
// the folder it goes in, the shared vault it places).
void raiseElementCounter(std::int64_t& counter, const KelvaroEvent& event, QStringView prefix);

// Moves the vault's counter past every id of this device in its list and its queue.
void raiseElementCounter(RawPersoVaultContent& content);

// This device's prefix of element ids in a personal vault.
QString personalElementPrefix(std::int64_t deviceIndex);

// This device's next element id of a personal vault: the counter moves on by one.
QString nextPersonalElementId(RawPersoVaultContent& content);

// The id an event gives an element of the vault (its creation, a shared vault's included);
// none for the other kinds.
const QString* createdIdOf(const KelvaroEvent& event);

// Each id the event names: its element's, its folder's, the shared vault's it places.
void forEachNamedElementId(const KelvaroEvent& event, const std::function<void(const QString&)>& f);

// Whether the queue holds the creation of one of these ids.
bool createsAnyOf(const std::vector<KelvaroEvent>& queue, const QSet<QString>& ids);

// Gives a new id from newId to every queued creation whose id another element of the log
// holds: a creation of the log with that id that differs from the queued one (an equal one is
// the queued creation itself, sent before). The queued events after it that name the old id
// name the new one. Reads the whole log when the queue holds a creation. Gives how many
// creations took a new id.
std::size_t renumberTakenCreations(std::vector<KelvaroEvent>& queue, const IndexedEventList& log,
                                   const std::function<QString()>& newId);

// Gives a new id from newId to every queued creation whose id `moves` picks; the queued events
// after it that name the old id name the new one. Gives how many creations took a new id.
std::size_t renumberQueuedCreations(std::vector<KelvaroEvent>& queue, const std::function<bool(const QString&)>& moves,
                                    const std::function<QString()>& newId);

// The queued events that name an element the log has just overtaken (another device's creation
// of its id came in) name it by the new id it took: they were made before this device knew of the
// other element, so they concern the one it knew.
void followOvertakenElements(std::vector<KelvaroEvent>& queue, const std::vector<OvertakenElement>& overtaken);

}  // namespace kelvaro
