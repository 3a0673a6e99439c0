#pragma once
// The logic of the vault creation pages: the kind of vault, the way to get a personal vault,
// and the new empty personal vault with its name and the terms of use.

#include "business_logic/external_models/vault_list/pro_vault_config.h"
#include "business_logic/stories/story_scope.h"
#include "gui/pages/vault_list/vault_list_view_model.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace kelvaro {

enum class CreateVaultChoice { personal, pro };
enum class PersoVaultCreationChoice { virgin, sync, recover };

// ---- Kind of vault ----

struct CreateProVaultWithPreconfigCallbacks {
    // The loader's text while the preset server of that company is verified.
    std::function<QString(QString companyName)> loaderText;
    std::function<void()> onNoPreset;
    // The preset server is not found: its exception's sentence.
    std::function<void(QString exceptionText)> onServerNotFound;
    std::function<void()> onHostLookupFailed;
    std::function<void()> onServerNotRegistered;
    std::function<void()> onOtherFailure;
    std::function<void(ProVaultConfig config, QString serverUrl)> onSuccess;
};
using StoryCreateProVaultWithPreconfig = std::function<QCoro::Task<void>(CreateProVaultWithPreconfigCallbacks)>;

class CreateVaultViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // None while this program has no pro set-up: the pro choice is then not offered.
        StoryCreateProVaultWithPreconfig storyCreateProVaultWithPreconfig;
        std::function<void()> openCreatePersoVault;
        // The manual set-up page, without an address.
        std::function<void()> openCreateProVault;
        std::function<void(ProVaultConfig, QString serverUrl)> openProVaultEmailSetup;
        std::function<void()> popToRoot;
        std::function<void(QString)> errorToast;
    };
    explicit CreateVaultViewModel(Dependencies dependencies, QObject* parent = nullptr);

    CreateVaultChoice choice() const { return _choice; }
    // A choice is offered only when its way exists (the pro set-up is given).
    bool offers(CreateVaultChoice choice) const;
    void choose(CreateVaultChoice choice);
    void onCancelPressed();
    QCoro::Task<void> onContinuePressed();
    // The pro way: the administrator's preset server when there is one, else the set-up page.
    QCoro::Task<void> onChooseCreateProVault();

signals:
    void changed();

private:
    Dependencies _dependencies;
    CreateVaultChoice _choice = CreateVaultChoice::personal;
};

// ---- Way to a personal vault ----

class CreatePersoVaultViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<void()> openVirgin;
        // The pairing page without a code.
        std::function<void()> openPairing;
        std::function<void()> openRecover;
        std::function<void()> back;
    };
    explicit CreatePersoVaultViewModel(Dependencies dependencies, QObject* parent = nullptr);

    PersoVaultCreationChoice choice() const { return _choice; }
    // A choice is offered only when its page is given.
    bool offers(PersoVaultCreationChoice choice) const;
    void choose(PersoVaultCreationChoice choice);
    void onBackPressed();
    void onContinuePressed();

signals:
    void changed();

private:
    Dependencies _dependencies;
    PersoVaultCreationChoice _choice = PersoVaultCreationChoice::virgin;
};

// ---- New empty personal vault ----

// The name of a new personal vault: "This field is required", or the name-taken text when a
// personal vault of this device has it (isTaken may be empty).
std::optional<QString> newVaultNameError(const QString& name, const std::function<bool(const QString&)>& isTaken);

struct StoryCreatePersoVaultCallbacks {
    std::function<void()> onNameTaken;
    std::function<void(QString name)> onCreated;
    // The new vault is the current vault.
    std::function<void()> onDone;
    // One of the program's exceptions; null for any other failure.
    std::function<void(StoryFailure)> onError;
};
using StoryCreatePersoVault = std::function<QCoro::Task<void>(QString name, StoryCreatePersoVaultCallbacks)>;

struct CreateVirginVaultState {
    QString name;
    bool nameNonEmpty = false;
    bool termsAccepted = false;
    bool creating = false;
    // Shown under the name once typed or submitted.
    std::optional<QString> nameError;
    bool operator==(const CreateVirginVaultState&) const = default;
};

class CreateVirginVaultViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Exact match against the personal vaults' names.
        std::function<bool(const QString&)> isVaultNameTaken;
        StoryCreatePersoVault storyCreatePersoVault;
        std::function<void(QString)> errorToast;
        std::function<void(QString)> successToast;
        std::function<void()> popToRoot;
        std::function<void(VaultScreenOptions)> openVaultScreen;
        std::function<void()> openTermsOfUse;
        std::function<void()> back;
    };
    explicit CreateVirginVaultViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const CreateVirginVaultState& state() const { return _state; }
    bool canSubmit() const { return _state.nameNonEmpty && _state.termsAccepted && !_state.creating; }

    void setName(const QString& name);
    void setTermsAccepted(bool accepted);
    void onTermsTextPressed();
    void onBackPressed();
    // The button, and Enter in the name field.
    QCoro::Task<void> onFinishPressed();

signals:
    void changed();

private:
    std::optional<QString> _validate(const QString& name) const;

    Dependencies _dependencies;
    CreateVirginVaultState _state;
};

}  // namespace kelvaro
