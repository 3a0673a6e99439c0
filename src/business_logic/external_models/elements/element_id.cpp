#include "business_logic/external_models/elements/element_id.h"

namespace kelvaro {

namespace {
// ASCII digits only, no sign; none past the 64-bit range, whose largest value has 19 digits.
std::optional<std::int64_t> decimalInt64(QStringView text) {
    if (text.isEmpty()) return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const std::int64_t value = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}
}  // namespace

namespace ElementIDX {

bool isShared(const QString& id) {
    return id.contains(QLatin1Char('/'));
}

QString parentSharedVaultID(const QString& id) {
    QString first = id.section(QLatin1Char('/'), 0, 0);
    const qsizetype sv = first.indexOf(QLatin1String("sv"));
    if (sv >= 0) first.remove(sv, 2);
    return first;
}

std::optional<std::int64_t> parentProSharedVaultID(const QString& id) {
    // A server id is any 64-bit integer.
    return decimalInt64(parentSharedVaultID(id));
}

QString elementIDInSharedVault(const QString& id) {
    return id.section(QLatin1Char('/'), -1);
}

}  // namespace ElementIDX

QString stateID(std::int64_t sharedVaultId, const QString& elementId) {
    return QStringLiteral("sv") + QString::number(sharedVaultId) + QLatin1Char('/') + elementId;
}

std::optional<std::int64_t> creatorDeviceIndex(const QString& id) {
    // Device indices saturate at the 64-bit maximum, so an index may have all 19 digits.
    const qsizetype separator = id.indexOf(QLatin1Char('_'));
    if (separator <= 0) return std::nullopt;
    return decimalInt64(QStringView(id).first(separator));
}

}  // namespace kelvaro
