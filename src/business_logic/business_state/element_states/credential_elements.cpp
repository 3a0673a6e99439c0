/*
 * Defines when two rows of the flattened tree count as the same, with hashes that agree. Folder
 * rows are compared by content, so a rebuilt but equal folder matches; other elements match only
 * as the same object. A row adds its depth and fold flags to that.
 */
#include "business_logic/business_state/element_states/credential_elements.h"

#include "business_logic/external_models/elements/element_record_support.h"

namespace kelvaro {

namespace {
// Null for a null element and for any other kind, which then falls back to identity.
const FolderForDisplay* asFolderRow(const std::shared_ptr<const CredentialElementState>& element) {
    return dynamic_cast<const FolderForDisplay*>(element.get());
}
}  // namespace

bool sameCredentialElement(const std::shared_ptr<const CredentialElementState>& a,
                           const std::shared_ptr<const CredentialElementState>& b) {
    // Also makes two null elements equal.
    if (a == b) return true;
    const FolderForDisplay* rowA = asFolderRow(a);
    const FolderForDisplay* rowB = asFolderRow(b);
    return rowA && rowB && *rowA == *rowB;
}

std::size_t credentialElementHash(const std::shared_ptr<const CredentialElementState>& element) {
    // Must follow the equality above: equal folder rows at different addresses need equal hashes.
    if (const FolderForDisplay* row = asFolderRow(element)) return row->hash();
    return std::hash<const CredentialElementState*>{}(element.get());
}

bool CredentialElementWithDepthAndFoldState::operator==(const CredentialElementWithDepthAndFoldState& other) const {
    return sameCredentialElement(element, other.element) && depth == other.depth && isFolded == other.isFolded &&
           isForcedUnfolded == other.isForcedUnfolded;
}

// Mixes the same four values that operator== compares; a field added to one belongs in both.
std::size_t CredentialElementWithDepthAndFoldState::hash() const {
    using namespace element_records;
    std::size_t h = combine(credentialElementHash(element), hashOf(std::int64_t{depth}));
    h = combine(h, hashOf(isFolded));
    return combine(h, hashOf(isForcedUnfolded));
}

QString CredentialElementWithDepthAndFoldState::toString() const {
    return element_records::TextForm("CredentialElementWithDepthAndFoldState")
        .field("element", element ? element->toString() : QStringLiteral("null"))
        .field("depth", std::int64_t{depth})
        .field("isFolded", isFolded)
        .field("isForcedUnfolded", isForcedUnfolded)
        .done();
}

}  // namespace kelvaro
