#pragma once
// The trusted-contacts tab without widgets: the warnings above the list, the list itself, the
// menu of each contact and what its entries do (a story each, asked for first when it says so,
// answered with a toast or a page).

#include "business_logic/business_state/element_states/trusted_contact_state.h"
#include "business_logic/external_models/perso_server/trusted_contact_data.h"
#include "business_logic/stories/trusted_contacts/trusted_contact_stories.h"
#include "foundation/date_time.h"
#include "foundation/observable.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

using ContactPtr = std::shared_ptr<const TrustedContactState>;
using ContactList = std::vector<ContactPtr>;

// The tile menu's values; the menu dispatches by this order.
enum class ContactTileAction {
    initDataBackup,
    cancelDataBackup,
    cancelMasterPasswordBackup,
    generateDataBackupCode,
    generateMasterPasswordBackupCode,
    reinvite,
    edit,
    delete_,
    giveBackupOfMyMasterPassword,
};
// "ContactTileAction.delete"
QString toString(ContactTileAction action);

struct ContactMenuEntry {
    enum class Kind { action, heading, divider };
    Kind kind = Kind::action;
    QString (*text)() = nullptr;  // none for a divider
    std::optional<ContactTileAction> action;
    bool red = false;
    bool operator==(const ContactMenuEntry&) const = default;
};
// The menu of a contact, built each time it opens.
std::vector<ContactMenuEntry> contactMenu(const TrustedContactState& contact);

struct ContactSubtitleLine {
    QString (*text)();
    bool indented;
    bool operator==(const ContactSubtitleLine&) const = default;
};
// The small lines under a contact's name: what each of the two keeps for the other.
std::vector<ContactSubtitleLine> contactSubtitle(const TrustedContactState& contact);

// The questions asked before an action.
enum class ContactQuestion {
    entrustDataBackup,
    revokeDataBackup,
    revokeMasterPasswordBackup,
    identity,    // both recovery codes
    appVersion,  // the master-password recovery code: yes for "7.4 or higher"
    deletion,
};

// What a page of a generated code shows.
struct ContactCodePage {
    QString contactName;
    QString code;
    DateTime expiry;
};
// What the invitation page shows.
struct InvitationPage {
    QString contactName;
    QString myName;
    QString code;
    DateTime expiry;
};

struct ContactListState {
    ContactList contacts;
    bool showDataBackupWarning = true;
    bool showPasswordBackupWarning = false;
    bool operator==(const ContactListState&) const = default;
};

class ContactListViewModel final : public QObject {
    Q_OBJECT
public:
    using Confirm = std::function<QCoro::Task<bool>()>;
    struct Dependencies {
        // Required.
        Observable<ContactList>* contacts = nullptr;
        // Whether the vault has a password of its own that no contact of the list keeps.
        std::function<bool(const ContactList&)> shouldShowPasswordBackupWarning;

        std::function<QCoro::Task<void>(ContactPtr, Confirm, ContactStoryCallbacks)> initDataBackup;
        std::function<QCoro::Task<void>(ContactPtr, Confirm, ContactStoryCallbacks)> cancelDataBackup;
        std::function<QCoro::Task<void>(ContactPtr, Confirm, ContactStoryCallbacks)> cancelMasterPasswordBackup;
        std::function<QCoro::Task<void>(ContactPtr, ContactStoryCallbacks)> initMasterPasswordBackup;
        std::function<QCoro::Task<void>(ContactPtr, Confirm, ContactCodeCallbacks)> generateDataBackupCode;
        std::function<QCoro::Task<void>(ContactPtr, Confirm, Confirm, ContactCodeCallbacks)>
            generateMasterPasswordBackupCode;
        std::function<QCoro::Task<void>(ContactPtr, ReinviteCallbacks)> reinvite;
        std::function<QCoro::Task<void>(ContactPtr, QString, ContactStoryCallbacks)> editName;
        std::function<QCoro::Task<void>(ContactPtr, Confirm, ContactStoryCallbacks)> deleteContact;

        // The dialogs: a question about the named contact, true only for its confirm button;
        // the new name, or none on "Cancel".
        std::function<QCoro::Task<bool>(ContactQuestion, QString name)> ask;
        std::function<QCoro::Task<std::optional<QString>>(QString currentName)> askNewName;

        std::function<void(ContactCodePage)> openDataBackupToRestore;
        std::function<void(ContactCodePage)> openMasterPasswordToRestore;
        std::function<void(InvitationPage)> openInvitation;
        // The add menu's two entries.
        std::function<void()> openScan;
        std::function<void()> openNewContact;

        std::function<void(QString)> successToast;
        std::function<void(QString)> errorToast;
    };

    explicit ContactListViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const ContactListState& state() const { return _state; }
    void recompute();

    // Runs the menu entry for the contact. A page is opened only while stillShown answers true
    // (the tile may be gone when the story answers).
    QCoro::Task<void> runAction(ContactTileAction action, ContactPtr contact, std::function<bool()> stillShown = {});
    // The handler of each menu value, in the values' order.
    QCoro::Task<void> onInitBackupPressed(ContactPtr contact);
    QCoro::Task<void> onCancelDataBackupPressed(ContactPtr contact);
    QCoro::Task<void> onCancelMasterPasswordBackupPressed(ContactPtr contact);
    QCoro::Task<void> onGenerateDataBackupCodePressed(ContactPtr contact, std::function<bool()> stillShown = {});
    QCoro::Task<void> onGenerateMasterPasswordBackupCodePressed(ContactPtr contact,
                                                                std::function<bool()> stillShown = {});
    QCoro::Task<void> onReinvitePressed(ContactPtr contact, std::function<bool()> stillShown = {});
    QCoro::Task<void> onEditPressed(ContactPtr contact);
    QCoro::Task<void> onDeletePressed(ContactPtr contact);
    QCoro::Task<void> onSendBackupOfMyMasterPasswordToTrustedContact(ContactPtr contact);
    void onScan();
    void onGenerateInvitation();

signals:
    void changed();

private:
    Confirm _question(ContactQuestion question, const QString& name) const;

    Dependencies _d;
    ContactListState _state;
    Subscription _subscription;
};

}  // namespace kelvaro
