#pragma once
// The professional contents written straight to JSON text, byte for byte as serialising their
// toJson() trees writes them, without building the tree of a vault of thousands of elements.

#include "business_logic/external_models/elements/connector_account_dto.h"
#include "business_logic/external_models/elements/credit_card_dto.h"
#include "business_logic/external_models/elements/device_password_backup_public_key.h"
#include "business_logic/external_models/elements/folder_dto.h"
#include "business_logic/external_models/elements/iban_dto.h"
#include "business_logic/external_models/elements/internet_account_dto.h"
#include "business_logic/external_models/elements/password_history_entry.h"
#include "business_logic/external_models/elements/secure_code_dto.h"
#include "foundation/json_text_writer.h"

#include <boost/json/fwd.hpp>

#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace kelvaro::pro_content {

void writeElement(json::TextWriter& w, const DevicePasswordBackupPublicKey& key);
void writeElement(json::TextWriter& w, const CreditCardDTO& card);
void writeElement(json::TextWriter& w, const IbanDTO& iban);
void writeElement(json::TextWriter& w, const FolderDTO& folder);
void writeElement(json::TextWriter& w, const SecureCodeDTO& code);
void writeElement(json::TextWriter& w, const InternetAccountDTO& account);
void writeElement(json::TextWriter& w, const ConnectorAccountDTO& account);
void writeElement(json::TextWriter& w, const PasswordHistoryEntry& entry);

template <class T>
void writeElementList(json::TextWriter& w, const std::vector<T>& list) {
    w.beginArray();
    for (const T& element : list) writeElement(w, element);
    w.endArray();
}

// A known key of a content and how to write its current value.
struct ContentField {
    std::string_view key;
    std::function<void(json::TextWriter&)> write;
};

// The field of a list, written from the list itself (which must outlive the field).
template <class T>
ContentField listField(std::string_view key, const std::vector<T>& list) {
    return {key, [&list](json::TextWriter& w) { writeElementList(w, list); }};
}

// The text of rawProVaultContentMergeMaps(source, fresh): every key of the document read in
// its order, a known key with its current value; then the known keys it lacked, in order.
void writeMergedDocument(json::TextWriter& w, const boost::json::object& source,
                         std::initializer_list<ContentField> fields);

// A first guess of the text's size, so that the buffer is rarely grown.
std::size_t estimatedTextSize(std::size_t elementCount);

}  // namespace kelvaro::pro_content
