/*
 * Turns a decrypted vault document into the typed lists of a RawProVaultContent, and back into a
 * JSON object. Reading fills the fields, sets the source object aside, then repairs reused ids
 * with fresh ones. Writing builds an object of the known keys and lays it over that source. In
 * between, the lists and the counter are the state that event folding changes.
 */
#include "business_logic/external_models/pro_vault/raw_pro_vault_content.h"

#include "business_logic/external_models/pro_vault/pro_content_lists.h"
#include "foundation/json_io.h"

namespace kelvaro {

using pro_content::readList;
using pro_content::writeList;

RawProVaultContent RawProVaultContent::fromJson(const boost::json::object& json) {
    RawProVaultContent content;
    content.sharingKeyPair = Base64KeyPair::fromJson(json::readObject(json, "sharingKeyPair"));
    content.lastElementIndex = json::readTruncatedInt(json, "lastElementIndex");
    content.devicePasswordBackupPublicKeyList =
        readList<DevicePasswordBackupPublicKey>(json, "devicePasswordBackupPublicKeyList");
    content.creditCardList = readList<CreditCardDTO>(json, "creditCardList");
    content.ibanList = readList<IbanDTO>(json, "ibanList");
    content.folderList = readList<FolderDTO>(json, "folderList");
    content.secureCodeList = readList<SecureCodeDTO>(json, "secureCodeList");
    content.internetAccountList = readList<InternetAccountDTO>(json, "internetAccountList");
    content.connectorAccountList = readList<ConnectorAccountDTO>(json, "connectorAccountList");
    content.passwordHistory = readList<PasswordHistoryEntry>(json, "passwordHistory");
    // No map at all is kept apart from an empty one: toJson writes null for the first and {} for
    // the second.
    if (const boost::json::value* map = json::find(json, "sharedVaultParentMap"))
        content.sharedVaultParentMap =
            SharedVaultParentMap::fromJson(json::asObject(*map, "sharedVaultParentMap"), "sharedVaultParentMap");
    // This copy is taken before the repair below and so holds the ids as read; toJson replaces
    // both repaired lists, so the new ids are the ones written.
    content.sourceJson = json;

    // The generator takes the counter and the six element lists, so it can only be built once they
    // have been read.
    const auto newId = pro_content::freshIdGenerator(content.lastElementIndex, content.creditCardList, content.ibanList,
                                                     content.folderList, content.secureCodeList,
                                                     content.internetAccountList, content.connectorAccountList);
    // One generator serves both repairs, so swapping these two lines could give the same document
    // different ids.
    content.secureCodeList = pro_content::repairSecureCodeIds(content.secureCodeList, newId);
    content.internetAccountList = pro_content::repairInternetAccountIds(content.internetAccountList, newId);
    return content;
}

boost::json::object RawProVaultContent::toJson() const {
    boost::json::object fresh;
    fresh["sharingKeyPair"] = sharingKeyPair.toJson();
    fresh["lastElementIndex"] = lastElementIndex;
    fresh["devicePasswordBackupPublicKeyList"] = writeList(devicePasswordBackupPublicKeyList);
    fresh["creditCardList"] = writeList(creditCardList);
    fresh["ibanList"] = writeList(ibanList);
    fresh["folderList"] = writeList(folderList);
    fresh["secureCodeList"] = writeList(secureCodeList);
    fresh["internetAccountList"] = writeList(internetAccountList);
    fresh["connectorAccountList"] = writeList(connectorAccountList);
    fresh["passwordHistory"] = writeList(passwordHistory);
    if (sharedVaultParentMap)
        fresh["sharedVaultParentMap"] = sharedVaultParentMap->toJson();
    else
        fresh["sharedVaultParentMap"] = nullptr;
    return rawProVaultContentMergeMaps(sourceJson.get(), fresh);
}

RawProVaultContent RawProVaultContent::empty(const QString& deviceId, const QString& publicKey,
                                             Base64KeyPair sharingKeyPair) {
    RawProVaultContent content;
    content.sharingKeyPair = std::move(sharingKeyPair);
    content.devicePasswordBackupPublicKeyList.push_back(DevicePasswordBackupPublicKey{deviceId, publicKey});
    // An empty map rather than none, so that a new vault is written with {} here.
    content.sharedVaultParentMap = SharedVaultParentMap();
    return content;
}

// This is the counter that foldQueueWithNewIds draws from. At 7, the call returns "8" and leaves
// the counter at 8.
QString RawProVaultContent::nextElementID() {
    return pro_content::advanceElementCounter(lastElementIndex);
}

boost::json::object rawProVaultContentMergeMaps(const boost::json::object& base, const boost::json::object& fresh) {
    // Works on a copy, since toJson passes the kept source, which later writes need unchanged.
    // Base {"a": 1, "b": 2} with fresh {"b": 3, "c": 4} gives {"a": 1, "b": 3, "c": 4}.
    boost::json::object merged(base);
    // A present key is replaced where it stands; a missing one is appended.
    for (const auto& [key, value] : fresh) merged[key] = value;
    return merged;
}

}  // namespace kelvaro
