#pragma once
// An account that a partner site created through its connector interface.

#include "business_logic/business_state/element_states/credential_element_state.h"
#include "business_logic/external_models/events/immutable_json_object.h"

#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

struct ConnectorAccountDTO;

class ConnectorAccountState final : public CredentialElementState {
public:
    struct Fields {
        QString id{};
        QString name{};
        QString parentID{};
        bool isOneElementSharedVault = false;
        QString url{};
        QString login{};
        QString password{};
        std::optional<QString> note{};
        std::vector<ImmutableJsonObject> accountData{};
    };
    explicit ConnectorAccountState(Fields fields);

    static std::shared_ptr<const ConnectorAccountState> make(Fields fields);
    static std::shared_ptr<const ConnectorAccountState> fromDTO(const ConnectorAccountDTO& dto,
                                                                bool isOneElementSharedVault = false);

    const QString url;
    const QString login;  // the user's identifier at the partner
    const QString password;
    const std::optional<QString> note;
    // The partner's personal fields, as the partner gave them.
    const std::vector<ImmutableJsonObject> accountData;

    CredentialKind kind() const override { return CredentialKind::connectorAccount; }

    // url, login and password are the partner's and never change through a copy; a note
    // left none keeps the note.
    struct Changes {
        std::optional<QString> id{};
        std::optional<QString> name{};
        std::optional<QString> parentID{};
        std::optional<bool> isOneElementSharedVault{};
        std::optional<QString> note{};
        std::optional<std::vector<ImmutableJsonObject>> accountData{};
    };
    std::shared_ptr<const ConnectorAccountState> copyWith(const Changes& changes) const;

    QString toString() const override;
};

}  // namespace kelvaro
