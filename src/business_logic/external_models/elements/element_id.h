#pragma once
// Element ids. The root folder of every vault and shared vault is "0_0". Inside a vault's
// state, an element of a shared vault is named by the shared vault's key, "/" and its id
// inside the shared vault; ids inside the contents never hold "/".

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kelvaro {

inline constexpr const char* kRootFolderId = "0_0";

// The deepest a vault's folders nest: a folder inside 59 others. The tree the browser extension
// is given stops there, and an import keeps to it.
inline constexpr std::size_t kMaxFolderDepth = 60;

namespace ElementIDX {

// Whether the id names an element inside a shared vault.
bool isShared(const QString& id);
// The part before the first "/" (the whole id without one), less its first "sv": the
// professional shared vault's decimal id, or a personal shared vault's element id.
QString parentSharedVaultID(const QString& id);
// parentSharedVaultID read as a professional shared vault's id; none when it is not a
// decimal number (no such shared vault).
std::optional<std::int64_t> parentProSharedVaultID(const QString& id);
// The part after the last "/" (the whole id without one).
QString elementIDInSharedVault(const QString& id);

}  // namespace ElementIDX

// The id of an element of a professional shared vault inside the vault's state: "sv12/34".
QString stateID(std::int64_t sharedVaultId, const QString& elementId);

// The index of the device that made an id of a personal vault's own log, "<device index>_<n>";
// none for an id of another form.
std::optional<std::int64_t> creatorDeviceIndex(const QString& id);

}  // namespace kelvaro
