#pragma once
// The forgotten-password procedure block without widgets: with which confirmed contacts the
// procedure is active, and its activation with another one or deactivation with one of them.

#include "business_logic/stories/trusted_contacts/perso_password_backup_config.h"
#include "foundation/observable.h"
#include "gui/pages/contacts/contact_list_view_model.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kelvaro {

enum class ForgottenPasswordBody { cannotActivate, notActivated, activated };

struct ForgottenPasswordConfigState {
    ForgottenPasswordBody body = ForgottenPasswordBody::cannotActivate;
    ContactList holders;     // confirmed, keeping the master-password backup
    ContactList candidates;  // confirmed, not keeping it
    bool operator==(const ForgottenPasswordConfigState&) const = default;
};
ForgottenPasswordConfigState forgottenPasswordConfigState(const ContactList& contacts);

class ForgottenPasswordConfigViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Required.
        Observable<ContactList>* contacts = nullptr;
        std::function<QCoro::Task<void>(std::function<QCoro::Task<std::optional<QString>>()> pick,
                                        ForgottenPasswordProcedureCallbacks)>
            activate;
        std::function<QCoro::Task<void>(QString contactId, std::function<QCoro::Task<bool>()> confirm,
                                        ForgottenPasswordProcedureCallbacks)>
            deactivate;
        // The picker over the given contacts: the chosen one's id, or none.
        std::function<QCoro::Task<std::optional<QString>>(ContactList)> pickContact;
        // The deactivation dialog about the named contact.
        std::function<QCoro::Task<bool>(QString name)> confirmDeactivation;
        std::function<void(QString)> successToast;
        std::function<void(QString)> errorToast;
    };
    explicit ForgottenPasswordConfigViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const ForgottenPasswordConfigState& state() const { return _state; }

    // Both buttons: a contact picked among the candidates.
    QCoro::Task<void> activate();
    QCoro::Task<void> deactivate(ContactPtr holder);

signals:
    void changed();

private:
    void _recompute();

    Dependencies _d;
    ForgottenPasswordConfigState _state;
    Subscription _subscription;
};

}  // namespace kelvaro
