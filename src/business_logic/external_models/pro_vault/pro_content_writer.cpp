#include "business_logic/external_models/pro_vault/pro_content_writer.h"

#include "business_logic/external_models/totp/totp_descriptor_converter.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

namespace kelvaro::pro_content {

namespace {

void optionalString(json::TextWriter& w, const std::optional<QString>& text) {
    if (text)
        w.string(*text);
    else
        w.null();
}

}  // namespace

void writeElement(json::TextWriter& w, const DevicePasswordBackupPublicKey& key) {
    w.beginObject();
    w.key("deviceId");
    w.string(key.deviceId);
    w.key("publicKey");
    w.string(key.publicKey);
    w.endObject();
}

void writeElement(json::TextWriter& w, const CreditCardDTO& card) {
    w.beginObject();
    w.key("id");
    w.string(card.id);
    w.key("cardTitle");
    w.string(card.cardTitle);
    w.key("cardNumber");
    w.string(card.cardNumber);
    w.key("nameOnCard");
    w.string(card.nameOnCard);
    w.key("expiryDate");
    w.string(card.expiryDate.toIsoString());
    w.key("postalCode");
    w.string(card.postalCode);
    w.key("cvv");
    optionalString(w, card.cvv);
    w.endObject();
}

void writeElement(json::TextWriter& w, const IbanDTO& iban) {
    w.beginObject();
    w.key("id");
    w.string(iban.id);
    w.key("ibanTitle");
    w.string(iban.ibanTitle);
    w.key("ibanNumber");
    w.string(iban.ibanNumber);
    w.key("bic");
    w.string(iban.bic);
    w.key("holderName");
    w.string(iban.holderName);
    w.endObject();
}

void writeElement(json::TextWriter& w, const FolderDTO& folder) {
    w.beginObject();
    w.key("id");
    w.string(folder.id);
    w.key("name");
    w.string(folder.name);
    w.key("parentID");
    w.string(folder.parentID);
    w.key("isSharedVault");
    w.boolean(folder.isSharedVault);
    w.endObject();
}

void writeElement(json::TextWriter& w, const SecureCodeDTO& code) {
    w.beginObject();
    w.key("id");
    w.string(code.id);
    w.key("parentID");
    w.string(code.parentID);
    w.key("name");
    w.string(code.name);
    w.key("code");
    w.string(code.code);
    w.key("note");
    optionalString(w, code.note);
    w.endObject();
}

void writeElement(json::TextWriter& w, const InternetAccountDTO& account) {
    w.beginObject();
    w.key("id");
    w.string(account.id);
    w.key("parentID");
    w.string(account.parentID);
    w.key("name");
    w.string(account.name);
    w.key("urls");
    w.beginArray();
    for (const QString& url : account.urls) w.string(url);
    w.endArray();
    w.key("login");
    w.string(account.login);
    w.key("password");
    w.string(account.password);
    w.key("note");
    optionalString(w, account.note);
    w.key("totpV2");
    if (account.totpV2)
        w.value(boost::json::value(TotpDescriptorConverter::toJson(*account.totpV2)));
    else
        w.null();
    w.endObject();
}

void writeElement(json::TextWriter& w, const ConnectorAccountDTO& account) {
    w.beginObject();
    w.key("id");
    w.string(account.id);
    w.key("parentID");
    w.string(account.parentID);
    w.key("name");
    w.string(account.name);
    w.key("url");
    w.string(account.url);
    w.key("login");
    w.string(account.login);
    w.key("password");
    w.string(account.password);
    w.key("note");
    optionalString(w, account.note);
    // The partner's data as the record writes it, depth check included (connector accounts are few).
    const boost::json::object record = account.toJson();
    w.key("accountData");
    w.value(record.at("accountData"));
    w.endObject();
}

void writeElement(json::TextWriter& w, const PasswordHistoryEntry& entry) {
    w.beginObject();
    w.key("elementID");
    w.string(entry.elementID);
    w.key("password");
    w.string(entry.password);
    w.key("date");
    w.string(entry.date.toIsoString());
    w.endObject();
}

void writeMergedDocument(json::TextWriter& w, const boost::json::object& source,
                         std::initializer_list<ContentField> fields) {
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

std::size_t estimatedTextSize(std::size_t elementCount) {
    return 4096 + 320 * elementCount;
}

}  // namespace kelvaro::pro_content
