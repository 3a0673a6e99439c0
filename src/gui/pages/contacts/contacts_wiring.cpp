/*
 * Connects the trusted-contact pages to one device environment and one window. The view models get
 * their work as functions, and such a function starts a story, opens a dialog, pushes a screen or
 * shows a toast. Stories that need a confirmation take it as a function as well, and the questions
 * about a contact end in askAboutContact. A window without a navigator answers a question with no,
 * or with no value. The story functions share ownership of the environment, while the helpers that
 * only read the contact list hold it weakly and fall back to an empty result.
 */
#include "gui/pages/contacts/contacts_wiring.h"

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/trusted_contacts/perso_data_backup_stories.h"
#include "business_logic/stories/trusted_contacts/perso_password_backup_config.h"
#include "business_logic/stories/trusted_contacts/perso_password_backup_stories.h"
#include "business_logic/stories/trusted_contacts/trusted_contact_stories.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/navigator.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/adapters/opened_vault_screen.h"
#include "gui/pages/contacts/contact_code_pages.h"
#include "gui/pages/contacts/contact_list_view.h"
#include "gui/pages/contacts/forgotten_password_config.h"
#include "gui/pages/contacts/new_contact_screens.h"

#include <variant>

namespace kelvaro {

namespace {

// Gives the dialog host of the window's navigator, or null when there is no navigator. Callers
// must test for null, and they turn it into a refusal: false for a question, no value for a name
// or a contact.
DialogHost* contactDialogs(const WindowServices& window) {
    auto* navigator = window.navigator();
    return navigator ? &navigator->dialogs() : nullptr;
}

// The window services are copied into the returned function, so it can be stored in a view model
// and called after the caller's own copy is gone. errorToast works the same way.
std::function<void(QString)> successToast(WindowServices window) {
    return [window](QString text) { window.toasts().success(text); };
}

std::function<void(QString)> errorToast(WindowServices window) {
    return [window](QString text) { window.toasts().error(text); };
}

// Takes charge of the dialog: it goes to the host, or is deleted here when there is no host, since
// nothing else would own it. A null dialog also ends in false, and deleting null does nothing.
QCoro::Task<bool> open(WindowServices window, ConfirmationDialog* dialog) {
    auto* host = contactDialogs(window);
    if (!host || !dialog) {
        delete dialog;
        co_return false;
    }
    // The answer is an optional. A dialog closed without one counts as no, so only an explicit
    // true lets an action go on.
    const auto answer = co_await host->open(dialog);
    co_return answer.value_or(false);
}

// The dialogs asked before a contact's actions. Every task is bound before it is awaited: this
// compiler destroys twice the temporaries of an awaited call.
QCoro::Task<bool> askAboutContact(WindowServices window, ContactQuestion question, QString name) {
    // Deletion has to be handled first: contactQuestionDialog returns null for it, and open would
    // turn that null into a no without asking anything.
    if (question == ContactQuestion::deletion) {
        auto* host = contactDialogs(window);
        if (!host) co_return false;
        // The name is captured by value, as the dialog calls this function when it needs the text.
        // arg puts the name where the translation has its lowest-numbered marker, such as %1.
        TextFn message = [name] { return qtTrId("contacts_delete_message").arg(name); };
        TextFn title = [] { return qtTrId("contacts_delete_title"); };
        auto ask = showDeletionConfirmationDialog(*host, message, title);
        co_return co_await std::move(ask);
    }
    auto ask = open(window, contactQuestionDialog(question, name));
    co_return co_await std::move(ask);
}

// No value means there is no new name. A window without a dialog host gives the same answer as
// Cancel, and the caller cannot tell them apart.
QCoro::Task<std::optional<QString>> askNewContactName(WindowServices window, QString currentName) {
    auto* host = contactDialogs(window);
    if (!host) co_return std::nullopt;
    TextFn label = [] { return qtTrId("contacts_new_name_label"); };
    auto ask = showTextEditionDialog(*host, label, currentName);
    co_return co_await std::move(ask);
}

// Goes through open, so a missing host or a dialog closed without an answer counts as a refusal.
QCoro::Task<bool> confirmDeactivation(WindowServices window, QString name) {
    auto ask = open(window, forgottenPasswordDeactivationDialog(name));
    co_return co_await std::move(ask);
}

// The result is the id of the chosen contact, not its name, because TrustedContactPicker finishes
// with the data of the selected item. No value stands both for a cancelled choice and for a window
// without a dialog host.
QCoro::Task<std::optional<QString>> pickContact(WindowServices window, ContactList candidates) {
    auto* host = contactDialogs(window);
    if (!host) co_return std::nullopt;
    auto pick = showTrustedContactPicker(*host, candidates);
    co_return co_await std::move(pick);
}

// Reads the list at each call instead of copying it once, so a page that is already open sees
// later changes. The function holds the environment weakly; once the environment is gone, the
// answer is an empty list.
std::function<ContactList()> currentContacts(const std::shared_ptr<DeviceEnvironment>& environment) {
    return [weak = std::weak_ptr<DeviceEnvironment>(environment)] {
        const auto held = weak.lock();
        return held ? held->vaultListStates->trustedContactListState.value() : ContactList{};
    };
}

// Shared by the scan path and the link path, so both accept a new contact through the same story.
// accept holds the environment strongly and keeps it alive for as long as the name page keeps that
// function, whereas contacts reads through a weak pointer.
NewContactSetNameViewModel::Dependencies setNameDependencies(std::shared_ptr<DeviceEnvironment> environment,
                                                             const WindowServices& window, TrustedContactData data) {
    NewContactSetNameViewModel::Dependencies d;
    d.data = std::move(data);
    d.contacts = currentContacts(environment);
    d.accept = [environment](TrustedContactData contact, QString name, ContactStoryCallbacks cb) {
        return storyChooseNewContactName(environment, std::move(contact), std::move(name), std::move(cb));
    };
    d.finish = [window] { backToVaultScreen(window); };
    d.successToast = successToast(window);
    d.errorToast = errorToast(window);
    return d;
}

// Serves both a reinvitation from the list and a new invitation from the add menu. The closing
// function copies window, because the reference may no longer be valid when the screen is closed.
void openInvitation(const WindowServices& window, QString webAppHost, InvitationPage page) {
    window.push(
        new NewContactQRScreen(std::move(page), std::move(webAppHost), [window] { backToVaultScreen(window); }));
}

// The name page of an invitation read from a link, awaited until it is closed.
QCoro::Task<void> showContactNamePage(std::weak_ptr<DeviceEnvironment> weak, WindowServices window,
                                      TrustedContactData data) {
    // The pointer is locked once and held by the coroutine until the page is closed, so the
    // environment cannot vanish while a name is being chosen. If the environment or the navigator
    // is already gone, the link's data is dropped and no page appears.
    const auto env = weak.lock();
    auto* navigator = window.navigator();
    if (!env || !navigator) co_return;
    // The page has no result to give, hence monostate: only its closing is awaited. The chosen
    // name travels through the accept function of the dependencies instead.
    auto shown = navigator->pushForResult<std::monostate>(
        new NewContactSetNameScreen(setNameDependencies(env, window, std::move(data))));
    co_await std::move(shown);
}

}  // namespace

// Returns a new dialog that the caller must hand on or delete. The first text is the refusing
// button, the second the message and the third the confirming button. The switch has no default,
// so a compiler can point out an enumerator added without a case.
ConfirmationDialog* contactQuestionDialog(ContactQuestion question, const QString& name) {
    ConfirmationOptions options;
    switch (question) {
        case ContactQuestion::entrustDataBackup:
            options.title = [] { return qtTrId("contacts_entrust_data_backup"); };
            return new ConfirmationDialog([] { return qtTrId("dialog_cancel"); },
                                          [name] { return qtTrId("contacts_entrust_data_backup_message").arg(name); },
                                          [] { return qtTrId("contacts_proceed"); }, options);
        case ContactQuestion::revokeDataBackup:
            options.title = [] { return qtTrId("contacts_revoke_data_backup"); };
            return new ConfirmationDialog([] { return qtTrId("dialog_cancel"); },
                                          [name] { return qtTrId("contacts_revoke_data_backup_message").arg(name); },
                                          [] { return qtTrId("contacts_proceed"); }, options);
        case ContactQuestion::revokeMasterPasswordBackup:
            options.title = [] { return qtTrId("contacts_revoke_password_backup"); };
            return new ConfirmationDialog(
                [] { return qtTrId("dialog_cancel"); },
                [name] { return qtTrId("contacts_revoke_password_backup_message").arg(name); },
                [] { return qtTrId("contacts_proceed"); }, options);
        // The name goes into the confirm button as well as the message, so both functions carry
        // their own copy of it.
        case ContactQuestion::identity:
            options.title = [] { return qtTrId("contacts_identity_title"); };
            // The amber button, as every amber button of a dialog is.
            options.confirmRole = "warning";
            return new ConfirmationDialog([] { return qtTrId("dialog_cancel"); },
                                          [name] { return qtTrId("contacts_identity_message").arg(name); },
                                          [name] { return qtTrId("contacts_identity_confirm").arg(name); }, options);
        case ContactQuestion::deletion:
            return nullptr;  // the common deletion dialog
        // The buttons are two answers rather than cancel and proceed: the old version sits on the
        // cancel side and gives false, the new one gives true. Closing the dialog without a choice
        // also becomes false in open, so it is treated as the old version. The name is not used
        // here.
        case ContactQuestion::appVersion: {
            // As written, not in capitals.
            options.cancelCase = CaptionCase::asWritten;
            options.confirmCase = CaptionCase::asWritten;
            return new ConfirmationDialog([] { return qtTrId("contacts_version_old"); },
                                          [] { return qtTrId("contacts_version_question"); },
                                          [] { return qtTrId("contacts_version_new"); }, options);
        }
    }
    // Reached only by a value outside the enumeration, since each case returns. open then reads
    // the null as a refusal.
    return nullptr;
}

// As with contactQuestionDialog, the caller has to take the dialog over; confirmDeactivation does
// so by passing it to open.
ConfirmationDialog* forgottenPasswordDeactivationDialog(const QString& name) {
    ConfirmationOptions options;
    options.title = [] { return qtTrId("contacts_forgotten_deactivation_title"); };
    options.confirmRole = "warning";
    return new ConfirmationDialog([] { return qtTrId("dialog_cancel"); },
                                  [name] { return qtTrId("contacts_forgotten_deactivation_message").arg(name); },
                                  [] { return qtTrId("contacts_proceed"); }, options);
}

// Fills the dependencies of the view model and moves them into the view. The functions capture env
// and window by value, since they run after this call has returned.
ContactListView* makeContactListView(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                                     QString webAppHost, QWidget* parent) {
    const auto env = environment;
    ContactListViewModel::Dependencies d;
    // A plain pointer into the environment, which does not keep it alive. The story functions
    // below do: they sit in the same struct and each holds a shared pointer. If they were all made
    // weak, nothing here would protect this pointer.
    d.contacts = &env->vaultListStates->trustedContactListState;
    // Holds the environment weakly, as it only reads. Once the environment is gone, no warning is
    // shown.
    d.shouldShowPasswordBackupWarning = [weak = std::weak_ptr<DeviceEnvironment>(env)](const ContactList& contacts) {
        const auto held = weak.lock();
        if (!held) return false;
        return shouldShowPasswordBackupWarning(*held, contacts);
    };
    // The lambda received its own copies, so it moves them on. The story takes the question as a
    // function and can therefore ask it at its own moment, not only before it starts.
    d.initDataBackup = [env](ContactPtr c, ContactListViewModel::Confirm confirm, ContactStoryCallbacks cb) {
        return storyInitDataBackupWithContact(env, std::move(c), std::move(confirm), std::move(cb));
    };
    d.cancelDataBackup = [env](ContactPtr c, ContactListViewModel::Confirm confirm, ContactStoryCallbacks cb) {
        return storyCancelDataBackupWithContact(env, std::move(c), std::move(confirm), std::move(cb));
    };
    d.cancelMasterPasswordBackup = [env](ContactPtr c, ContactListViewModel::Confirm confirm,
                                         ContactStoryCallbacks cb) {
        return storyCancelMasterPasswordBackupWithContact(env, std::move(c), std::move(confirm), std::move(cb));
    };
    // Unlike its neighbours, this story takes no Confirm, so it has no question to ask through the
    // view model.
    d.initMasterPasswordBackup = [env](ContactPtr c, ContactStoryCallbacks cb) {
        return storyInitMasterPasswordBackupWithContact(env, std::move(c), std::move(cb));
    };
    d.generateDataBackupCode = [env](ContactPtr c, ContactListViewModel::Confirm identity, ContactCodeCallbacks cb) {
        return storyGenerateContactDataBackupCode(env, std::move(c), std::move(identity), std::move(cb));
    };
    // identity and recent have the same type, so the compiler would accept them swapped. Their
    // order must match both the view model's call and the story's parameters.
    d.generateMasterPasswordBackupCode = [env](ContactPtr c, ContactListViewModel::Confirm identity,
                                               ContactListViewModel::Confirm recent, ContactCodeCallbacks cb) {
        return storyGenerateContactMasterPasswordBackupCode(env, std::move(c), std::move(identity), std::move(recent),
                                                            std::move(cb));
    };
    d.reinvite = [env](ContactPtr c, ReinviteCallbacks cb) {
        return storyReinviteTrustedContact(env, std::move(c), std::move(cb));
    };
    d.editName = [env](ContactPtr c, QString name, ContactStoryCallbacks cb) {
        return storyEditTrustedContactName(env, std::move(c), std::move(name), std::move(cb));
    };
    d.deleteContact = [env](ContactPtr c, ContactListViewModel::Confirm confirm, ContactStoryCallbacks cb) {
        return storyDeleteTrustedContact(env, std::move(c), std::move(confirm), std::move(cb));
    };
    d.ask = [window](ContactQuestion question, QString name) {
        return askAboutContact(window, question, std::move(name));
    };
    d.askNewName = [window](QString currentName) { return askNewContactName(window, std::move(currentName)); };
    d.openDataBackupToRestore = [window](ContactCodePage page) {
        window.push(new ContactBackupToRestoreScreen(std::move(page), [window] { backToVaultScreen(window); }));
    };
    d.openMasterPasswordToRestore = [window](ContactCodePage page) {
        window.push(new ContactMasterPasswordToRestoreScreen(std::move(page), [window] { backToVaultScreen(window); }));
    };
    d.openInvitation = [window, webAppHost](InvitationPage page) {
        openInvitation(window, webAppHost, std::move(page));
    };
    // The steps are chained by functions: the scan page passes a code to retrieve, the data found
    // goes to openSetName, and the name page then accepts the contact. env and window are copied
    // again at each level, because an inner function may run after the outer one has ended.
    d.openScan = [env, window] {
        NewContactScanViewModel::Dependencies scan;
        scan.retrieve = [env](QString code, RetrieveContactNameCallbacks cb) {
            return storyRetrieveContactName(env, std::move(code), std::move(cb));
        };
        scan.openSetName = [env, window](TrustedContactData data) {
            window.push(new NewContactSetNameScreen(setNameDependencies(env, window, std::move(data))));
        };
        scan.errorToast = errorToast(window);
        window.push(new NewContactScanScreen(std::move(scan)));
    };
    d.openNewContact = [env, window, webAppHost] {
        NewContactViewModel::Dependencies invite;
        invite.contacts = currentContacts(env);
        // Copied when the page opens, unlike contacts, which is read on demand. If the vault's
        // name changes while the page is open, the page keeps the earlier one.
        invite.myName = env->vaultListStates->currentVaultNameState.value();
        invite.invite = [env](QString contactName, std::optional<QString> initialName, QString myName,
                              ContactCodeCallbacks cb) {
            return storyInviteNewTrustedContact(env, std::move(contactName), std::move(initialName), std::move(myName),
                                                std::move(cb));
        };
        invite.openInvitation = [window, webAppHost](InvitationPage page) {
            openInvitation(window, webAppHost, std::move(page));
        };
        invite.errorToast = errorToast(window);
        window.push(new NewContactScreen(std::move(invite)));
    };
    d.successToast = successToast(window);
    d.errorToast = errorToast(window);
    return new ContactListView(std::move(d), parent);
}

// Arranged like makeContactListView: the plain contacts pointer relies on activate and deactivate,
// which hold the environment strongly. The picker and the confirmation need only the window.
QWidget* makeForgottenPasswordConfig(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                                     QWidget* parent) {
    const auto env = environment;
    ForgottenPasswordConfigViewModel::Dependencies d;
    d.contacts = &env->vaultListStates->trustedContactListState;
    d.activate = [env](std::function<QCoro::Task<std::optional<QString>>()> pick,
                       ForgottenPasswordProcedureCallbacks cb) {
        return storyActivatForgottenPasswordProcedure(env, std::move(pick), std::move(cb));
    };
    // This story takes the contact's id, whereas the stories of the contact list take the contact
    // itself.
    d.deactivate = [env](QString id, std::function<QCoro::Task<bool>()> confirm,
                         ForgottenPasswordProcedureCallbacks cb) {
        return storyDeactivatForgottenPasswordProcedure(env, std::move(id), std::move(confirm), std::move(cb));
    };
    d.pickContact = [window](ContactList candidates) { return pickContact(window, std::move(candidates)); };
    d.confirmDeactivation = [window](QString name) { return confirmDeactivation(window, std::move(name)); };
    d.successToast = successToast(window);
    d.errorToast = errorToast(window);
    return new PersonalForgottenPasswordConfig(std::move(d), parent);
}

// The success callback holds the environment weakly, so callbacks kept ready for a link do not
// keep the device's environment alive through it.
ContactProtocolCallbacks contactLinkCallbacks(
    std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
    std::function<QCoro::Task<std::optional<std::int64_t>>()> choosePersonalVault) {
    ContactProtocolCallbacks cb;
    cb.contactProtocolRequestChooseVaultToUnlock = std::move(choosePersonalVault);
    cb.contactProtocolOnSuccess = [weak = std::weak_ptr<DeviceEnvironment>(environment),
                                   window](TrustedContactData data) {
        // The task is returned, not detached, so whoever handles the link can wait until the name
        // page is closed.
        return showContactNamePage(weak, window, std::move(data));
    };
    // The text is looked up when the error happens, not when the callbacks are built, so the toast
    // follows the language in use at that moment.
    cb.contactProtocolOnBadFormat = [window] { window.toasts().error(qtTrId("contacts_link_bad_format")); };
    cb.contactProtocolBadCodeError = [window] { window.toasts().error(qtTrId("contacts_invalid_code")); };
    cb.contactProtocolOnSelfInvitationError = [window] { window.toasts().error(qtTrId("contacts_self_invitation")); };
    cb.contactProtocolOnInvitationRevokedError = [window] {
        window.toasts().error(qtTrId("contacts_invitation_cancelled"));
    };
    return cb;
}

}  // namespace kelvaro
