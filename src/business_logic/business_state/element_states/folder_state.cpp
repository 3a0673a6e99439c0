/*
 * Turns folder data into immutable shared objects, and defines the list row that adds counts and
 * the ids of the folders below. fromDTO and copyWith both end in make, so a change yields a new
 * object and holders of the old one see no difference. The display row has its own constructor,
 * and its equality and hash cover the same seven fields so that it can serve as a key.
 */
#include "business_logic/business_state/element_states/folder_state.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "business_logic/external_models/elements/folder_dto.h"

namespace kelvaro {

using element_records::TextForm;

// The false is the base's one-element shared vault flag. isSharedVault is a separate field and is
// not passed to the base.
FolderState::FolderState(QString id, QString name, QString parentID, bool isSharedVault)
    : CredentialElementState(std::move(id), std::move(name), std::move(parentID), false),
      isSharedVault(isSharedVault) {}

std::shared_ptr<const FolderState> FolderState::make(QString id, QString name, QString parentID, bool isSharedVault) {
    return std::make_shared<const FolderState>(std::move(id), std::move(name), std::move(parentID), isSharedVault);
}

std::shared_ptr<const FolderState> FolderState::fromDTO(const FolderDTO& dto) {
    return make(dto.id, dto.name, dto.parentID, dto.isSharedVault);
}

// A value that is present wins even when it is an empty string, so an empty name in changes clears
// the name. An absent one keeps it.
std::shared_ptr<const FolderState> FolderState::copyWith(const Changes& changes) const {
    return make(changes.id.value_or(id), changes.name.value_or(name), changes.parentID.value_or(parentID),
                isSharedVault);
}

QString FolderState::toString() const {
    return TextForm("FolderState")
        .field("id", id)
        .field("name", name)
        .field("parentID", parentID)
        .field("isSharedVault", isSharedVault)
        .done();
}

FolderForDisplay::FolderForDisplay(QString id, QString name, QString parentID, bool isSharedVault, int elementCount,
                                   int listItemCount, FolderIdRange childrenFolderIds)
    : FolderState(std::move(id), std::move(name), std::move(parentID), isSharedVault),
      elementCount(elementCount),
      listItemCount(listItemCount),
      childrenFolderIds(std::move(childrenFolderIds)) {}

// The test is on elementCount, so a folder holding just empty sub-folders keeps its bare name
// although its listItemCount is above 0.
QString FolderForDisplay::nameWithChildrenCount() const {
    if (elementCount == 0) return name;
    return name + QStringLiteral(" \u2022 ") + QString::number(elementCount);
}

bool FolderForDisplay::operator==(const FolderForDisplay& other) const {
    return name == other.name && parentID == other.parentID && id == other.id && isSharedVault == other.isSharedVault &&
           elementCount == other.elementCount && listItemCount == other.listItemCount &&
           childrenFolderIds == other.childrenFolderIds;
}

// Must not take in a field that operator== leaves out, or equal rows could get different hashes.
std::size_t FolderForDisplay::hash() const {
    return element_records::hashFields("FolderForDisplay", name, parentID, id, isSharedVault,
                                       std::int64_t{elementCount}, std::int64_t{listItemCount}, childrenFolderIds);
}

QString FolderForDisplay::toString() const {
    return TextForm("FolderForDisplay")
        .field("id", id)
        .field("name", name)
        .field("parentID", parentID)
        .field("isSharedVault", isSharedVault)
        .field("elementCount", std::int64_t{elementCount})
        .field("listItemCount", std::int64_t{listItemCount})
        .field("childrenFolderIds", childrenFolderIds.toList())
        .done();
}

}  // namespace kelvaro
