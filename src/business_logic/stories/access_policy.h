#pragma once
// The least access level each operation on a shared vault asks of the user. The engine checks it
// before any server call and the stories before they start, so a refused operation never leaves
// a half-done change or a queued event behind.

#include "business_logic/external_models/elements/access_level.h"

#include <QString>

namespace kelvaro {

enum class SharedVaultOperation {
    showSecrets,           // show or copy a password, a code or a note
    addElement,            // create an element in the shared vault, or move one into it
    editElement,           // edit an element, rename a folder inside the shared vault
    moveWithin,            // move an element between folders of the same shared vault
    renameSharedVault,     // rename the shared vault itself
    deleteElement,         // delete an element of the shared vault
    moveOut,               // take an element out of the shared vault
    manageRecipients,      // invite, change access levels, exclude, give or remove ownership
    unshare,               // turn the shared vault back into a folder of the owner's vault
    deleteSharedVault,     // delete the shared vault for every recipient
    exportContent,         // export the shared vault's content
};

struct AccessPolicy {
    static AccessLevel minimumLevel(SharedVaultOperation operation);
    static bool allows(AccessLevel level, SharedVaultOperation operation);
    // The operation's name for refusal messages and logs.
    static QString operationName(SharedVaultOperation operation);
};

}  // namespace kelvaro
