#pragma once
// What happens when the program receives an "otpauth" link: the user chooses a vault, the
// accounts matching the link's issuer and login are offered, and the secret is set on one of
// them (then synchronised), or a new account is started from the link. The dialogs are
// callbacks the link handler installs once; an unset one fails when the story reaches it.

#include "business_logic/stories/otp/totp_stories.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class DeviceEnvironment;
class InternetAccountState;

struct ChosenVault {
    std::optional<std::int64_t> index;  // none: the user cancelled
    bool isPro = false;
};

struct TotpLinkCallbacks {
    std::function<QCoro::Task<ChosenVault>()> requestChooseVault;
    std::function<QCoro::Task<bool>(QString name, QString login)> requestConfirmationToEditAccount;
    std::function<QCoro::Task<bool>()> requestConfirmationToCreateAccount;
    std::function<void(TotpInitialData data)> onStartInternetAccountCreation;
    // The candidates, one "name (login)" line each.
    std::function<QCoro::Task<bool>(QString candidates)> onRequestConfirmationToEditAnExistingAccount;
    // The picked account's id, or none.
    std::function<QCoro::Task<std::optional<QString>>(std::vector<std::shared_ptr<const InternetAccountState>>)>
        onRequestToPickAnAccount;
    std::function<void(QString name)> onAccountEdited;
    std::function<void()> onAccountUpdateError;
};

class TotpLinkStory {
public:
    TotpLinkCallbacks callbacks;

    // For a link TotpStories::validateTotpUri accepted. Never throws: a failed edition calls
    // onAccountUpdateError and is reported as "handleTotpLink", any other failure is only
    // reported, as "TotpLinkStory.handleTotpLink".
    QCoro::Task<void> handleTotpLink(std::shared_ptr<DeviceEnvironment> environment, QUrl uri) const;
};

}  // namespace kelvaro
