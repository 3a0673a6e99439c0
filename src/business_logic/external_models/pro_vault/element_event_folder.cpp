/*
 * Applies one element event at a time to the lists of a professional content: secure codes,
 * internet accounts, connector accounts and folders. The argument's type picks the overload, which
 * passes the event's ids through _resolve and then appends to, edits or prunes the matching list
 * in place. A creation whose id is already held changes nothing, which lets the same events be
 * folded again. Internet accounts also feed a second list, the password history, from their
 * creation, password edition and deletion. An edit only reaches elements already listed, so a
 * creation has to be folded before the edits of its element.
 */
#include "business_logic/external_models/pro_vault/element_event_folder.h"

namespace kelvaro::pro_content {

// Secure codes.

void ElementEventFolder::operator()(const SecureCodeCreationEvent& e) const {
    // The id is resolved once, then both compared and stored, so the check sees the same form of
    // id that earlier creations put in the list.
    const QString id = _resolve(e.elId);
    if (holdsId(_lists.secureCodes, id)) return;
    // The parent is resolved too: if _resolve turns A into B, a folder created as A is stored as
    // B, and a code created under A must point at B to stay in it. Whether the parent exists is
    // not checked.
    _lists.secureCodes.push_back(SecureCodeDTO{id, _resolve(e.parentID), e.name, e.code, e.note});
}

void ElementEventFolder::operator()(const SecureCodeDeletionEvent& e) const {
    removeEach(_lists.secureCodes, _resolve(e.elId));
}

void ElementEventFolder::operator()(const SecureCodeNameEditionEvent& e) const {
    editEach(_lists.secureCodes, _resolve(e.elId), [&e](SecureCodeDTO& code) { code.name = e.name; });
}

void ElementEventFolder::operator()(const SecureCodeCodeEditionEvent& e) const {
    editEach(_lists.secureCodes, _resolve(e.elId), [&e](SecureCodeDTO& code) { code.code = e.code; });
}

void ElementEventFolder::operator()(const SecureCodeNoteEditionEvent& e) const {
    editEach(_lists.secureCodes, _resolve(e.elId), [&e](SecureCodeDTO& code) { code.note = e.note; });
}

void ElementEventFolder::operator()(const SecureCodeMoveEvent& e) const {
    // Resolved before the edit, since the event may still carry the id the parent had before it
    // was renumbered.
    const QString parent = _resolve(e.parentID);
    editEach(_lists.secureCodes, _resolve(e.elId), [&parent](SecureCodeDTO& code) { code.parentID = parent; });
}

// Internet accounts, whose passwords also go to the history.

void ElementEventFolder::operator()(const InternetAccountCreationEvent& e) const {
    const QString id = _resolve(e.elId);
    // Returning here also skips the history below, so folding a creation again after a password
    // edit neither restores the first password nor adds a second entry for it.
    if (holdsId(_lists.internetAccounts, id)) return;
    _lists.internetAccounts.push_back(
        InternetAccountDTO{id, _resolve(e.parentID), e.name, e.urls, e.login, e.pwd, e.note, e.totp});
    // The first password opens the history under the resolved id, the one by which the deletion
    // later finds it.
    _lists.passwordHistory.push_back(PasswordHistoryEntry{id, e.pwd, e.date});
}

void ElementEventFolder::operator()(const InternetAccountDeletionEvent& e) const {
    const QString id = _resolve(e.elId);
    removeEach(_lists.internetAccounts, id);
    // Runs whether or not the account was found, so entries recorded for an id without an account
    // go as well.
    std::erase_if(_lists.passwordHistory, [&id](const PasswordHistoryEntry& entry) { return entry.elementID == id; });
}

void ElementEventFolder::operator()(const InternetAccountNameEditionEvent& e) const {
    editEach(_lists.internetAccounts, _resolve(e.elId), [&e](InternetAccountDTO& account) { account.name = e.name; });
}

void ElementEventFolder::operator()(const InternetAccountLoginEditionEvent& e) const {
    editEach(_lists.internetAccounts, _resolve(e.elId), [&e](InternetAccountDTO& account) { account.login = e.login; });
}

void ElementEventFolder::operator()(const InternetAccountPasswordEditionEvent& e) const {
    const QString id = _resolve(e.elId);
    editEach(_lists.internetAccounts, id, [&e](InternetAccountDTO& account) { account.password = e.pwd; });
    // Recorded even without a target: the history outlives an account deleted meanwhile
    // until the deletion itself is folded. A queue is folded again after every failed upload,
    // so an entry already present is not added twice.
    PasswordHistoryEntry entry{id, e.pwd, e.date};
    auto& history = _lists.passwordHistory;
    // The search is for the whole entry, made of id, password and date: folding one edit twice
    // leaves one entry.
    if (std::find(history.begin(), history.end(), entry) == history.end()) history.push_back(std::move(entry));
}

void ElementEventFolder::operator()(const InternetAccountUrlsEditionEvent& e) const {
    editEach(_lists.internetAccounts, _resolve(e.elId), [&e](InternetAccountDTO& account) { account.urls = e.urls; });
}

void ElementEventFolder::operator()(const InternetAccountNoteEditionEvent& e) const {
    editEach(_lists.internetAccounts, _resolve(e.elId), [&e](InternetAccountDTO& account) { account.note = e.note; });
}

void ElementEventFolder::operator()(const InternetAccountTotpEditionEvent& e) const {
    editEach(_lists.internetAccounts, _resolve(e.elId), [&e](InternetAccountDTO& account) { account.totpV2 = e.totp; });
}

void ElementEventFolder::operator()(const InternetAccountMoveEvent& e) const {
    const QString parent = _resolve(e.parentID);
    editEach(_lists.internetAccounts, _resolve(e.elId),
             [&parent](InternetAccountDTO& account) { account.parentID = parent; });
}

// Connector accounts: no history, and the creation date is not kept.

void ElementEventFolder::operator()(const ConnectorAccountCreationEvent& e) const {
    const QString id = _resolve(e.elId);
    // An account already held is kept whole: a repeated creation does not bring back the name,
    // note or data it started with.
    if (holdsId(_lists.connectorAccounts, id)) return;
    _lists.connectorAccounts.push_back(
        ConnectorAccountDTO{id, _resolve(e.parentID), e.name, e.url, e.login, e.pwd, e.note, e.accountData});
}

void ElementEventFolder::operator()(const ConnectorAccountDeletionEvent& e) const {
    removeEach(_lists.connectorAccounts, _resolve(e.elId));
}

void ElementEventFolder::operator()(const ConnectorAccountNameEditionEvent& e) const {
    editEach(_lists.connectorAccounts, _resolve(e.elId), [&e](ConnectorAccountDTO& account) { account.name = e.name; });
}

void ElementEventFolder::operator()(const ConnectorAccountNoteEditionEvent& e) const {
    editEach(_lists.connectorAccounts, _resolve(e.elId), [&e](ConnectorAccountDTO& account) { account.note = e.note; });
}

void ElementEventFolder::operator()(const ConnectorAccountDataEditionEvent& e) const {
    editEach(_lists.connectorAccounts, _resolve(e.elId),
             [&e](ConnectorAccountDTO& account) { account.accountData = e.accountData; });
}

void ElementEventFolder::operator()(const ConnectorAccountMoveEvent& e) const {
    const QString parent = _resolve(e.parentID);
    editEach(_lists.connectorAccounts, _resolve(e.elId),
             [&parent](ConnectorAccountDTO& account) { account.parentID = parent; });
}

// Folders. Deleting one removes it alone: its children keep its id as their parent.

void ElementEventFolder::operator()(const FolderCreationEvent& e) const {
    const QString id = _resolve(e.elId);
    if (holdsId(_lists.folders, id)) return;
    // The name comes before the parent here, whereas the other element records take the parent
    // second; the initialisers go by position, so the order matters.
    _lists.folders.push_back(FolderDTO{id, e.name, _resolve(e.parentID), false});
}

void ElementEventFolder::operator()(const FolderDeletionEvent& e) const {
    removeEach(_lists.folders, _resolve(e.elId));
}

void ElementEventFolder::operator()(const FolderEditionEvent& e) const {
    editEach(_lists.folders, _resolve(e.elId), [&e](FolderDTO& folder) { folder.name = e.name; });
}

void ElementEventFolder::operator()(const FolderMoveEvent& e) const {
    const QString parent = _resolve(e.parentID);
    editEach(_lists.folders, _resolve(e.elId), [&parent](FolderDTO& folder) { folder.parentID = parent; });
}

}  // namespace kelvaro::pro_content
