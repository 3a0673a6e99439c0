/*
 * Decodes the account data a partner exports: fromJson parses the text and fromMap reads the user
 * id and then each shared field, in order.
 */
#include "business_logic/external_models/connector/imported_account_data.h"

#include "foundation/json_io.h"
#include "foundation/record_support.h"

namespace kelvaro {

ImportedAccountData ImportedAccountData::fromJson(std::string_view text) {
    return fromMap(json::asObject(json::parse(text)));
}

ImportedAccountData ImportedAccountData::fromMap(const boost::json::object& o) {
    ImportedAccountData d;
    d.userId = json::readString(o, "userId");
    // The pointer is null when there is no list, and userData then stays empty. An entry with an
    // unknown field type throws and fails the whole answer.
    if (const json::array* data = json::readOptArray(o, "userData"))
        for (const auto& e : *data) d.userData.push_back(SharedFieldStructure::fromMap(json::asObject(e, "userData")));
    return d;
}

QString ImportedAccountData::toString() const {
    QStringList shown;
    // Each entry's own text hides its value, so only types and keys are listed.
    for (const auto& f : userData) shown << f.toString();
    return records::TextForm(QStringLiteral("ImportedAccountData"))
        .field("userId", userId)
        .raw("userData", QStringLiteral("[") + shown.join(QStringLiteral(", ")) + QStringLiteral("]"))
        .done();
}

}  // namespace kelvaro
