#pragma once
// Stories behind the element forms, tiles and menus of the vault screen: creating and editing
// internet accounts, secure codes, credit cards and IBANs; deleting them; copying a value;
// the password history; opening an account's address. They route to the orchestrator of the
// current vault, personal or pro, and never throw (but the synchronous history read).

#include "business_logic/external_models/totp/totp_url_descriptor.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/date_time.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class DeviceEnvironment;
class CredentialElementState;
class PaymentElement;
class InternetAccountState;
class UrlLauncher;
struct PasswordHistoryEntry;

// --- creation ---

struct AddElementCallbacks {
    std::function<void()> onError;
    std::function<void()> onSuccess;
};

struct NewInternetAccount {
    QString name;
    QString login;
    QString password;
    std::optional<QString> note;
    QString parentID;
    std::optional<TotpUrlDescriptor> totp;
    QStringList urls;
};
QCoro::Task<void> storyAddInternetAccount(std::shared_ptr<DeviceEnvironment> environment, NewInternetAccount values,
                                          AddElementCallbacks cb);

struct NewSecureCode {
    QString name;
    QString code;
    std::optional<QString> note;
    QString parentID;
};
QCoro::Task<void> storyAddSecureCode(std::shared_ptr<DeviceEnvironment> environment, NewSecureCode values,
                                     AddElementCallbacks cb);

struct CreditCardValues {
    QString cardTitle;
    QString cardNumber;
    QString nameOnCard;
    DateTime expiryDate;
    std::optional<QString> cvv;
    QString postalCode;
};
QCoro::Task<void> storyAddCreditCard(std::shared_ptr<DeviceEnvironment> environment, CreditCardValues values,
                                     AddElementCallbacks cb);

struct IbanValues {
    QString ibanTitle;
    QString ibanNumber;
    QString bic;
    QString holderName;
};
QCoro::Task<void> storyAddIban(std::shared_ptr<DeviceEnvironment> environment, IbanValues values,
                               AddElementCallbacks cb);

// --- edition: one edition event per changed field, then one synchronisation when any ---

struct EditElementCallbacks {
    std::function<void()> onError;
    std::function<void(bool hasChange)> onSuccess;
    // Internet accounts only: called once the editions are queued, before the synchronisation.
    std::function<void()> onEditsQueued;
};

struct InternetAccountValues {
    QString name;
    QString login;
    QString password;
    std::optional<QString> note;
    std::optional<TotpUrlDescriptor> totp;
    QStringList urls;
};
QCoro::Task<void> storyEditInternetAccount(std::shared_ptr<DeviceEnvironment> environment, QString id,
                                           InternetAccountValues values, EditElementCallbacks cb);

struct SecureCodeValues {
    QString name;
    QString code;
    std::optional<QString> note;
};
QCoro::Task<void> storyEditSecureCode(std::shared_ptr<DeviceEnvironment> environment, QString id,
                                      SecureCodeValues values, EditElementCallbacks cb);
QCoro::Task<void> storyEditCreditCard(std::shared_ptr<DeviceEnvironment> environment, QString id,
                                      CreditCardValues values, EditElementCallbacks cb);
QCoro::Task<void> storyEditIban(std::shared_ptr<DeviceEnvironment> environment, QString id, IbanValues values,
                                EditElementCallbacks cb);

// --- deletion ---

struct DeleteCredentialCallbacks {
    std::function<QCoro::Task<bool>()> confirm;
    // An internet account that still holds a one-time-password secret is not deleted.
    std::function<void()> onHasTotp;
    std::function<void()> onSuccess;
    std::function<void()> onError;
    // The partner's answers to a connector account's deletion.
    std::function<void()> onPending;
    std::function<void()> onDenied;
    std::function<void()> onCancelled;
    // The partner failed: remove the account from the vault without it?
    std::function<QCoro::Task<bool>()> confirmForce;
};
QCoro::Task<void> storyDeleteCredential(std::shared_ptr<DeviceEnvironment> environment,
                                        std::shared_ptr<const CredentialElementState> element,
                                        DeleteCredentialCallbacks cb);

struct DeletePaymentSecretCallbacks {
    std::function<QCoro::Task<bool>()> confirm;
    std::function<void()> onSuccess;
    std::function<void()> onError;
};
QCoro::Task<void> storyDeletePaymentSecret(std::shared_ptr<DeviceEnvironment> environment,
                                           std::shared_ptr<const PaymentElement> element,
                                           DeletePaymentSecretCallbacks cb);

// --- copy, history, restore, links ---

// What the copy and link stories reach besides the device environment.
struct ElementStoryServices {
    // The current vault's secure-clipboard preference (on when not given).
    std::function<bool()> shouldUseSecureClipboard;
    // The copy itself (not given: the secure clipboard).
    std::function<QCoro::Task<void>(QString text, bool isSensitive, bool useSecureClipboard)> copy;
    std::shared_ptr<UrlLauncher> urlLauncher;
    // Whether an "https" site asks for HTTP basic authentication (not given: asks the site).
    std::function<QCoro::Task<bool>(QUrl url)> isHttpBasicUrl;
};

struct PlainCallbacks {
    std::function<void()> onSuccess;
    std::function<void()> onError;
};
QCoro::Task<void> storyCopyToClipboard(std::shared_ptr<DeviceEnvironment> environment, ElementStoryServices services,
                                       std::optional<QString> text, bool isSensitive, PlainCallbacks cb);

// The account's former passwords; throws without a current vault.
std::vector<PasswordHistoryEntry> storyGetPasswordHistory(const std::shared_ptr<DeviceEnvironment>& environment,
                                                          const QString& accountId);

QCoro::Task<void> storyRestoreAccountPassword(std::shared_ptr<DeviceEnvironment> environment, QString accountId,
                                              QString password, PlainCallbacks cb);

struct OpenAccountLinkCallbacks {
    // A plain "http" address carrying credentials: open it anyway?
    std::function<QCoro::Task<bool>()> confirmInsecure;
    std::function<void()> onSuccess;
    std::function<void()> onError;
};
QCoro::Task<void> storyOpenAccountLink(std::shared_ptr<DeviceEnvironment> environment, ElementStoryServices services,
                                       std::shared_ptr<const InternetAccountState> account, QString url,
                                       OpenAccountLinkCallbacks cb);

}  // namespace kelvaro
