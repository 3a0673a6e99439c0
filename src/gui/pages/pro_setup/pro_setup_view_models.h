#pragma once
// The logic of the pro vault set-up pages: the company's set-up address, the user's
// professional e-mail, and the code the server e-mailed to confirm this device.

#include "business_logic/external_models/vault_list/pro_vault_config.h"
#include "business_logic/external_models/vault_list/vault_public_description.h"
#include "business_logic/stories/setup/pro_setup_story.h"
#include "foundation/observable.h"
#include "gui/pages/vault_creation/vault_creation_view_models.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kelvaro {

// The field checks; none when the text passes. An address passes with the scheme "http" or
// "https" and a host; an e-mail when it holds an address, whatever the case of its letters.
std::optional<QString> urlValidator(const QString& text);
std::optional<QString> emailValidator(const QString& text);

// ---- The set-up address ----

// The server check of a typed or linked address; the callbacks are those of the preset's
// check (no preset is never called).
using StoryCreateProVaultWithUrl =
    std::function<QCoro::Task<void>(QString setupUrl, CreateProVaultWithPreconfigCallbacks)>;

struct CreateProVaultState {
    QString url;
    // Under the field, until the next submission.
    std::optional<QString> fieldError;
    // Under the form, until the next submission.
    std::optional<QString> error;
    bool operator==(const CreateProVaultState&) const = default;
};

class CreateProVaultViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // The address the page opens with (a set-up link's), submitted once after the first frame.
        std::optional<QString> url;
        StoryCreateProVaultWithUrl storyCreateProVaultWithUrl;
        std::function<void(ProVaultConfig, QString serverUrl)> openProVaultEmailSetup;
        std::function<void()> back;
        std::function<void(std::function<void()>)> afterFrame;
    };
    explicit CreateProVaultViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const CreateProVaultState& state() const { return _state; }
    void setUrl(const QString& url);
    void onBackPressed();
    // The button, and Enter in the field: clears the error, checks the field, then onContinuePressed.
    QCoro::Task<void> submit();
    // The server check of the field's address; its outcome is the error text or the next page.
    QCoro::Task<void> onContinuePressed();

signals:
    void changed();

private:
    void _setError(std::optional<QString> error);

    Dependencies _dependencies;
    CreateProVaultState _state;
};

// ---- The professional e-mail ----

using StoryProSetupSubmitEmail = std::function<QCoro::Task<void>(QString email, ProSetupSubmitEmailCallbacks)>;

struct ProVaultEmailSetupState {
    QString email;
    std::optional<QString> fieldError;
    std::optional<QString> error;
    bool operator==(const ProVaultEmailSetupState&) const = default;
};

class ProVaultEmailSetupViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        ProVaultConfig bankConfig;
        QString url;
        // Bound to the configuration and the address above.
        StoryProSetupSubmitEmail storyProSetupSubmitEmail;
        // Back to the vault list, which opens the new vault by itself.
        std::function<void()> popToRoot;
        std::function<void(std::int64_t vaultIndex)> openEmailConfirmation;
        std::function<void()> back;
    };
    explicit ProVaultEmailSetupViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const ProVaultEmailSetupState& state() const { return _state; }
    const QString& bankName() const { return _dependencies.bankConfig.bankName; }
    void setEmail(const QString& email);
    void onBackPressed();
    // The button, and Enter in the field: clears the error, checks the field, then onContinuePressed.
    QCoro::Task<void> submit();
    // Enrols this device with the field's address; its outcome is the error text or the next page.
    QCoro::Task<void> onContinuePressed();

signals:
    void changed();

private:
    Dependencies _dependencies;
    ProVaultEmailSetupState _state;
};

// ---- The e-mailed code ----

using StoryProValidateEmail = std::function<QCoro::Task<void>(QString code, ProValidateEmailCallbacks)>;
using StoryProResendEmail = std::function<QCoro::Task<void>(ProResendEmailCallbacks)>;

struct EmailConfirmationState {
    // The vault's company and address; empty once the vault has left the list.
    QString bankName;
    QString email;
    QString code;
    std::optional<QString> error;
    // Raised each time the code field should take the focus.
    int focusRequests = 0;
    bool operator==(const EmailConfirmationState&) const = default;
};

class EmailConfirmationViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::int64_t vaultIndex = 0;
        Observable<std::vector<VaultPublicDescription>>* vaultList = nullptr;
        // Bound to the vault index.
        StoryProValidateEmail storyValidateEmail;
        StoryProResendEmail storyResendEmail;
        std::function<void()> popToRoot;
        std::function<void(QString)> errorToast;
        std::function<void(QString)> infoToast;
    };
    explicit EmailConfirmationViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const EmailConfirmationState& state() const { return _state; }
    void setCode(const QString& code);
    // "Validate", and Enter in the field: clears the error, then onValidatePressed (the code has no
    // format to check).
    QCoro::Task<void> submit();
    // Confirms this device with the field's code.
    QCoro::Task<void> onValidatePressed();
    QCoro::Task<void> onResendEmailPressed();

signals:
    void changed();

private:
    void _follow(const std::vector<VaultPublicDescription>& vaults);

    Dependencies _dependencies;
    EmailConfirmationState _state;
    Subscription _listSubscription;
};

}  // namespace kelvaro
