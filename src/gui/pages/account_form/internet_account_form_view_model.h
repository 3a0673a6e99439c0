#pragma once
// The one form that creates and edits an internet account: title, login, password with its
// feedback, addresses, note, one-time-password key and folder. It only collects values: a
// valid submit hands them to the page, which runs the story.

#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/external_models/server_records/website_config.h"
#include "business_logic/services/password/kelvaro_zxcvbn.h"
#include "business_logic/stories/elements/element_stories.h"
#include "foundation/observable.h"
#include "gui/values/strength_weigher.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

// tooLong: a value longer than the synchronisation can carry (kMaxElementValueLength).
enum class AccountFormError { required, severalEmptyUrls, invalidUrl, tooLong };
// In the current language.
QString accountFormErrorText(AccountFormError error);

// A text the standard URI parser accepts (a text without scheme is accepted).
bool isAcceptedUrl(const QString& text);

// "Website address (URL)", followed by the position from 1 when there are several fields.
QString urlFieldLabel(int index, int count);

struct AccountUrlField {
    // Names the field across renders: positions change when a field is removed.
    int key = 0;
    QString text;
    std::optional<AccountFormError> error;
    bool operator==(const AccountUrlField&) const = default;
};

struct InternetAccountFormState {
    QString name;
    QString login;
    QString password;
    QString note;
    std::vector<AccountUrlField> urls;
    std::optional<TotpUrlDescriptor> totp;
    bool noteShown = false;
    bool obscured = true;
    bool passwordFocused = false;
    // The estimator's feedback on the password; suggestions each once, in their first order.
    QString warning;
    QStringList suggestions;
    QString parentID;
    std::optional<AccountFormError> nameError;
    std::optional<AccountFormError> noteError;
    bool submitEnabled = true;
    bool operator==(const InternetAccountFormState&) const = default;
};

enum class AccountFormAddEntry { url, note, totp };

class InternetAccountFormViewModel final : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        // Values shown at first; none gives empty fields and one empty address.
        std::shared_ptr<const InternetAccountState> initialAccount;
        // Creation: Enter moves to the next field. Edition: Enter submits.
        bool isCreation = true;
        bool showWebsiteSuggestions = false;
        bool withFolderPicker = false;
        // Called once per valid submit while submitting is enabled.
        std::function<void(NewInternetAccount)> onSubmit;
    };
    struct Dependencies {
        // The websites to suggest, in their order.
        std::function<std::vector<WebsiteConfig>()> websites;
        // Calls back whenever that list changes, so that a list that arrives after the title was
        // typed is offered at once; none: the list is read at each change of the form only.
        std::function<Subscription(std::function<void()> onChange)> followWebsites;
        // The vault's known logins for a typed text.
        std::function<QStringList(const QString& typed)> loginSuggestions;
        zxcvbn::FeedbackTranslation feedback = KelvaroZxcvbn::englishTranslations();
        // The generator sheet: the chosen password or nothing.
        std::function<QCoro::Task<std::optional<QString>>()> openGenerator;
        // True to drop the one-time-password key.
        std::function<QCoro::Task<bool>()> confirmTotpDeletion;
        // The set-up page of a one-time-password key; without it the form offers none.
        std::function<QCoro::Task<std::optional<TotpUrlDescriptor>>()> openTotpSetup;
        // The display name of a folder of the vault.
        std::function<QString(const QString& folderId)> folderName;
    };

    // The longest password weighed within the keystroke that changed it; a longer one is weighed
    // on a worker at each change, its feedback shown a moment later.
    static constexpr qsizetype kWeighedAtOnce = 40;

    InternetAccountFormViewModel(Inputs inputs, Dependencies dependencies, QObject* parent = nullptr);
    ~InternetAccountFormViewModel() override;

    const InternetAccountFormState& state() const { return _state; }
    bool isCreation() const { return _inputs.isCreation; }
    bool showWebsiteSuggestions() const { return _inputs.showWebsiteSuggestions; }
    bool withFolderPicker() const { return _inputs.withFolderPicker; }

    std::vector<WebsiteConfig> websiteSuggestions() const;
    QStringList loginSuggestions() const;
    // The entries of "Add a field", in their order.
    std::vector<AccountFormAddEntry> addEntries() const;
    QString folderName() const;
    // The values the form would submit.
    NewInternetAccount values() const;

    void setName(const QString& text);
    void setLogin(const QString& text);
    void setPassword(const QString& text);
    void setNote(const QString& text);
    void setUrl(int key, const QString& text);
    void setObscured(bool obscured);
    void setPasswordFocused(bool focused);
    void setParentID(const QString& folderId);
    void setSubmitEnabled(bool enabled);
    // The language changed: the estimator speaks the new one.
    void setFeedbackTexts(zxcvbn::FeedbackTranslation feedback);

    void selectWebsite(const WebsiteConfig& website);
    void selectLogin(const QString& login);
    void addUrl();
    void removeUrl(int key);
    void showNote();
    QCoro::Task<void> openGenerator();
    QCoro::Task<void> deleteTotp();
    QCoro::Task<void> addTotp();
    // Validates every field; a valid form goes to onSubmit.
    void submit();

signals:
    void changed();

private:
    static QCoro::Task<void> _openGenerator(QPointer<InternetAccountFormViewModel> self);
    static QCoro::Task<void> _deleteTotp(QPointer<InternetAccountFormViewModel> self);
    static QCoro::Task<void> _addTotp(QPointer<InternetAccountFormViewModel> self);

    void _buildEstimator();
    // Weighs the password standing, at once or on the worker by its length.
    void _weigh();
    void _show(const zxcvbn::Result& result);
    // Fills the errors; true when every field is valid.
    bool _validate();
    void _revalidateIfShown();
    AccountUrlField _newUrl(QString text);

    Inputs _inputs;
    Dependencies _dependencies;
    InternetAccountFormState _state;
    std::shared_ptr<const KelvaroZxcvbn> _estimator;
    StrengthWeigher _weigher;
    int _nextUrlKey = 0;
    // Errors show from the first submit on and then follow the typing.
    bool _errorsShown = false;
    Subscription _websitesFollowed;
};

}  // namespace kelvaro
