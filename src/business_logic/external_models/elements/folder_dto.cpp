/*
 * Converts a folder record to and from JSON and gives its hash and text form. Reading and writing
 * use the same four keys, so a key changed in one must change in the other.
 */
#include "business_logic/external_models/elements/folder_dto.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "foundation/json_io.h"

namespace kelvaro {

using namespace element_records;

FolderDTO FolderDTO::fromJson(const boost::json::object& json) {
    FolderDTO r;
    r.id = json::readString(json, "id");
    r.name = json::readString(json, "name");
    r.parentID = json::readString(json, "parentID");
    // Contents without this key still load: false stands in for it, and toJson then writes the key
    // out.
    r.isSharedVault = json::readOptBool(json, "isSharedVault").value_or(false);
    return r;
}

boost::json::object FolderDTO::toJson() const {
    boost::json::object o;
    o["id"] = json::stringValue(id);
    o["name"] = json::stringValue(name);
    o["parentID"] = json::stringValue(parentID);
    o["isSharedVault"] = isSharedVault;
    return o;
}

std::size_t FolderDTO::hash() const {
    return hashFields("FolderDTO", id, name, parentID, isSharedVault);
}

QString FolderDTO::toString() const {
    return TextForm("FolderDTO")
        .field("id", id)
        .field("name", name)
        .field("parentID", parentID)
        .field("isSharedVault", isSharedVault)
        .done();
}

}  // namespace kelvaro
