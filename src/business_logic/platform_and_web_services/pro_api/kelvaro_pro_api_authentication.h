#pragma once
// The authentication of this device to its company's pro server: the challenges, the answer
// that proves the device and the master password, and the end of the session.

#include "business_logic/external_models/pro_server/authentication_challenges.h"

#include <qcoro/qcorotask.h>

#include <QString>

namespace kelvaro {

// Operations of the pro server client (KelvaroProApi).
class KelvaroProApiAuthentication {
public:
    inline static const QString kDisconnectTag = QStringLiteral("KelvaroProApiAuthentication.disconnect");

    QCoro::Task<AuthenticationChallenges> getAuthenticationChallenges();
    // Stores the device session the server grants.
    QCoro::Task<void> authenticate(QString deviceChallengeResponse, QString passwordChallengeResponse);
    // Never fails for want of the server: a failure is reported. Clears both sessions and the
    // held password in every case.
    QCoro::Task<void> disconnect();

protected:
    KelvaroProApiAuthentication() = default;
    ~KelvaroProApiAuthentication() = default;
};

}  // namespace kelvaro
