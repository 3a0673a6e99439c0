#pragma once
// The events of one credential element by its kind (internet account, secure code, connector
// account, folder): its copy under a new id, its move and its deletion. Moves across
// containers and the copies into a shared vault build their events here.

#include "business_logic/business_state/element_states/credential_element_state.h"
#include "business_logic/external_models/events/event_variant.h"

#include <QString>

#include <memory>
#include <optional>

namespace kelvaro {

// The creation event of an element with the element's current values, under the new id and
// parent; the dated kinds carry `date`. A folder's copy holds its name only.
KelvaroEvent copyCreationEvent(const CredentialElementState& element, const QString& newId, const QString& parentId,
                               const DateTime& date);
KelvaroEvent moveEvent(CredentialKind kind, const QString& id, const QString& parentId, const DateTime& date);
KelvaroEvent deletionEvent(CredentialKind kind, const QString& id);

// The same event with its element id (and parent id, when it has one) inside their shared
// vault.
KelvaroEvent withInnerIds(KelvaroEvent event);

// Sets the event's element id and, when given and the kind has one, its parent id.
void withIds(KelvaroEvent& event, const QString& id, const std::optional<QString>& parentId);

// Neither id names a shared vault's element, or both name elements of the same one.
bool inSameContainer(const QString& firstId, const QString& secondId);

}  // namespace kelvaro
