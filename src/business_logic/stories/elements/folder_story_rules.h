#pragma once
// The rules the folder, move and selection stories share: where an element lies, what the
// user may do there, and one move call written once for both orchestrators.

#include "business_logic/business_state/element_states/credential_element_state.h"
#include "business_logic/business_state/element_states/folder_state.h"
#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/stories/access_policy.h"
#include "business_logic/stories/elements/element_story_support.h"

#include <stdexcept>

namespace kelvaro::element_stories {

inline bool inSharedVault(const QString& id) {
    return ElementIDX::isShared(id);
}

// Both ids lie inside the same shared vault. An id outside shared vaults is its own "shared
// vault part", which could equal a shared vault's number: it never counts as inside one.
inline bool sameSharedVault(const QString& a, const QString& b) {
    return inSharedVault(a) && inSharedVault(b) &&
           ElementIDX::parentSharedVaultID(a) == ElementIDX::parentSharedVaultID(b);
}

inline bool isSharedTarget(const FolderForDisplay& target) {
    return target.isSharedVault || inSharedVault(target.id);
}

// The user's level on the element, read now (an element outside shared vaults is the user's own).
inline AccessLevel levelOn(const DeviceEnvironment& environment, CurrentVault current, const QString& id) {
    return readVault(environment, current, [&](const auto& vault) { return vault.accessLevel(id); });
}

inline bool mayAddTo(AccessLevel level) {
    return AccessPolicy::allows(level, SharedVaultOperation::addElement);
}
inline bool isOwner(AccessLevel level) {
    return level == AccessLevel::OwnerAccess;
}

// Moves a credential by its kind. A credential alone in its shared vault stays shared: the
// shared vault is placed in the target (each member's own placement).
inline QCoro::Task<void> moveCredential(const DeviceEnvironment& environment, CurrentVault current,
                                        std::shared_ptr<const CredentialElementState> element, QString targetId,
                                        bool withSync) {
    const QString id = element->id;
    if (element->isOneElementSharedVault) {
        auto place = onFolders(environment, current,
                               [&](auto& vault) { return vault.moveSharedVaultIntoFolder(id, targetId, withSync); });
        co_await std::move(place);
        co_return;
    }
    switch (element->kind()) {
        case CredentialKind::internetAccount: {
            auto move = onVault(environment, current,
                                [&](auto& vault) { return vault.moveInternetAccount(id, targetId, withSync); });
            co_await std::move(move);
            co_return;
        }
        case CredentialKind::secureCode: {
            auto move = onVault(environment, current,
                                [&](auto& vault) { return vault.moveSecureCode(id, targetId, withSync); });
            co_await std::move(move);
            co_return;
        }
        case CredentialKind::connectorAccount: {
            auto move = onVault(environment, current,
                                [&](auto& vault) { return vault.moveConnectorAccount(id, targetId, withSync); });
            co_await std::move(move);
            co_return;
        }
        case CredentialKind::folder:
            break;
    }
    throw std::invalid_argument("a folder is not moved as a credential");
}

}  // namespace kelvaro::element_stories
