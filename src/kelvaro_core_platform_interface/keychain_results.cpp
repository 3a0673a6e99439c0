/*
 * Reads the companion's keychain answers into result structs and renders those structs as text. An
 * absent answer gives the struct's defaults, which stand for failure, so a caller cannot take
 * silence for success.
 */
#include "kelvaro_core_platform_interface/keychain_results.h"

#include "kelvaro_core_platform_interface/channel_readers.h"

namespace kelvaro {

namespace {
QString optionalText(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("null");
}
QString boolText(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
}  // namespace

const char* toName(KeychainUpsertStatus status) {
    return status == KeychainUpsertStatus::ok ? "ok" : "error";
}

KeychainUpsertResult KeychainUpsertResult::fromMap(const ChannelValue& answer) {
    const auto map = channel::asOptMap(answer);
    if (!map) return {};
    // Read leniently: a status of another type counts as absent and so as error, while an "error"
    // entry of another type raises JsonFormatError below.
    const auto status = channel::textOrAbsent(map->value(QStringLiteral("status")));
    return {status == QStringLiteral("ok") ? KeychainUpsertStatus::ok : KeychainUpsertStatus::error,
            channel::readOptText(*map, QStringLiteral("error"))};
}

QString KeychainUpsertResult::toString() const {
    // The two-argument arg() fills both places in one pass, so a "%1" inside the error text stays
    // as it is.
    return QStringLiteral("{status: KeychainUpsertStatus.%1, error: %2 }")
        .arg(QLatin1String(toName(status)), optionalText(error));
}

KeychainGetResult KeychainGetResult::fromMap(const ChannelValue& answer) {
    const auto map = channel::asOptMap(answer);
    if (!map) return {};
    // An answer without "success" counts as failed even when it carries an itemValue.
    return {channel::readOptBool(*map, QStringLiteral("success")).value_or(false),
            channel::readOptText(*map, QStringLiteral("itemValue")),
            channel::readOptText(*map, QStringLiteral("error"))};
}

QString KeychainGetResult::toString() const {
    return QStringLiteral("{success: %1, error: %2 }").arg(boolText(success), optionalText(error));
}

QString KeychainDeleteResult::toString() const {
    return QStringLiteral("{success: %1, error: %2 }").arg(boolText(success), optionalText(error));
}

}  // namespace kelvaro
