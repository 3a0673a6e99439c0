/*
 * Writes the contents of a professional vault and of a shared vault as JSON text, without first
 * building the whole document as an object. Both functions size a text writer from the number of
 * records, then hand the source document and a list of named fields to one merge routine. Each
 * field pairs a key with the means to write its value from the current members, so the fields must
 * match what the content holds.
 */
#include "business_logic/external_models/pro_vault/pro_content_writer.h"
#include "business_logic/external_models/pro_vault/raw_pro_shared_vault_content.h"
#include "business_logic/external_models/pro_vault/raw_pro_vault_content.h"

#include <boost/json.hpp>

namespace kelvaro {

using pro_content::ContentField;
using pro_content::listField;

// The keys stand in the same order as in toJson, because those the source lacks are appended in
// that order. A key added, renamed or moved in one of the two must be changed in the other, or
// their texts differ.
QByteArray RawProVaultContent::toJsonText() const {
    // A starting size only: the backup keys, the parent map and the source's other keys are not
    // counted.
    json::TextWriter writer(pro_content::estimatedTextSize(creditCardList.size() + ibanList.size() + folderList.size() +
                                                           secureCodeList.size() + internetAccountList.size() +
                                                           connectorAccountList.size() + passwordHistory.size()));
    // The source is the base of the merge, as it is in toJson.
    pro_content::writeMergedDocument(
        writer, sourceJson.get(),
        {
            {"sharingKeyPair", [this](json::TextWriter& w) { w.value(boost::json::value(sharingKeyPair.toJson())); }},
            {"lastElementIndex", [this](json::TextWriter& w) { w.integer(lastElementIndex); }},
            listField("devicePasswordBackupPublicKeyList", devicePasswordBackupPublicKeyList),
            listField("creditCardList", creditCardList),
            listField("ibanList", ibanList),
            listField("folderList", folderList),
            listField("secureCodeList", secureCodeList),
            listField("internetAccountList", internetAccountList),
            listField("connectorAccountList", connectorAccountList),
            listField("passwordHistory", passwordHistory),
            {"sharedVaultParentMap",
             [this](json::TextWriter& w) {
                 // The key is written even without a map, since toJson also writes null here;
                 // leaving it out would make the two outputs differ.
                 if (sharedVaultParentMap)
                     w.value(boost::json::value(sharedVaultParentMap->toJson()));
                 else
                     w.null();
             }},
        });
    return writer.finish();
}

// A shared vault has its own counter, lastElementID, and no cards, IBANs or sharing keys; its
// applyEvent refuses the events that would create cards or IBANs.
QByteArray RawProSharedVaultContent::toJsonText() const {
    json::TextWriter writer(pro_content::estimatedTextSize(folderList.size() + internetAccountList.size() +
                                                           connectorAccountList.size() + secureCodeList.size() +
                                                           passwordHistory.size()));
    pro_content::writeMergedDocument(writer, sourceJson.get(),
                                     {
                                         {"lastElementID", [this](json::TextWriter& w) { w.integer(lastElementID); }},
                                         listField("folderList", folderList),
                                         listField("internetAccountList", internetAccountList),
                                         listField("connectorAccountList", connectorAccountList),
                                         listField("secureCodeList", secureCodeList),
                                         listField("passwordHistory", passwordHistory),
                                         {"isOneElementVault",
                                          [this](json::TextWriter& w) {
                                              // Tests whether the flag is set, not its value: a
                                              // flag set to false is written as false, and only an
                                              // unset one as null.
                                              if (isOneElementVault)
                                                  w.boolean(*isOneElementVault);
                                              else
                                                  w.null();
                                          }},
                                     });
    return writer.finish();
}

}  // namespace kelvaro
