#pragma once
// The new trusted contact flow without widgets: naming the contact and generating the
// invitation, the texts of the invitation page, typing a contact's code, and choosing the name
// under which the inviter appears.

#include "business_logic/external_models/perso_server/trusted_contact_data.h"
#include "business_logic/stories/trusted_contacts/trusted_contact_stories.h"
#include "gui/l10n/localization.h"
#include "gui/l10n/retranslate.h"
#include "gui/pages/contacts/contact_list_view_model.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kelvaro {

enum class ContactNameError { required, taken };
QString contactNameErrorText(ContactNameError error);
// Empty is refused; the name the page started with is accepted; any other name of the list
// (same case, untrimmed) is taken.
std::optional<ContactNameError> contactNameError(const QString& name, const ContactList& contacts,
                                                 const std::optional<QString>& initialName = std::nullopt);

// The expiry as the pages show it, "yMd" and 24-hour "Hm" in the language, as the server gave
// it (no time-zone conversion).
QString expiryDateText(const DateTime& expiry, Language language = currentLanguage());
QString expiryTimeText(const DateTime& expiry, Language language = currentLanguage());

// The web application's form of the invitation link, for the message sent to someone away.
QString contactMessageLink(const QString& webAppHost, const QString& myName, const QString& code);
// The ready-made message of the invitation page.
QString invitationMessage(const QString& link, const DateTime& expiry);

struct NewContactState {
    QString contactName;
    QString myName;
    std::optional<ContactNameError> nameError;
    bool operator==(const NewContactState&) const = default;
};

class NewContactViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<ContactList()> contacts;
        // The current vault's name: the first "my name".
        QString myName;
        std::optional<QString> initialName;
        std::function<QCoro::Task<void>(QString contactName, std::optional<QString> initialName, QString myName,
                                        ContactCodeCallbacks)>
            invite;
        std::function<void(InvitationPage)> openInvitation;
        std::function<void(QString)> errorToast;
    };
    explicit NewContactViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const NewContactState& state() const { return _state; }
    void setContactName(const QString& text);
    void setMyName(const QString& text);
    // "Next": the invitation page opens when stillShown still holds after the story.
    QCoro::Task<void> next(std::function<bool()> stillShown = {});

signals:
    void changed();

private:
    Dependencies _d;
    NewContactState _state;
    bool _validated = false;
};

struct NewContactScanState {
    QString code;
    // The code field's message, once validated.
    std::optional<QString> error;
    bool operator==(const NewContactScanState&) const = default;
};

class NewContactScanViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<QCoro::Task<void>(QString code, RetrieveContactNameCallbacks)> retrieve;
        std::function<void(TrustedContactData)> openSetName;
        std::function<void(QString)> errorToast;
    };
    explicit NewContactScanViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const NewContactScanState& state() const { return _state; }
    void setCode(const QString& text);
    // A scanned link of the program: its code goes into the field.
    void onScanned(const QString& link);
    QCoro::Task<void> validate(std::function<bool()> stillShown = {});

signals:
    void changed();

private:
    void _check();

    Dependencies _d;
    NewContactScanState _state;
    bool _validated = false;
};

struct NewContactSetNameState {
    QString name;
    std::optional<ContactNameError> nameError;
    bool operator==(const NewContactSetNameState&) const = default;
};

class NewContactSetNameViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        TrustedContactData data;
        std::function<ContactList()> contacts;
        std::function<QCoro::Task<void>(TrustedContactData, QString name, ContactStoryCallbacks)> accept;
        // Back to the vault screen, closing the flow's pages.
        std::function<void()> finish;
        std::function<void(QString)> successToast;
        std::function<void(QString)> errorToast;
    };
    explicit NewContactSetNameViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const NewContactSetNameState& state() const { return _state; }
    void setName(const QString& text);
    QCoro::Task<void> validate();

signals:
    void changed();

private:
    Dependencies _d;
    NewContactSetNameState _state;
    bool _validated = false;
};

}  // namespace kelvaro
