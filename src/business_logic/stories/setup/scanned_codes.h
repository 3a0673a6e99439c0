#pragma once
// Pairing links and the codes scanned on the set-up screens: tests that never throw, and the
// builder of the link that another device opens.

#include <QString>
#include <QUrl>

#include <optional>

namespace kelvaro {

class PersoPairingStories {
public:
    // "kelvaro://device-protocol?code=" followed by the code as it is.
    static QString buildPairingLink(const QString& code);
    // Host "device-protocol" with a "code" in the query; the scheme is the link handler's business.
    static bool isDevicePairingLink(const QUrl& link);
    static bool validateScannedCode(const std::optional<QString>& scanned);
    // The "code" value of the scanned text, "" when it has none or does not parse.
    static QString getCodeFromScannedUri(const QString& scanned);
};

bool storyValidatePersoVaultRecoveryQrCode(const std::optional<QString>& scanned);
bool storyValidatePersoPasswordForgottenQrCode(const std::optional<QString>& scanned);

}  // namespace kelvaro
