/*
 * Holds the state and decisions behind the creation pages, without touching a widget. Navigation,
 * toasts and the stories that create vaults are passed in as functions, and a choice whose
 * function is missing is not offered. Setters emit changed only when something differs, and the
 * page then reads the state again. The stories answer through callbacks that hold copies of what
 * they need, because the page and its view model may be gone before a story ends.
 */
#include "gui/pages/vault_creation/vault_creation_view_models.h"

#include "gui/l10n/exception_translations.h"
#include "gui/l10n/localization.h"

#include <QCoreApplication>
#include <QPointer>

namespace kelvaro {

// ---- Kind of vault ----

CreateVaultViewModel::CreateVaultViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _dependencies(std::move(dependencies)) {}

// Personal is offered unconditionally; pro needs the story that creates it.
bool CreateVaultViewModel::offers(CreateVaultChoice choice) const {
    return choice == CreateVaultChoice::personal || static_cast<bool>(_dependencies.storyCreateProVaultWithPreconfig);
}

void CreateVaultViewModel::choose(CreateVaultChoice choice) {
    // A repeated choice causes no redraw, and a choice not offered is refused even if a caller
    // asks for it.
    if (choice == _choice || !offers(choice)) return;
    _choice = choice;
    emit changed();
}

void CreateVaultViewModel::onCancelPressed() {
    if (_dependencies.popToRoot) _dependencies.popToRoot();
}

QCoro::Task<void> CreateVaultViewModel::onContinuePressed() {
    if (_choice == CreateVaultChoice::personal) {
        if (_dependencies.openCreatePersoVault) _dependencies.openCreatePersoVault();
        co_return;
    }
    co_await onChooseCreateProVault();
}

QCoro::Task<void> CreateVaultViewModel::onChooseCreateProVault() {
    // Copied so that the callbacks need not capture this view model.
    const auto toast = _dependencies.errorToast;
    if (!_dependencies.storyCreateProVaultWithPreconfig) {
        if (toast) toast(genericErrorText());
        co_return;
    }
    const auto openManual = _dependencies.openCreateProVault;
    CreateProVaultWithPreconfigCallbacks callbacks;
    callbacks.loaderText = [](QString company) { return proSetupBankVerification(company); };
    // The outcomes differ in where the user lands. No preset opens the manual form, and a server
    // not found shows its message first and then opens the form. A failed host lookup, an
    // unregistered server or another failure only shows a message, so the user stays on this page
    // and can try again.
    callbacks.onNoPreset = [openManual] {
        if (openManual) openManual();
    };
    callbacks.onServerNotFound = [toast, openManual](QString text) {
        if (toast) toast(text);
        if (openManual) openManual();
    };
    callbacks.onHostLookupFailed = [toast] {
        if (toast) toast(qtTrId("create_vault_pro_dns_failed"));
    };
    callbacks.onServerNotRegistered = [toast] {
        if (toast) toast(qtTrId("create_vault_pro_not_registered"));
    };
    callbacks.onOtherFailure = [toast] {
        if (toast) toast(genericErrorText());
    };
    callbacks.onSuccess = [open = _dependencies.openProVaultEmailSetup](ProVaultConfig config, QString url) {
        if (open) open(std::move(config), std::move(url));
    };
    auto story = _dependencies.storyCreateProVaultWithPreconfig(std::move(callbacks));
    // No member is used after this point, so the coroutine needs no check that the view model
    // still exists.
    co_await std::move(story);
}

// ---- Way to a personal vault ----

CreatePersoVaultViewModel::CreatePersoVaultViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _dependencies(std::move(dependencies)) {}

// Each choice is tied to the function that opens its page.
bool CreatePersoVaultViewModel::offers(PersoVaultCreationChoice choice) const {
    switch (choice) {
        case PersoVaultCreationChoice::virgin:
            return static_cast<bool>(_dependencies.openVirgin);
        case PersoVaultCreationChoice::sync:
            return static_cast<bool>(_dependencies.openPairing);
        case PersoVaultCreationChoice::recover:
            return static_cast<bool>(_dependencies.openRecover);
    }
    return false;
}

void CreatePersoVaultViewModel::choose(PersoVaultCreationChoice choice) {
    if (choice == _choice || !offers(choice)) return;
    _choice = choice;
    emit changed();
}

void CreatePersoVaultViewModel::onBackPressed() {
    if (_dependencies.back) _dependencies.back();
}

void CreatePersoVaultViewModel::onContinuePressed() {
    const auto& open = _choice == PersoVaultCreationChoice::virgin ? _dependencies.openVirgin
                       : _choice == PersoVaultCreationChoice::sync ? _dependencies.openPairing
                                                                   : _dependencies.openRecover;
    // choose refuses what is not offered, but the starting choice does not pass through it, so the
    // function is still tested here.
    if (open) open();
}

// ---- New empty personal vault ----

CreateVirginVaultViewModel::CreateVirginVaultViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _dependencies(std::move(dependencies)) {}

// Returns the message to show, or nothing when the name is acceptable. The empty case comes first,
// so isTaken is not asked about an empty name; without isTaken, only emptiness is checked.
std::optional<QString> newVaultNameError(const QString& name, const std::function<bool(const QString&)>& isTaken) {
    if (name.isEmpty()) return qtTrId("dialog_field_required");
    if (isTaken && isTaken(name)) return qtTrId("vault_name_already_in_use_exception").arg(name);
    return std::nullopt;
}

std::optional<QString> CreateVirginVaultViewModel::_validate(const QString& name) const {
    return newVaultNameError(name, _dependencies.isVaultNameTaken);
}

void CreateVirginVaultViewModel::setName(const QString& name) {
    // The error is compared as well as the name. An empty name that has no error yet still goes on
    // to receive the "required" message, and an unchanged name is updated if it has been taken in
    // the meantime.
    if (name == _state.name && _state.nameError == _validate(name)) return;
    _state.name = name;
    _state.nameNonEmpty = !name.isEmpty();
    _state.nameError = _validate(name);
    emit changed();
}

void CreateVirginVaultViewModel::setTermsAccepted(bool accepted) {
    if (accepted == _state.termsAccepted) return;
    _state.termsAccepted = accepted;
    emit changed();
}

void CreateVirginVaultViewModel::onTermsTextPressed() {
    if (_dependencies.openTermsOfUse) _dependencies.openTermsOfUse();
}

void CreateVirginVaultViewModel::onBackPressed() {
    if (_dependencies.back) _dependencies.back();
}

QCoro::Task<void> CreateVirginVaultViewModel::onFinishPressed() {
    if (!canSubmit()) co_return;
    // Checked again because the name may have been taken since it was typed.
    _state.nameError = _validate(_state.name);
    if (_state.nameError) {
        emit changed();
        co_return;
    }
    // Announced before the story starts, so the page can redraw for the time it runs.
    _state.creating = true;
    emit changed();

    // onCreated returns to the root page, which can destroy this view model while callbacks are
    // still to come. They therefore work on a copy of the dependencies.
    const auto deps = _dependencies;
    StoryCreatePersoVaultCallbacks callbacks;
    // The name is captured as submitted, so typing during the creation does not alter the message.
    callbacks.onNameTaken = [toast = deps.errorToast, name = _state.name] {
        if (toast) toast(qtTrId("vault_name_already_in_use_exception").arg(name));
    };
    callbacks.onCreated = [deps](QString name) {
        if (deps.successToast) deps.successToast(qtTrId("vault_created").arg(name));
        if (deps.popToRoot) deps.popToRoot();
    };
    callbacks.onDone = [deps] {
        if (deps.openVaultScreen) deps.openVaultScreen(VaultScreenOptions{true, false});
    };
    callbacks.onError = [toast = deps.errorToast](StoryFailure failure) {
        if (toast) toast(errorText(failure.get()));
    };
    QPointer<CreateVirginVaultViewModel> self(this);
    auto story = _dependencies.storyCreatePersoVault(_state.name, std::move(callbacks));
    co_await std::move(story);
    // The view model may have been destroyed during the wait, so its members are touched only
    // after this check.
    if (!self) co_return;
    _state.creating = false;
    emit changed();
}

}  // namespace kelvaro
