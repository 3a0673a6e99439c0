#pragma once
// Pairing this device with a personal vault of another device: the links and scanned codes
// that carry the pairing code, the new device's side (check the code, ask for the vault's
// password when it has one, create the vault) and the inviting device's page being left.

#include "business_logic/external_models/vault_list/vault_public_description.h"
#include "business_logic/stories/setup/master_password_stories.h"
#include "business_logic/stories/story_scope.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class DeviceEnvironment;
class PairingCodeStateNotifier;
struct DevicePairingDataToTransfer;

struct CheckPairingCodeCallbacks {
    std::function<void(QString name)> nameTaken;
    // The code's secret part does not open the transfer; the user may correct it.
    std::function<void()> invalidCode;
    // The vault has a password: the dialog, given the check of its entries.
    AskCheckedPassword askPassword;
    std::function<void(PersoVaultPublicDescription created)> created;
    std::function<void(StoryFailure)> onError;
    std::function<void()> onUnexpectedError;
};

struct QuitPairingFromInviterCallbacks {
    std::function<void()> leave;
    // The new device has not fetched the data yet: true cancels the transfer.
    std::function<QCoro::Task<bool>()> confirmCancellation;
    std::function<void()> cancelled;
    std::function<void(StoryFailure)> cancelFailed;
    std::function<void(StoryFailure)> statusFailed;
    std::function<void()> onUnexpectedError;
};

class PersoPairingStories {
public:
    // "kelvaro://device-protocol?code=" followed by the code as it is.
    static QString buildPairingLink(const QString& code);
    // Host "device-protocol" with a "code" in the query; the scheme is the link handler's business.
    static bool isDevicePairingLink(const QUrl& link);
    static bool validateScannedCode(const std::optional<QString>& scanned);
    // The "code" value of the scanned text, "" when it has none or does not parse.
    static QString getCodeFromScannedUri(const QString& scanned);

    // Hands the link's code to goToPairing, which opens the pairing page (the link passed
    // isDevicePairingLink).
    static QCoro::Task<void> handlePersoDevicePairingLink(QUrl link, std::function<void(QString code)> goToPairing);

    // The new device's side: a vault of that name from the pairing data the code opens.
    static QCoro::Task<void> checkCode(std::shared_ptr<DeviceEnvironment> environment, QString code, QString vaultName,
                                       CheckPairingCodeCallbacks cb);

    // The inviting device leaves its pairing page: a transfer still waiting may be cancelled; a
    // completed one brings the new device's registration in with a synchronisation.
    static QCoro::Task<void> onQuitPairingFromInviter(std::shared_ptr<DeviceEnvironment> environment,
                                                      const PairingCodeStateNotifier& notifier,
                                                      QuitPairingFromInviterCallbacks cb);

private:
    // Creates the vault of the pairing data and makes it current; its failures end here,
    // reported and called back.
    static QCoro::Task<void> _finishVaultCreationFromPairingData(std::shared_ptr<DeviceEnvironment> environment,
                                                                 QString name, DevicePairingDataToTransfer data,
                                                                 std::optional<QString> password,
                                                                 const CheckPairingCodeCallbacks& cb);
};

}  // namespace kelvaro
