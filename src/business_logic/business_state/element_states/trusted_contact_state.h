#pragma once
// A trusted contact of a personal vault as the screens read it. Held as
// std::shared_ptr<const TrustedContactState>, compared by identity.

#include <QString>

#include <memory>

namespace kelvaro {

struct TrustedContactDTO;

class TrustedContactState {
public:
    struct Fields {
        QString id{};
        QString name{};
        bool invitationPending = true;
        bool hasMyDataBackup = false;
        bool iHaveHisDataBackup = false;
        bool hasMyMasterPasswordBackup = false;
        bool iHaveHisMasterPasswordBackup = false;
    };
    explicit TrustedContactState(Fields fields);
    TrustedContactState(const TrustedContactState&) = delete;
    TrustedContactState& operator=(const TrustedContactState&) = delete;

    // Everything but the server vault id.
    static std::shared_ptr<const TrustedContactState> fromState(const TrustedContactDTO& contact);

    const QString id;
    const QString name;
    const bool invitationPending;
    const bool hasMyDataBackup;
    const bool iHaveHisDataBackup;
    const bool hasMyMasterPasswordBackup;
    const bool iHaveHisMasterPasswordBackup;

    QString toString() const;
};

}  // namespace kelvaro
