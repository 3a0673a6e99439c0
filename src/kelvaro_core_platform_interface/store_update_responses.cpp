/*
 * Maps the channel's answers about store updates to typed variants, and names an update response
 * as text. Both readers first ask for a map and then branch on its "status" text, with a defined
 * result for a missing map or an unlisted status. The two differ in that fallback: the
 * installation reader reports an unknown status, while the availability reader reports an error
 * for a bad status but success without updates for no map.
 */
#include "kelvaro_core_platform_interface/store_update_responses.h"

#include "foundation/overloaded.h"
#include "kelvaro_core_platform_interface/channel_readers.h"

namespace kelvaro {

StoreUpdateResponse storeUpdateResponseFromMap(const ChannelValue& answer) {
    const auto map = channel::asOptMap(answer);
    if (!map) return StoreUpdateUnknownStatus{};
    // A missing status takes the same path as an unlisted one and ends at the last return.
    const auto status = channel::textOrAbsent(map->value(QStringLiteral("status"))).value_or(QString());
    if (status == QLatin1String("COMPLETED")) return StoreUpdateCompleted{};
    if (status == QLatin1String("CANCELED")) return StoreUpdateCanceled{};
    if (status == QLatin1String("ERROR_LOW_BATTERY")) return StoreUpdateErrorLowBattery{};
    if (status == QLatin1String("ERROR_WIFI_RECOMMENDED")) return StoreUpdateErrorWifiRecommended{};
    if (status == QLatin1String("ERROR_WIFI_REQUIRED")) return StoreUpdateErrorWifiRequired{};
    if (status == QLatin1String("OTHER_ERROR")) return StoreUpdateOtherError{};
    if (status == QLatin1String("UNKNOWN_STATUS")) return StoreUpdateUnknownStatus{};
    if (status == QLatin1String("NO_UPDATE_AVAILABLE")) return StoreUpdateNoUpdateAvailable{};
    if (status == QLatin1String("FAILED"))
        return StoreUpdateFailed{
            // The only status that carries a text; the shared placeholder fills in when the map
            // has none.
            channel::readOptText(*map, QStringLiteral("errorMessage")).value_or(kErrorMessageNotProvided)};
    return StoreUpdateUnknownStatus{};
}

// Picks the lambda by the held alternative, so an alternative added to the variant won't compile
// until it has a lambda here. All lambdas must return the same type. A failure with the message
// "disk full" gives "StoreUpdateFailed(disk full)".
QString toString(const StoreUpdateResponse& response) {
    return std::visit(
        Overloaded{
            [](const StoreUpdateCompleted&) { return QStringLiteral("StoreUpdateCompleted"); },
            [](const StoreUpdateCanceled&) { return QStringLiteral("StoreUpdateCanceled"); },
            [](const StoreUpdateErrorLowBattery&) { return QStringLiteral("StoreUpdateErrorLowBattery"); },
            [](const StoreUpdateErrorWifiRecommended&) { return QStringLiteral("StoreUpdateErrorWifiRecommended"); },
            [](const StoreUpdateErrorWifiRequired&) { return QStringLiteral("StoreUpdateErrorWifiRequired"); },
            [](const StoreUpdateOtherError&) { return QStringLiteral("StoreUpdateOtherError"); },
            [](const StoreUpdateUnknownStatus&) { return QStringLiteral("StoreUpdateUnknownStatus"); },
            [](const StoreUpdateNoUpdateAvailable&) { return QStringLiteral("StoreUpdateNoUpdateAvailable"); },
            [](const StoreUpdateFailed& f) {
                return QStringLiteral("StoreUpdateFailed(") + f.errorMessage + QStringLiteral(")");
            },
        },
        response);
}

HasUpdatesAvailableOnStoreResponse hasUpdatesAvailableOnStoreResponseFromMap(const ChannelValue& answer) {
    const auto map = channel::asOptMap(answer);
    if (!map) return HasUpdateAvailableOnStoreSuccessResponse{false};
    // An absent status compares unequal to the text, so it falls through to the error response.
    if (channel::textOrAbsent(map->value(QStringLiteral("status"))) == QStringLiteral("SUCCESS"))
        return HasUpdateAvailableOnStoreSuccessResponse{
            // Success without the flag counts as no update.
            channel::readOptBool(*map, QStringLiteral("hasUpdatesAvailable")).value_or(false)};
    return HasUpdateAvailableOnStoreErrorResponse{
        channel::readOptText(*map, QStringLiteral("errorMessage")).value_or(kErrorMessageNotProvided)};
}

}  // namespace kelvaro
