/*
 * Converts a pro vault's settings to and from JSON, hashes and prints them, and makes changed
 * copies. The popup setting has three states, true, false and none, which stay distinct
 * throughout.
 */
#include "business_logic/external_models/vault_list/pro_vault_config.h"

#include "foundation/json_io.h"
#include "foundation/record_support.h"

namespace kelvaro {

// The bank name is always replaced, so pass the current one to keep it. For the popup setting, an
// outer none keeps the stored value, while an outer value holding none clears it: with true
// stored, the first leaves true and the second gives none.
ProVaultConfig ProVaultConfig::copyWith(const QString& newBankName,
                                        std::optional<std::optional<bool>> newPreventUpdatePopup) const {
    ProVaultConfig c = *this;
    c.bankName = newBankName;
    if (newPreventUpdatePopup) c.preventUpdatePopup = *newPreventUpdatePopup;
    return c;
}

ProVaultConfig ProVaultConfig::fromJson(const boost::json::object& o) {
    return ProVaultConfig{json::readString(o, "bankName"), json::readOptBool(o, "preventUpdatePopup")};
}

boost::json::object ProVaultConfig::toJson() const {
    json::object o;
    o["bankName"] = json::stringValue(bankName);
    // None is written as null, so the key is present in each case and is not confused with false.
    o["preventUpdatePopup"] = preventUpdatePopup ? json::value(*preventUpdatePopup) : json::value(nullptr);
    return o;
}

std::size_t ProVaultConfig::hash() const {
    return records::hashFields("ProVaultConfig", bankName, preventUpdatePopup);
}

QString ProVaultConfig::toString() const {
    return records::TextForm(QStringLiteral("ProVaultConfig"))
        .field("bankName", bankName)
        .field("preventUpdatePopup", preventUpdatePopup)
        .done();
}

}  // namespace kelvaro
