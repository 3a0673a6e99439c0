#pragma once
// A forgotten master password recovered through the company: the backups of the password sealed
// to each device's key, the reset request and the backup handed back.

#include "business_logic/external_models/pro_vault/pro_password_backup.h"
#include "business_logic/external_models/server_records/server_answer_enums.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>
#include <vector>

namespace kelvaro {

// Operations of the pro server client (KelvaroProApi).
class KelvaroProApiPasswordReset {
public:
    QCoro::Task<void> backupPassword(std::vector<ProPasswordBackup> backups);
    QCoro::Task<PasswordResetRequestStatus> requestPasswordReset(
        std::optional<QString> deviceChallengeResponse = std::nullopt);
    // The master password sealed to this device's password-backup key.
    QCoro::Task<QString> getPasswordBackup(QString resetToken,
                                           std::optional<QString> deviceChallengeResponse = std::nullopt);

protected:
    KelvaroProApiPasswordReset() = default;
    ~KelvaroProApiPasswordReset() = default;

private:
    QCoro::Task<PasswordResetRequestStatus> _requestPasswordReset(std::optional<QString> deviceChallengeResponse);
    QCoro::Task<QString> _getPasswordBackup(QString resetToken, std::optional<QString> deviceChallengeResponse);
};

}  // namespace kelvaro
