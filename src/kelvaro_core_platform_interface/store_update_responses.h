/*
 * Models the outcome of installing a store update and of asking for one as variants of small
 * structs, so callers tell outcomes apart by type and not by status text. Alternatives without
 * fields compare equal whenever both sides hold the same one; those with a field also compare its
 * value. The two map readers produce these values from channel answers.
 */
#pragma once
// Answers of the store-update operations: two closed families.

#include "kelvaro_core_platform_interface/message_channel.h"

#include <QString>

#include <variant>

namespace kelvaro {

// Shared by both readers for a failure that comes without a message.
inline const QString kErrorMessageNotProvided = QStringLiteral("error message not provided");

// The first alternative of StoreUpdateResponse, so a default-constructed response holds it;
// reordering the variant changes that default.
struct StoreUpdateCompleted {
    bool operator==(const StoreUpdateCompleted&) const = default;
};
struct StoreUpdateCanceled {
    bool operator==(const StoreUpdateCanceled&) const = default;
};
struct StoreUpdateErrorLowBattery {
    bool operator==(const StoreUpdateErrorLowBattery&) const = default;
};
struct StoreUpdateErrorWifiRecommended {
    bool operator==(const StoreUpdateErrorWifiRecommended&) const = default;
};
struct StoreUpdateErrorWifiRequired {
    bool operator==(const StoreUpdateErrorWifiRequired&) const = default;
};
struct StoreUpdateOtherError {
    bool operator==(const StoreUpdateOtherError&) const = default;
};
// Also the result when the answer has no map or its status isn't one of the listed texts.
struct StoreUpdateUnknownStatus {
    bool operator==(const StoreUpdateUnknownStatus&) const = default;
};
struct StoreUpdateNoUpdateAvailable {
    bool operator==(const StoreUpdateNoUpdateAvailable&) const = default;
};
// Equal only when the messages match too.
struct StoreUpdateFailed {
    QString errorMessage;
    bool operator==(const StoreUpdateFailed&) const = default;
};

using StoreUpdateResponse =
    std::variant<StoreUpdateCompleted, StoreUpdateCanceled, StoreUpdateErrorLowBattery, StoreUpdateErrorWifiRecommended,
                 StoreUpdateErrorWifiRequired, StoreUpdateOtherError, StoreUpdateUnknownStatus,
                 StoreUpdateNoUpdateAvailable, StoreUpdateFailed>;

// The answer of "installStoreUpdate", which may be none.
StoreUpdateResponse storeUpdateResponseFromMap(const ChannelValue& answer);
QString toString(const StoreUpdateResponse& response);

// The first alternative here as well: a default-constructed answer means success with no updates.
struct HasUpdateAvailableOnStoreSuccessResponse {
    bool hasUpdatesAvailable = false;
    bool operator==(const HasUpdateAvailableOnStoreSuccessResponse&) const = default;
};
// Stands for every status other than "SUCCESS", a missing one included.
struct HasUpdateAvailableOnStoreErrorResponse {
    QString errorMessage;
    bool operator==(const HasUpdateAvailableOnStoreErrorResponse&) const = default;
};

using HasUpdatesAvailableOnStoreResponse =
    std::variant<HasUpdateAvailableOnStoreSuccessResponse, HasUpdateAvailableOnStoreErrorResponse>;

// The answer of "hasUpdatesAvailableOnStore", which may be none.
HasUpdatesAvailableOnStoreResponse hasUpdatesAvailableOnStoreResponseFromMap(const ChannelValue& answer);

}  // namespace kelvaro
