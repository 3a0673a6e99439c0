#pragma once
// An internet account as the screens read it.

#include "business_logic/business_state/element_states/credential_element_state.h"
#include "business_logic/external_models/events/out_of_line_optional.h"
#include "business_logic/external_models/totp/totp_url_descriptor.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace kelvaro {

struct InternetAccountDTO;

class InternetAccountState final : public CredentialElementState {
public:
    // In field order, so designated initialisers read naturally.
    struct Fields {
        QString id{};
        QString name{};
        QString parentID{};
        bool isOneElementSharedVault = false;
        QStringList urls{};
        QString login{};
        QString password{};
        std::optional<QString> note{};
        std::optional<TotpUrlDescriptor> totp{};
    };
    explicit InternetAccountState(Fields fields);

    static std::shared_ptr<const InternetAccountState> make(Fields fields);
    // urls without the "https://" placeholders.
    static std::shared_ptr<const InternetAccountState> fromDTO(const InternetAccountDTO& dto,
                                                               bool isOneElementSharedVault = false);

    const QStringList urls;
    const QString login;
    const QString password;
    // Out of line: most accounts have none.
    const OutOfLineOptional<QString> note;
    const OutOfLineOptional<TotpUrlDescriptor> totp;

    bool hasPassword() const { return !password.isEmpty(); }

    CredentialKind kind() const override { return CredentialKind::internetAccount; }

    // A field left none keeps its value; note and totp can also be set to none.
    struct Changes {
        std::optional<QString> id{};
        std::optional<QString> name{};
        std::optional<QString> parentID{};
        std::optional<bool> isOneElementSharedVault{};
        std::optional<QStringList> urls{};
        std::optional<QString> login{};
        std::optional<QString> password{};
        std::optional<std::optional<QString>> note{};
        std::optional<std::optional<TotpUrlDescriptor>> totp{};
    };
    std::shared_ptr<const InternetAccountState> copyWith(const Changes& changes) const;

    QString toString() const override;
};

// What is computed over a sequence of internet accounts.
namespace InternetAccountListX {
// Whether at least one of the accounts has a one-time-password descriptor.
template <class Range>
bool hasAtLeastOneTotp(const Range& accounts) {
    for (const auto& account : accounts)
        if (account->totp) return true;
    return false;
}
}  // namespace InternetAccountListX

}  // namespace kelvaro
