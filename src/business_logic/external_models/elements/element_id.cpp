#include "business_logic/external_models/elements/element_id.h"

namespace kelvaro {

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
    const QString text = parentSharedVaultID(id);
    if (text.isEmpty()) return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    // A server id is any 64-bit integer; digits past that range name no shared vault.
    bool ok = false;
    const std::int64_t value = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

QString elementIDInSharedVault(const QString& id) {
    return id.section(QLatin1Char('/'), -1);
}

}  // namespace ElementIDX

QString stateID(std::int64_t sharedVaultId, const QString& elementId) {
    return QStringLiteral("sv") + QString::number(sharedVaultId) + QLatin1Char('/') + elementId;
}

std::optional<std::int64_t> creatorDeviceIndex(const QString& id) {
    const qsizetype separator = id.indexOf(QLatin1Char('_'));
    if (separator <= 0 || separator > 18) return std::nullopt;
    std::int64_t index = 0;
    for (qsizetype i = 0; i < separator; ++i) {
        const char16_t c = id[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        index = index * 10 + (c - u'0');
    }
    return index;
}

}  // namespace kelvaro
