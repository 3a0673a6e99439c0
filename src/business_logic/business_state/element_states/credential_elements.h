#pragma once
// The four kinds of credential rows together: the exhaustive match over them and the row of
// a flattened tree.

#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/business_state/element_states/folder_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/secure_code_state.h"
#include "foundation/overloaded.h"

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace kelvaro {

// One handler per kind (a FolderForDisplay goes to the folder handler); a missing handler
// does not compile.
template <class... F>
decltype(auto) visitCredential(const CredentialElementState& element, F&&... handlers) {
    Overloaded<std::decay_t<F>...> set{std::forward<F>(handlers)...};
    static_assert(std::is_invocable_v<decltype(set)&, const FolderState&> &&
                      std::is_invocable_v<decltype(set)&, const InternetAccountState&> &&
                      std::is_invocable_v<decltype(set)&, const SecureCodeState&> &&
                      std::is_invocable_v<decltype(set)&, const ConnectorAccountState&>,
                  "visitCredential needs one handler per credential kind");
    switch (element.kind()) {
        case CredentialKind::folder:
            return set(static_cast<const FolderState&>(element));
        case CredentialKind::internetAccount:
            return set(static_cast<const InternetAccountState&>(element));
        case CredentialKind::secureCode:
            return set(static_cast<const SecureCodeState&>(element));
        case CredentialKind::connectorAccount:
            break;
    }
    return set(static_cast<const ConnectorAccountState&>(element));
}

// States compare by identity, folder rows by value.
bool sameCredentialElement(const std::shared_ptr<const CredentialElementState>& a,
                           const std::shared_ptr<const CredentialElementState>& b);
std::size_t credentialElementHash(const std::shared_ptr<const CredentialElementState>& element);

// One row of a flattened folder tree.
struct CredentialElementWithDepthAndFoldState {
    std::shared_ptr<const CredentialElementState> element;
    int depth = 0;  // 0 for the outermost rows
    // A folder's contents are hidden; a credential's tile shows collapsed.
    bool isFolded = false;
    // The row lies on the path that the list opens by force.
    bool isForcedUnfolded = false;

    bool operator==(const CredentialElementWithDepthAndFoldState& other) const;
    std::size_t hash() const;
    QString toString() const;
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::CredentialElementWithDepthAndFoldState> {
    std::size_t operator()(const kelvaro::CredentialElementWithDepthAndFoldState& r) const noexcept { return r.hash(); }
};
