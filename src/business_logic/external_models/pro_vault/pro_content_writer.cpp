/*
 * Streams the elements of a professional content to JSON text through one shared writer. Each
 * writeElement lists its keys and values in pairs, object walks the pairs, and the put overload
 * chosen by the value's type writes the value. writeMergedDocument then weaves the current fields
 * into the document that was read, calling each field's write function when its key is due. The
 * order of the calls is the order of the text, so keys must stay in the order of the records'
 * toJson.
 */
#include "business_logic/external_models/pro_vault/pro_content_writer.h"

#include "business_logic/external_models/totp/totp_descriptor_converter.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

namespace kelvaro::pro_content {

namespace {

// The put overloads must stand above members: a template finds later functions only through its
// arguments' namespaces, and this one is not among them.
void put(json::TextWriter& w, const QString& text) {
    w.string(text);
}

// An absent text is written as null, so the key stays in the object; an empty text stays a string.
void put(json::TextWriter& w, const std::optional<QString>& text) {
    if (text)
        w.string(*text);
    else
        w.null();
}

// A string literal given as a value would land here, because pointer to bool beats the conversion
// to QString.
void put(json::TextWriter& w, bool b) {
    w.boolean(b);
}

void put(json::TextWriter& w, const DateTime& date) {
    w.string(date.toIsoString());
}

void put(json::TextWriter& w, const QStringList& texts) {
    w.beginArray();
    for (const QString& text : texts) w.string(text);
    w.endArray();
}

void put(json::TextWriter& w, const std::optional<TotpUrlDescriptor>& totp) {
    if (totp)
        w.value(boost::json::value(TotpDescriptorConverter::toJson(*totp)));
    else
        w.null();
}

// The partner's data as the record writes it, depth check included (connector accounts are few).
void put(json::TextWriter& w, const std::vector<ImmutableJsonObject>& accountData) {
    // Only accountData is filled in and taken back out, so the record's other members keep their
    // defaults and never reach the text.
    ConnectorAccountDTO record;
    record.accountData = accountData;
    w.value(record.toJson().at("accountData"));
}

// Ends the recursion once no pairs are left.
void members(json::TextWriter&) {}

// Takes one key and value off the front and recurses on the rest, so an odd number of arguments
// does not compile.
template <class Value, class... Rest>
void members(json::TextWriter& w, std::string_view key, const Value& value, const Rest&... rest) {
    w.key(key);
    put(w, value);
    members(w, rest...);
}

// An object of the keys and values given in turn.
template <class... KeysAndValues>
void object(json::TextWriter& w, const KeysAndValues&... keysAndValues) {
    w.beginObject();
    members(w, keysAndValues...);
    w.endObject();
}

}  // namespace

void writeElement(json::TextWriter& w, const DevicePasswordBackupPublicKey& key) {
    object(w, "deviceId", key.deviceId, "publicKey", key.publicKey);
}

void writeElement(json::TextWriter& w, const CreditCardDTO& card) {
    object(w, "id", card.id, "cardTitle", card.cardTitle, "cardNumber", card.cardNumber, "nameOnCard", card.nameOnCard,
           "expiryDate", card.expiryDate, "postalCode", card.postalCode, "cvv", card.cvv);
}

void writeElement(json::TextWriter& w, const IbanDTO& iban) {
    object(w, "id", iban.id, "ibanTitle", iban.ibanTitle, "ibanNumber", iban.ibanNumber, "bic", iban.bic, "holderName",
           iban.holderName);
}

void writeElement(json::TextWriter& w, const FolderDTO& folder) {
    object(w, "id", folder.id, "name", folder.name, "parentID", folder.parentID, "isSharedVault", folder.isSharedVault);
}

void writeElement(json::TextWriter& w, const SecureCodeDTO& code) {
    object(w, "id", code.id, "parentID", code.parentID, "name", code.name, "code", code.code, "note", code.note);
}

void writeElement(json::TextWriter& w, const InternetAccountDTO& account) {
    object(w, "id", account.id, "parentID", account.parentID, "name", account.name, "urls", account.urls, "login",
           account.login, "password", account.password, "note", account.note, "totpV2", account.totpV2);
}

void writeElement(json::TextWriter& w, const ConnectorAccountDTO& account) {
    object(w, "id", account.id, "parentID", account.parentID, "name", account.name, "url", account.url, "login",
           account.login, "password", account.password, "note", account.note, "accountData", account.accountData);
}

void writeElement(json::TextWriter& w, const PasswordHistoryEntry& entry) {
    object(w, "elementID", entry.elementID, "password", entry.password, "date", entry.date);
}

void writeMergedDocument(json::TextWriter& w, const boost::json::object& source,
                         std::initializer_list<ContentField> fields) {
    // Marks the fields met in the source, by position, so the last loop adds just those left over.
    // Field keys must be distinct: find stops at the first match, and a second field with that key
    // would be written again at the end.
    std::vector<bool> written(fields.size(), false);
    const auto find = [&fields](std::string_view key) -> std::ptrdiff_t {
        std::ptrdiff_t index = 0;
        for (const ContentField& field : fields) {
            if (field.key == key) return index;
            ++index;
        }
        return -1;
    };
    w.beginObject();
    // With source keys a, x and fields a, b, the text holds a with its current value, x copied as
    // read, then b.
    for (const auto& member : source) {
        const std::string_view key(member.key().data(), member.key().size());
        w.key(key);
        const std::ptrdiff_t index = find(key);
        if (index < 0) {
            w.value(member.value());
        } else {
            (fields.begin() + index)->write(w);
            written[std::size_t(index)] = true;
        }
    }
    std::size_t index = 0;
    for (const ContentField& field : fields) {
        if (!written[index++]) {
            w.key(field.key);
            field.write(w);
        }
    }
    w.endObject();
}

// A fixed part plus 320 for each element: 1000 elements give 324096.
std::size_t estimatedTextSize(std::size_t elementCount) {
    return 4096 + 320 * elementCount;
}

}  // namespace kelvaro::pro_content
