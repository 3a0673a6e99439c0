/*
 * Reads a shared vault's document into lists, writes it back, and derives the upload summary and
 * the statistics from those lists. fromJson reads the lists, fills gaps in the password history,
 * then repairs repeated ids, in that order. The counter lastElementID is shared by the repair and
 * nextElementID, and is written with the document so that numbering goes on after the next
 * reading. toJson merges the current lists over the source document kept at reading.
 */
#include "business_logic/external_models/pro_vault/raw_pro_shared_vault_content.h"

#include "business_logic/external_models/pro_vault/pro_content_lists.h"
#include "business_logic/external_models/pro_vault/raw_pro_vault_content.h"
#include "foundation/json_io.h"

#include <algorithm>

namespace kelvaro {

using pro_content::readList;
using pro_content::writeList;

namespace {

// The date given to the history entries that documents written before the history existed
// lack.
DateTime backFillDate() {
    return DateTime::local(2023, 7, 12);
}

// An entry counts as present when both element id and password match; its date is not looked at.
// An account whose password changed without a record therefore gets an entry even if older ones
// exist for its id.
void backFillPasswordHistory(const std::vector<InternetAccountDTO>& accounts,
                             std::vector<PasswordHistoryEntry>& history) {
    // Each entry goes in front of those before it: the entry of a later account comes first.
    std::vector<PasswordHistoryEntry> added;
    const auto recordedIn = [](const std::vector<PasswordHistoryEntry>& entries, const InternetAccountDTO& account) {
        return std::any_of(entries.begin(), entries.end(), [&account](const PasswordHistoryEntry& entry) {
            return entry.elementID == account.id && entry.password == account.password;
        });
    };
    for (const InternetAccountDTO& account : accounts) {
        // The new entries are searched too, because ids are not yet repaired here: two accounts
        // with the same id and password get one entry between them.
        if (recordedIn(history, account) || recordedIn(added, account)) continue;
        added.push_back(PasswordHistoryEntry{account.id, account.password, backFillDate()});
    }
    // Reverse iterators put the last account first: accounts A and B lacking entries before a
    // history H give B, A, H.
    history.insert(history.begin(), added.rbegin(), added.rend());
}

}  // namespace

// Takes the lists as given: no history is filled in, no id is repaired, and sourceJson stays
// empty.
RawProSharedVaultContent::RawProSharedVaultContent(std::int64_t lastElementID, std::vector<FolderDTO> folderList,
                                                   std::vector<InternetAccountDTO> internetAccountList,
                                                   std::vector<ConnectorAccountDTO> connectorAccountList,
                                                   std::vector<SecureCodeDTO> secureCodeList,
                                                   std::vector<PasswordHistoryEntry> passwordHistory,
                                                   std::optional<bool> isOneElementVault)
    : lastElementID(lastElementID),
      folderList(std::move(folderList)),
      internetAccountList(std::move(internetAccountList)),
      connectorAccountList(std::move(connectorAccountList)),
      secureCodeList(std::move(secureCodeList)),
      passwordHistory(std::move(passwordHistory)),
      isOneElementVault(isOneElementVault) {}

// The counter starts at 0, so the first nextElementID gives "1".
RawProSharedVaultContent RawProSharedVaultContent::empty(bool isOneElementVault) {
    RawProSharedVaultContent content;
    content.isOneElementVault = isOneElementVault;
    return content;
}

RawProSharedVaultContent RawProSharedVaultContent::fromJson(const boost::json::object& json) {
    RawProSharedVaultContent content;
    content.lastElementID = json::readTruncatedInt(json, "lastElementID");
    content.folderList = readList<FolderDTO>(json, "folderList");
    content.internetAccountList = readList<InternetAccountDTO>(json, "internetAccountList");
    content.connectorAccountList = readList<ConnectorAccountDTO>(json, "connectorAccountList");
    content.secureCodeList = readList<SecureCodeDTO>(json, "secureCodeList");
    content.passwordHistory = readList<PasswordHistoryEntry>(json, "passwordHistory");
    content.isOneElementVault = json::readOptBool(json, "isOneElementVault");
    // Keeps the document as read, before the lists below are changed, so that toJson can carry
    // over top-level keys this class does not know.
    content.sourceJson = json;

    // Before the repair: an account moved to a fresh id gets its entry at the next reading.
    backFillPasswordHistory(content.internetAccountList, content.passwordHistory);
    // The generator collects the ids of all four lists now and holds a reference to the counter,
    // so it must not outlive content. With the counter at 7 and an id "8" present, the first fresh
    // id is "9" and the counter stays at 9.
    const auto newId = pro_content::freshIdGenerator(content.lastElementID, content.folderList,
                                                     content.internetAccountList, content.connectorAccountList,
                                                     content.secureCodeList);
    // Both repairs draw from the one generator, so the counter moves on between them and no fresh
    // id is given twice. Each repair compares ids within its own list.
    content.secureCodeList = pro_content::repairSecureCodeIds(content.secureCodeList, newId);
    content.internetAccountList = pro_content::repairInternetAccountIds(content.internetAccountList, newId);
    return content;
}

boost::json::object RawProSharedVaultContent::toJson() const {
    boost::json::object fresh;
    fresh["lastElementID"] = lastElementID;
    fresh["folderList"] = writeList(folderList);
    fresh["internetAccountList"] = writeList(internetAccountList);
    fresh["connectorAccountList"] = writeList(connectorAccountList);
    fresh["secureCodeList"] = writeList(secureCodeList);
    fresh["passwordHistory"] = writeList(passwordHistory);
    // An unset flag becomes null rather than a left-out key, so the merge receives all seven known
    // keys.
    if (isOneElementVault)
        fresh["isOneElementVault"] = *isOneElementVault;
    else
        fresh["isOneElementVault"] = nullptr;
    return rawProVaultContentMergeMaps(sourceJson.get(), fresh);
}

// The number is used up even if the caller drops the id, and deleting an element does not give it
// back.
QString RawProSharedVaultContent::nextElementID() {
    return pro_content::advanceElementCounter(lastElementID);
}

// Passwords, notes and the codes themselves are left out. Names go out as they are, as do the
// logins of internet accounts; a connector account's login is withheld as nullopt and its single
// url becomes a list of one.
SharedVaultContentDetails RawProSharedVaultContent::getContentDetailsForServerView(
    const std::function<QString(const QString&)>& withoutSensitiveData) const {
    SharedVaultContentDetails details;
    details.accounts.reserve(connectorAccountList.size() + internetAccountList.size());
    for (const ConnectorAccountDTO& account : connectorAccountList)
        details.accounts.push_back(
            SharedAccountPublicDetails{account.id, {withoutSensitiveData(account.url)}, account.name, std::nullopt});
    for (const InternetAccountDTO& account : internetAccountList) {
        QStringList urls;
        urls.reserve(account.urls.size());
        for (const QString& url : account.urls) urls.append(withoutSensitiveData(url));
        details.accounts.push_back(SharedAccountPublicDetails{account.id, urls, account.name, account.login});
    }
    for (const SecureCodeDTO& code : secureCodeList)
        details.codes.push_back(SharedCodePublicDetails{code.id, code.name});
    return details;
}

// Internet accounts are passed whole, secure codes only as a number; connector accounts and
// folders do not enter the figures.
VaultStats RawProSharedVaultContent::getStats(const QHash<QString, int>& occurrences,
                                              const AccountStrengthFunction& strength) const {
    return computeVaultStats(internetAccountList, static_cast<std::int64_t>(secureCodeList.size()), occurrences,
                             strength);
}

}  // namespace kelvaro
