/*
 * Holds the state behind the contacts tab, decides which menu entries and subtitle lines a contact
 * gets, and runs the chosen entry. Each change of the observed contacts goes through recompute,
 * which emits changed when the resulting state differs. runAction hands an action to its handler,
 * which packs questions and result callbacks and passes them to a story function from the
 * dependencies. The view-model may be destroyed while a story waits, so these callbacks own copies
 * of what they use and never refer back to it.
 */
#include "gui/pages/contacts/contact_list_view_model.h"

#include "gui/l10n/exception_translations.h"

#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace kelvaro {

QString toString(ContactTileAction action) {
    // The names follow the enum except for delete_, which loses its underscore and becomes
    // "ContactTileAction.delete". A value outside the enum gives a null string.
    switch (action) {
        case ContactTileAction::initDataBackup:
            return QStringLiteral("ContactTileAction.initDataBackup");
        case ContactTileAction::cancelDataBackup:
            return QStringLiteral("ContactTileAction.cancelDataBackup");
        case ContactTileAction::cancelMasterPasswordBackup:
            return QStringLiteral("ContactTileAction.cancelMasterPasswordBackup");
        case ContactTileAction::generateDataBackupCode:
            return QStringLiteral("ContactTileAction.generateDataBackupCode");
        case ContactTileAction::generateMasterPasswordBackupCode:
            return QStringLiteral("ContactTileAction.generateMasterPasswordBackupCode");
        case ContactTileAction::reinvite:
            return QStringLiteral("ContactTileAction.reinvite");
        case ContactTileAction::edit:
            return QStringLiteral("ContactTileAction.edit");
        case ContactTileAction::delete_:
            return QStringLiteral("ContactTileAction.delete");
        case ContactTileAction::giveBackupOfMyMasterPassword:
            return QStringLiteral("ContactTileAction.giveBackupOfMyMasterPassword");
    }
    return {};
}

std::vector<ContactMenuEntry> contactMenu(const TrustedContactState& contact) {
    using K = ContactMenuEntry::Kind;
    using A = ContactTileAction;
    using Text = QString (*)();
    // Texts are functions, looked up when the entry is shown. The unary plus on the lambdas below
    // turns each into a plain function pointer, which lets both branches of a conditional have one
    // type. A divider has no text function, so a reader must check the kind before calling it.
    const auto action = [](Text text, A a, bool red = false) { return ContactMenuEntry{K::action, text, a, red}; };
    const auto heading = [](Text text) { return ContactMenuEntry{K::heading, text, std::nullopt, false}; };
    const ContactMenuEntry divider{K::divider, nullptr, std::nullopt, false};
    std::vector<ContactMenuEntry> menu;
    // A pending contact gets no backup entries, whatever its flags say. Its menu has five entries:
    // reinvite, divider, heading, edit and delete.
    if (contact.invitationPending) {
        menu.push_back(action(
            +[] { return qtTrId("contacts_menu_reinvite"); }, A::reinvite));
    } else {
        menu.push_back(heading(+[] { return qtTrId("contacts_my_data"); }));
        // The flag picks one of two opposite actions, so entrusting and revoking are never offered
        // together. Revoking is red, like deletion at the end. An accepted contact with all four
        // flags set gets eleven entries: a heading with two actions, a divider, a heading with two
        // codes, a divider, then a heading with edit and delete.
        menu.push_back(contact.hasMyDataBackup
                           ? action(
                                 +[] { return qtTrId("contacts_revoke_data_backup"); }, A::cancelDataBackup, true)
                           : action(
                                 +[] { return qtTrId("contacts_entrust_data_backup"); }, A::initDataBackup));
        menu.push_back(
            contact.hasMyMasterPasswordBackup
                ? action(
                      +[] { return qtTrId("contacts_revoke_password_backup"); }, A::cancelMasterPasswordBackup, true)
                : action(
                      +[] { return qtTrId("contacts_menu_send_password_backup"); }, A::giveBackupOfMyMasterPassword));
        menu.push_back(divider);
        menu.push_back(heading(+[] { return qtTrId("contacts_my_contacts_data"); }));
        if (contact.iHaveHisDataBackup)
            menu.push_back(action(
                +[] { return qtTrId("contacts_menu_data_code"); }, A::generateDataBackupCode));
        if (contact.iHaveHisMasterPasswordBackup)
            menu.push_back(action(
                +[] { return qtTrId("contacts_menu_password_code"); }, A::generateMasterPasswordBackupCode));
    }
    menu.push_back(divider);
    menu.push_back(heading(+[] { return qtTrId("contacts_menu_other_actions"); }));
    menu.push_back(action(
        +[] { return qtTrId("contacts_menu_edit"); }, A::edit));
    menu.push_back(action(
        +[] { return qtTrId("contacts_menu_delete"); }, A::delete_, true));
    return menu;
}

std::vector<ContactSubtitleLine> contactSubtitle(const TrustedContactState& contact) {
    std::vector<ContactSubtitleLine> lines;
    // A heading is added only if at least one indented line will follow it. With
    // hasMyMasterPasswordBackup and iHaveHisDataBackup set, the result is heading, line, heading,
    // line; with no flag set it is empty and the tile hides its subtitle.
    if (contact.hasMyDataBackup || contact.hasMyMasterPasswordBackup)
        lines.push_back({+[] { return qtTrId("contacts_my_data"); }, false});
    if (contact.hasMyDataBackup) lines.push_back({+[] { return qtTrId("contacts_my_data_backup"); }, true});
    if (contact.hasMyMasterPasswordBackup)
        lines.push_back({+[] { return qtTrId("contacts_my_password_backup"); }, true});
    if (contact.iHaveHisDataBackup || contact.iHaveHisMasterPasswordBackup)
        lines.push_back({+[] { return qtTrId("contacts_my_contacts_data"); }, false});
    if (contact.iHaveHisDataBackup) lines.push_back({+[] { return qtTrId("contacts_their_data_backup"); }, true});
    if (contact.iHaveHisMasterPasswordBackup)
        lines.push_back({+[] { return qtTrId("contacts_their_password_backup"); }, true});
    return lines;
}

ContactListViewModel::ContactListViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {
    // Checked before the first use of the pointer, so a missing list fails at construction and not
    // at some later update.
    if (!_d.contacts) throw std::invalid_argument("the contact list needs its contacts");
    _subscription = _d.contacts->subscribe([this] { recompute(); });
    recompute();
}

void ContactListViewModel::recompute() {
    ContactListState next;
    next.contacts = _d.contacts->value();
    // none_of is true for an empty list, so the data warning also shows when there are no contacts
    // at all. A single contact with the user's data backup is enough to remove it.
    next.showDataBackupWarning = std::none_of(next.contacts.begin(), next.contacts.end(),
                                              [](const ContactPtr& c) { return c->hasMyDataBackup; });
    // Without a shouldShowPasswordBackupWarning function the left side is false and there is no
    // warning. The function may throw, and this also runs from the constructor and from the
    // subscription, where an exception would break the construction or reach the code that changed
    // the contacts.
    try {
        next.showPasswordBackupWarning =
            _d.shouldShowPasswordBackupWarning && _d.shouldShowPasswordBackupWarning(next.contacts);
    } catch (const std::exception&) {
        // No personal vault is current (the tab is going away): no warning.
        next.showPasswordBackupWarning = false;
    }
    // An equal state ends here without a signal, which spares the view a render. The new state is
    // stored before the signal, because the view reads state() while handling it.
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

namespace {

QCoro::Task<bool> askQuestion(std::function<QCoro::Task<bool>(ContactQuestion, QString)> ask, ContactQuestion question,
                              QString name) {
    // With no way to ask, the answer is no, so an action that needs consent does not go ahead
    // unasked. The parameters are taken by value because a coroutine keeps them in its frame:
    // references could dangle while the dialog is open.
    if (!ask) co_return false;
    auto answer = ask(question, std::move(name));
    co_return co_await std::move(answer);
}

}  // namespace

ContactListViewModel::Confirm ContactListViewModel::_question(ContactQuestion question, const QString& name) const {
    // Nothing is asked yet: the story calls the returned function when it needs the answer. The
    // lambda is not a coroutine itself but passes copies to askQuestion, so the wait goes on
    // unharmed even if this function object is destroyed meanwhile.
    return [ask = _d.ask, question, name] { return askQuestion(ask, question, name); };
}

void ContactListViewModel::onScan() {
    // The opener may be unset, and calling an empty std::function would throw, so the press then
    // does nothing.
    if (_d.openScan) _d.openScan();
}

void ContactListViewModel::onGenerateInvitation() {
    if (_d.openNewContact) _d.openNewContact();
}

namespace {

std::function<void()> contactSuccessToast(std::function<void(QString)> toast, QString text) {
    return [toast = std::move(toast), text = std::move(text)] {
        if (toast) toast(text);
    };
}

std::function<void(StoryFailure)> contactFailureToast(std::function<void(QString)> toast, QString text) {
    // The failure's details are dropped: whatever went wrong, the user sees the one text prepared
    // by the handler.
    return [toast = std::move(toast), text = std::move(text)](StoryFailure) {
        if (toast) toast(text);
    };
}

bool tileStillShown(const std::function<bool()>& stillShown) {
    // A caller that passes no check is treated as still shown, so the page opens.
    return !stillShown || stillShown();
}

// Opens the page of a generated code while the tile is still shown.
std::function<void(PhysicalDataTransferDTO)> openCodePage(QString name, std::function<bool()> stillShown,
                                                          std::function<void(ContactCodePage)> open) {
    // The check runs when the code arrives, not when the user presses. If the user has left the
    // tab by then, no page opens over whatever they are doing now.
    return [name = std::move(name), stillShown = std::move(stillShown),
            open = std::move(open)](PhysicalDataTransferDTO transfer) {
        if (open && tileStillShown(stillShown)) open({name, transfer.physicalTransferCodes, transfer.expirationDate});
    };
}

}  // namespace

// Texts are taken when the user acts, in the language of that moment.

QCoro::Task<void> ContactListViewModel::onInitBackupPressed(ContactPtr contact) {
    // The handlers share this shape: everything needed from the contact and from _d is read before
    // the first co_await, and no member is touched after it, because the view-model may be gone
    // when the story resumes. Keep to this order when adding steps. The story function is called
    // without a check, so it must be set.
    auto run =
        _d.initDataBackup(contact, _question(ContactQuestion::entrustDataBackup, contact->name),
                          {contactSuccessToast(_d.successToast, qtTrId("contacts_data_backup_sent").arg(contact->name)),
                           contactFailureToast(_d.errorToast, genericErrorText())});
    co_await std::move(run);
}

QCoro::Task<void> ContactListViewModel::onCancelDataBackupPressed(ContactPtr contact) {
    // The question has its own kind, since giving a backup and taking it back need different
    // wording. The contact's name goes into both the question and the toast.
    auto run = _d.cancelDataBackup(
        contact, _question(ContactQuestion::revokeDataBackup, contact->name),
        {contactSuccessToast(_d.successToast, qtTrId("contacts_data_backup_revoked").arg(contact->name)),
         contactFailureToast(_d.errorToast, genericErrorText())});
    co_await std::move(run);
}

QCoro::Task<void> ContactListViewModel::onCancelMasterPasswordBackupPressed(ContactPtr contact) {
    auto run = _d.cancelMasterPasswordBackup(
        contact, _question(ContactQuestion::revokeMasterPasswordBackup, contact->name),
        {contactSuccessToast(_d.successToast, qtTrId("contacts_password_backup_revoked").arg(contact->name)),
         contactFailureToast(_d.errorToast, genericErrorText())});
    co_await std::move(run);
}

QCoro::Task<void> ContactListViewModel::onGenerateDataBackupCodePressed(ContactPtr contact,
                                                                        std::function<bool()> stillShown) {
    // Success opens the page with the code and shows no toast; a failure still gives one. The name
    // is copied into the callback, while stillShown is moved, as it is not needed here again.
    auto run =
        _d.generateDataBackupCode(contact, _question(ContactQuestion::identity, contact->name),
                                  {openCodePage(contact->name, std::move(stillShown), _d.openDataBackupToRestore),
                                   contactFailureToast(_d.errorToast, genericErrorText())});
    co_await std::move(run);
}

QCoro::Task<void> ContactListViewModel::onGenerateMasterPasswordBackupCodePressed(ContactPtr contact,
                                                                                  std::function<bool()> stillShown) {
    // Two questions go along, first identity and then appVersion. Both have the same type, so
    // swapping them would still compile and put each question in the other's place.
    auto run = _d.generateMasterPasswordBackupCode(
        contact, _question(ContactQuestion::identity, contact->name),
        _question(ContactQuestion::appVersion, contact->name),
        {openCodePage(contact->name, std::move(stillShown), _d.openMasterPasswordToRestore),
         contactFailureToast(_d.errorToast, genericErrorText())});
    co_await std::move(run);
}

QCoro::Task<void> ContactListViewModel::onReinvitePressed(ContactPtr contact, std::function<bool()> stillShown) {
    ReinviteCallbacks cb;
    // Unlike the other code pages, the invitation also needs the user's own name, which arrives
    // with the transfer, so openCodePage does not fit. The rule is the same: no page once the tile
    // is no longer shown.
    cb.onSuccess = [name = contact->name, stillShown = std::move(stillShown), open = _d.openInvitation](
                       PhysicalDataTransferDTO transfer, QString myName) {
        if (open && tileStillShown(stillShown))
            open({name, myName, transfer.physicalTransferCodes, transfer.expirationDate});
    };
    cb.onError = contactFailureToast(_d.errorToast, genericErrorText());
    // No question is passed: a reinvitation starts as soon as the entry is chosen.
    auto run = _d.reinvite(contact, std::move(cb));
    co_await std::move(run);
}

QCoro::Task<void> ContactListViewModel::onEditPressed(ContactPtr contact) {
    if (!_d.askNewName) co_return;
    // The view-model may go while the dialog is open.
    auto editName = _d.editName;
    // Built before the dialog for the same reason as the copy above: after the wait, _d may no
    // longer exist.
    ContactStoryCallbacks callbacks{contactSuccessToast(_d.successToast, qtTrId("contacts_updated")),
                                    contactFailureToast(_d.errorToast, genericErrorText())};
    auto ask = _d.askNewName(contact->name);
    const std::optional<QString> newName = co_await std::move(ask);
    // No value means that the dialog was left without a name, and the edit ends without a toast.
    // An empty string is still a value and goes on to editName.
    if (!newName) co_return;
    auto run = editName(contact, *newName, std::move(callbacks));
    co_await std::move(run);
}

QCoro::Task<void> ContactListViewModel::onDeletePressed(ContactPtr contact) {
    // The success text carries no name, in contrast to the backup toasts, while the question
    // before the deletion does.
    auto run = _d.deleteContact(contact, _question(ContactQuestion::deletion, contact->name),
                                {contactSuccessToast(_d.successToast, qtTrId("contacts_deleted")),
                                 contactFailureToast(_d.errorToast, genericErrorText())});
    co_await std::move(run);
}

QCoro::Task<void> ContactListViewModel::onSendBackupOfMyMasterPasswordToTrustedContact(ContactPtr contact) {
    // The story takes no question, so none is asked from here. The failure text joins two
    // translations directly, so any space between them has to come from the texts themselves.
    auto run = _d.initMasterPasswordBackup(
        contact,
        {contactSuccessToast(_d.successToast, qtTrId("contacts_forgotten_activated")),
         contactFailureToast(_d.errorToast, qtTrId("contacts_forgotten_activation_failed") + genericErrorText())});
    co_await std::move(run);
}

QCoro::Task<void> ContactListViewModel::runAction(ContactTileAction action, ContactPtr contact,
                                                  std::function<bool()> stillShown) {
    // Handlers read contact->name straight away, so a null contact has to stop here.
    if (!contact) co_return;
    // Only the actions that end by opening a page receive stillShown; the others report by toast,
    // which makes sense wherever the user is by then. Awaiting the handler keeps its task alive to
    // the end and passes an exception on to whoever runs this one.
    switch (action) {
        case ContactTileAction::initDataBackup:
            co_await onInitBackupPressed(std::move(contact));
            break;
        case ContactTileAction::cancelDataBackup:
            co_await onCancelDataBackupPressed(std::move(contact));
            break;
        case ContactTileAction::cancelMasterPasswordBackup:
            co_await onCancelMasterPasswordBackupPressed(std::move(contact));
            break;
        case ContactTileAction::generateDataBackupCode:
            co_await onGenerateDataBackupCodePressed(std::move(contact), std::move(stillShown));
            break;
        case ContactTileAction::generateMasterPasswordBackupCode:
            co_await onGenerateMasterPasswordBackupCodePressed(std::move(contact), std::move(stillShown));
            break;
        case ContactTileAction::reinvite:
            co_await onReinvitePressed(std::move(contact), std::move(stillShown));
            break;
        case ContactTileAction::edit:
            co_await onEditPressed(std::move(contact));
            break;
        case ContactTileAction::delete_:
            co_await onDeletePressed(std::move(contact));
            break;
        case ContactTileAction::giveBackupOfMyMasterPassword:
            co_await onSendBackupOfMyMasterPasswordToTrustedContact(std::move(contact));
            break;
    }
}

}  // namespace kelvaro
