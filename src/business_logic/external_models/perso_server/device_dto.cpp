/*
 * Holds the out-of-line parts of the records that describe devices and shared vaults: a hash, text
 * forms and a copy with replacements. The shared vault's text form is built from the text forms of
 * its recipients.
 */
#include "business_logic/external_models/perso_server/device_dto.h"

#include "foundation/record_support.h"

#include <QStringList>

namespace kelvaro {

std::size_t DeviceDTO::hash() const {
    return records::hashFields("DeviceDTO", index, name, appVersion, creationDate);
}

QString DeviceDTO::toString() const {
    return records::TextForm(QStringLiteral("DeviceDTO"))
        .field("index", index)
        .field("name", name)
        .field("appVersion", appVersion)
        .field("creationDate", creationDate)
        .done();
}

QString PersoSharedVaultRecipient::toString() const {
    return records::TextForm(QStringLiteral("PersoSharedVaultRecipient"))
        .field("idx", idx)
        .field("name", name)
        .field("serverId", serverId)
        .done();
}

// Both arguments are taken by value, so they can be moved into the copy while this object stays
// unchanged. An engaged but empty vector clears the recipients; only nullopt keeps them.
SharedVaultDTO SharedVaultDTO::copyWith(std::optional<QString> newName,
                                        std::optional<std::vector<PersoSharedVaultRecipient>> newRecipients) const {
    SharedVaultDTO copy = *this;
    if (newName) copy.name = std::move(*newName);
    if (newRecipients) copy.recipients = std::move(*newRecipients);
    return copy;
}

QString SharedVaultDTO::toString() const {
    QStringList shown;
    for (const auto& r : recipients) shown << r.toString();
    // The list text is already complete when it is handed over: two recipients give "[first,
    // second]" and none gives "[]".
    return records::TextForm(QStringLiteral("SharedVaultDTO"))
        .field("name", name)
        .raw("recipients", QStringLiteral("[") + shown.join(QStringLiteral(", ")) + QStringLiteral("]"))
        .done();
}

}  // namespace kelvaro
