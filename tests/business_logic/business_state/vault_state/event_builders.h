/*
 * Each builder fills one concrete event type and returns it converted to KelvaroEvent, so calls
 * can be pushed straight into a log in the order the fold should read them. Events are tied
 * together only by the ids and indexes the caller repeats, and no builder checks that an id exists
 * or is unique, so logs with dangling or duplicate ids can be written too. Where an event is
 * dated, account and connector creations use day 1, edits and moves default to day 2 and device
 * additions use day 3.
 */
#pragma once
// Short builders of the events that the fold tests write logs with.

#include "business_logic/external_models/events/event_variant.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvaro::testing::events {

using Log = std::vector<KelvaroEvent>;

// Inline gives one object for the whole program, so the default arguments of the inline builders
// below mean the same thing in each source file that includes this header.
inline const QString root = QStringLiteral("0_0");

// Pads days below 10 to two digits: at(2) parses "2024-01-02T10:00:00.000", at(12) parses
// "2024-01-12T10:00:00.000". Keep day within 1 to 31, since nothing here checks it.
inline DateTime at(int day) {
    return DateTime::parse("2024-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T10:00:00.000");
}

inline KelvaroEvent folder(QString id, QString name, QString parent = root) {
    FolderCreationEvent e;
    e.elId = id;
    e.name = name;
    e.parentID = parent;
    return e;
}
inline KelvaroEvent deleteFolder(QString id) {
    FolderDeletionEvent e;
    e.elId = id;
    return e;
}
inline KelvaroEvent renameFolder(QString id, QString name) {
    FolderEditionEvent e;
    e.elId = id;
    e.name = name;
    e.date = at(2);
    return e;
}
// The parent has no default here, unlike in the creations: pass root to move a folder back to the
// top.
inline KelvaroEvent moveFolder(QString id, QString parent) {
    FolderMoveEvent e;
    e.elId = id;
    e.parentID = parent;
    e.date = at(2);
    return e;
}
// Login and password derive from the id, not the name: account("a", "A") gets "login-a" and
// "pwd-a", so accounts that share a name can still be told apart.
inline KelvaroEvent account(QString id, QString name, QString parent = root, QStringList urls = {},
                            std::optional<QString> note = std::nullopt) {
    InternetAccountCreationEvent e;
    e.elId = id;
    e.name = name;
    e.urls = urls;
    e.login = "login-" + id;
    e.pwd = "pwd-" + id;
    e.note = note;
    e.parentID = parent;
    e.date = at(1);
    return e;
}
// Pass a day to put several renames of one account on different dates.
inline KelvaroEvent renameAccount(QString id, QString name, int day = 2) {
    InternetAccountNameEditionEvent e;
    e.elId = id;
    e.name = name;
    e.date = at(day);
    return e;
}
// std::nullopt builds an event without a note, which is distinct from a note holding an empty
// string.
inline KelvaroEvent accountNote(QString id, std::optional<QString> note) {
    InternetAccountNoteEditionEvent e;
    e.elId = id;
    e.note = note;
    e.date = at(2);
    return e;
}
inline KelvaroEvent moveAccount(QString id, QString parent) {
    InternetAccountMoveEvent e;
    e.elId = id;
    e.parentID = parent;
    e.date = at(2);
    return e;
}
inline KelvaroEvent deleteAccount(QString id) {
    InternetAccountDeletionEvent e;
    e.elId = id;
    return e;
}
inline KelvaroEvent code(QString id, QString name, QString parent = root) {
    SecureCodeCreationEvent e;
    e.elId = id;
    e.name = name;
    e.code = "1234";
    e.parentID = parent;
    return e;
}
inline KelvaroEvent deleteSecureCode(QString id) {
    SecureCodeDeletionEvent e;
    e.elId = id;
    return e;
}
// Url, login and password are the same for all connectors built here, so only id, name, parent and
// note can tell two of them apart.
inline KelvaroEvent connector(QString id, QString name, QString parent = root,
                              std::optional<QString> note = std::nullopt) {
    ConnectorAccountCreationEvent e;
    e.elId = id;
    e.name = name;
    e.url = "https://partner.example";
    e.login = "me";
    e.pwd = "secret";
    e.note = note;
    e.parentID = parent;
    e.date = at(1);
    return e;
}
inline KelvaroEvent connectorNote(QString id, std::optional<QString> note) {
    ConnectorAccountNoteEditionEvent e;
    e.elId = id;
    e.note = note;
    e.date = at(2);
    return e;
}
// The expiry is a fixed day, 1 January 2024, whatever the card.
inline KelvaroEvent card(QString id, QString title) {
    CreditCardCreationEvent e;
    e.elId = id;
    e.cardTitle = title;
    e.cardNumber = "4970 1000 0000 0000";
    e.nameOnCard = "A B";
    e.expiryDate = at(1);
    e.postalCode = "75001";
    e.cvv = QStringLiteral("123");
    return e;
}
inline KelvaroEvent retitleCard(QString id, QString title) {
    CreditCardTitleEditionEvent e;
    e.elId = id;
    e.cardTitle = title;
    e.date = at(2);
    return e;
}
inline KelvaroEvent deleteCard(QString id) {
    CreditCardDeletionEvent e;
    e.elId = id;
    return e;
}
inline KelvaroEvent iban(QString id, QString title) {
    IbanCreationEvent e;
    e.elId = id;
    e.ibanTitle = title;
    e.ibanNumber = "FR7630006000011234567890189";
    e.bic = "AGRIFRPP";
    e.holderName = "A B";
    return e;
}
inline KelvaroEvent addDevice(std::int64_t index, QString name) {
    DeviceAdditionEvent e;
    e.deviceIndex = index;
    e.name = name;
    e.appVersion = "1.2.3";
    e.date = at(3);
    return e;
}
// The number goes into index here, but into deviceIndex in addDevice.
inline KelvaroEvent removeDevice(std::int64_t index) {
    DeviceRemovalEvent e;
    e.index = index;
    return e;
}
inline KelvaroEvent addContact(QString id, QString name) {
    TrustedContactAdditionEvent e;
    e.contactRelationshipID = id;
    e.name = name;
    e.secretKey = "a2V5";
    return e;
}
// Pass the id given to addContact: both events carry it in contactRelationshipID rather than elId.
inline KelvaroEvent confirmContact(QString id, QString serverId) {
    TrustedContactConfirmationEvent e;
    e.contactRelationshipID = id;
    e.serverId = serverId;
    return e;
}
inline KelvaroEvent createSharedVault(QString id) {
    SharedVaultCreationEvent e;
    e.elId = id;
    e.serverId = "server-" + id;
    e.secretKey = "a2V5";
    return e;
}
inline KelvaroEvent dropSharedVault(QString id) {
    SharedVaultDropEvent e;
    e.elId = id;
    return e;
}
// Here elId holds the folder and sharedVaultId the vault. Both parameters are QString, so swapped
// arguments still compile.
inline KelvaroEvent placeSharedVault(QString sharedVaultId, QString folderId) {
    SharedVaultMoveToFolder e;
    e.sharedVaultId = sharedVaultId;
    e.elId = folderId;
    return e;
}
// Carries no vault id: the vault concerned is known only from the log the event is put in. The
// same holds for the recipient, unique element and ownership events below.
inline KelvaroEvent nameSharedVault(QString name) {
    SharedVaultNameEditionEvent e;
    e.name = name;
    return e;
}
// The server id follows from the index: addRecipient(3, "N") gets "srv3".
inline KelvaroEvent addRecipient(std::int64_t idx, QString name) {
    SharedVaultRecipientAdditionEvent e;
    e.idx = idx;
    e.serverId = "srv" + QString::number(idx);
    e.name = name;
    return e;
}
inline KelvaroEvent removeRecipient(std::int64_t idx) {
    SharedVaultRecipientRemovalEvent e;
    e.idx = idx;
    return e;
}
inline KelvaroEvent uniqueElement() {
    return SharedVaultUniqueElementSet{};
}
inline KelvaroEvent giveOwnership(std::int64_t idx) {
    GiveSharedVaultOwnershipEvent e;
    e.idx = idx;
    return e;
}

}  // namespace kelvaro::testing::events
