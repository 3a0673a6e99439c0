/*
 * Defines a secure code as an immutable object whose data is set once, through Fields, and read
 * directly from const members. A change is made by copyWith, which returns a new shared object and
 * leaves the current one as it was.
 */
#pragma once
// A secure code as the screens read it.

#include "business_logic/business_state/element_states/credential_element_state.h"

#include <memory>
#include <optional>

namespace kelvaro {

struct SecureCodeDTO;

class SecureCodeState final : public CredentialElementState {
public:
    // copyWith and fromDTO fill this with designated initialisers, which must follow the
    // declaration order. Moving a field here means moving it there too.
    struct Fields {
        QString id{};
        QString name{};
        QString parentID{};
        bool isOneElementSharedVault = false;
        QString code{};
        std::optional<QString> note{};
    };
    explicit SecureCodeState(Fields fields);

    static std::shared_ptr<const SecureCodeState> make(Fields fields);
    static std::shared_ptr<const SecureCodeState> fromDTO(const SecureCodeDTO& dto,
                                                          bool isOneElementSharedVault = false);

    // Const members rule out assignment, so a holder of the shared pointer can read them without
    // seeing them change.
    const QString code;
    const std::optional<QString> note;

    CredentialKind kind() const override { return CredentialKind::secureCode; }

    // A field left none keeps its value; the note can also be set to none.
    struct Changes {
        std::optional<QString> id{};
        std::optional<QString> name{};
        std::optional<QString> parentID{};
        std::optional<bool> isOneElementSharedVault{};
        std::optional<QString> code{};
        std::optional<std::optional<QString>> note{};
    };
    std::shared_ptr<const SecureCodeState> copyWith(const Changes& changes) const;

    QString toString() const override;
};

}  // namespace kelvaro
