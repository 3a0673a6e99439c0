/*
 * Computes the state of the vault's settings page and starts the stories behind its rows. Setters
 * only launch a story; the new value comes back through an observable, whose subscription calls
 * refresh, and changed is emitted if the state differs. Rename, export and delete are coroutines
 * that pass the story a set of callbacks for questions and toasts. These callbacks hold copies of
 * the ports and never the view model, so they work after the page has closed.
 */
#include "gui/pages/settings/vault_settings_view_model.h"

#include "business_logic/stories/autolock/autolock_delay.h"
#include "foundation/async.h"

namespace kelvaro {

namespace {

// The toast ports may be left empty, and calling an empty std::function throws.
void call(const std::function<void(QString)>& toast, const QString& text) {
    if (toast) toast(text);
}

}  // namespace

VaultSettingsViewModel::VaultSettingsViewModel(VaultSettingsPorts ports, QObject* parent)
    : QObject(parent), _ports(std::move(ports)) {
    auto redraw = [this] { refresh(); };
    if (_ports.autolockDelay) _subscriptions.push_back(_ports.autolockDelay->subscribe(redraw));
    if (_ports.autolockMaxDelay) _subscriptions.push_back(_ports.autolockMaxDelay->subscribe(redraw));
    if (_ports.autolockWithSession) _subscriptions.push_back(_ports.autolockWithSession->subscribe(redraw));
    if (_ports.secureClipboard) _subscriptions.push_back(_ports.secureClipboard->subscribe(redraw));
    for (const auto& watch : _ports.watch) _subscriptions.push_back(watch(redraw));
    // Nobody can be connected to changed yet, so a view has to read this first state by itself.
    refresh();
}

std::vector<AutolockChoice> VaultSettingsViewModel::autolockChoices(std::int64_t maxDelay) {
    std::vector<AutolockChoice> choices;
    for (const AutolockDurationOption& option : platformDurationOptions()) {
        // The maximum itself is allowed: with 300, an option of 300 is enabled and a longer one is
        // not. A default beyond the maximum loses its mark, so no disabled entry is drawn as the
        // default.
        const bool enabled = option.seconds <= maxDelay;
        choices.push_back(
            {option.label, option.seconds, enabled, enabled && option.seconds == platformDefaultDuration});
    }
    return choices;
}

QString VaultSettingsViewModel::durationLabel(std::int64_t seconds) {
    for (const AutolockDurationOption& option : platformDurationOptions())
        if (option.seconds == seconds) return option.label;
    // A server's maximum may fall between the choices; 420, if it is not one of them, is shown as
    // "420s".
    return QString::number(seconds) + QStringLiteral("s");
}

QString VaultSettingsViewModel::heading() const {
    return qtTrId("settings_vault_heading") + _state.vaultName;
}

std::optional<QString> VaultSettingsViewModel::autolockLimitNote() const {
    if (!_state.autolockLimit) return std::nullopt;
    return qtTrId("settings_autolock_limited").arg(durationLabel(*_state.autolockLimit));
}

void VaultSettingsViewModel::refresh() {
    VaultSettingsState next;
    const auto current = _ports.currentVault ? _ports.currentVault() : std::nullopt;
    next.hasVault = current.has_value();
    next.isPro = current && current->isPro;
    next.vaultName = _ports.vaultName ? _ports.vaultName() : QString();
    const std::int64_t maxDelay = _ports.autolockMaxDelay ? _ports.autolockMaxDelay->value() : _defaultMax;
    next.autolockChoices = autolockChoices(maxDelay);
    next.autolockDelay = _ports.autolockDelay ? _ports.autolockDelay->value() : platformDefaultDuration;
    // The last option is taken as the longest, so the list must be in ascending order and not
    // empty. If it ended at 3600, a maximum of 900 would set the limit, and one of 3600 would not.
    if (maxDelay < platformDurationOptions().back().seconds) next.autolockLimit = maxDelay;
    next.autolockWithSession = _ports.autolockWithSession && _ports.autolockWithSession->value();
    // Without its observable the secure clipboard counts as on, like the state's default, whereas
    // locking with the session counts as off.
    next.secureClipboard = !_ports.secureClipboard || _ports.secureClipboard->value();
    next.canRename = next.hasVault && !next.isPro;
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

void VaultSettingsViewModel::chooseAutolockDelay(std::int64_t seconds) {
    // Looking the delay up among the current choices means that a value not listed there is
    // ignored.
    for (const AutolockChoice& choice : _state.autolockChoices) {
        if (choice.seconds != seconds) continue;
        // A disabled entry cannot be chosen; the story would cap it anyway.
        if (!choice.enabled) return;
        // The state stays as it is here; it changes when the autolockDelay observable reports the
        // new value.
        detach(_ports.setAutolockDelay(seconds), QStringLiteral("storySetAutolockDelay"));
        return;
    }
}

void VaultSettingsViewModel::setAutolockWithSession(bool value) {
    detach(_ports.setAutolockWithSession(value), QStringLiteral("storySetShouldAutolockWithSession"));
}

void VaultSettingsViewModel::setSecureClipboard(bool value) {
    detach(_ports.setSecureClipboard(value), QStringLiteral("SecureClipboardPreferenceStories.changePref"));
}

void VaultSettingsViewModel::toggleAutolockWithSession() {
    setAutolockWithSession(!_state.autolockWithSession);
}

void VaultSettingsViewModel::toggleSecureClipboard() {
    setSecureClipboard(!_state.secureClipboard);
}

void VaultSettingsViewModel::openVaultPassword() {
    if (_ports.openVaultPassword) _ports.openVaultPassword();
}

QCoro::Task<void> VaultSettingsViewModel::rename() {
    // This copy is kept across the dialog, so the rename applies to the vault that was open when
    // it began, even if another one is current by the end.
    const auto current = _ports.currentVault ? _ports.currentVault() : std::nullopt;
    if (!current || current->isPro || !_ports.askNewName) co_return;
    VaultSettingsPorts ports = _ports;
    const QString currentName = _state.vaultName;
    auto taken = ports.isVaultNameTaken;
    // The vault's present name is accepted although it is in use. For a vault "Home", "Home"
    // passes, while "Work" is refused if another vault has it.
    auto validator = [currentName, taken](const QString& name) -> std::optional<QString> {
        if (name != currentName && taken && taken(name)) return qtTrId("vault_name_already_in_use_exception").arg(name);
        return std::nullopt;
    };
    auto ask = ports.askNewName(currentName, validator);
    const std::optional<QString> name = co_await std::move(ask);
    // A cancelled dialog, an empty name and an unchanged name all end here without a toast.
    if (!name || name->isEmpty() || *name == currentName) co_return;
    const QString newName = *name;
    RenamePersoVaultCallbacks cb;
    // The validator only sees the names at the time of the dialog, so the story can still report a
    // clash through this callback.
    cb.nameTaken = [ports, newName] {
        call(ports.errorToast, qtTrId("vault_name_already_in_use_exception").arg(newName));
    };
    cb.onSuccess = [ports] { call(ports.successToast, qtTrId("settings_vault_edited")); };
    cb.onError = [ports] { call(ports.errorToast, qtTrId("error_generic")); };
    co_await ports.renameVault(newName, current->index, std::move(cb));
}

QCoro::Task<void> VaultSettingsViewModel::exportData() {
    VaultSettingsPorts ports = _ports;
    ExportVaultCallbacks cb;
    // This lambda is itself a coroutine and reads ports from its closure, not from its own frame.
    // The callback object must therefore stay alive until the returned task has finished.
    cb.chooseFormat = [ports]() -> QCoro::Task<std::optional<ExportFormat>> {
        if (!ports.chooseExportFormat) co_return std::nullopt;
        co_return co_await ports.chooseExportFormat();
    };
    cb.chooseSavePath = ports.chooseSavePath;
    cb.onExportNotAllowed = [ports] {
        // The callback is a plain function and cannot wait for the dialog, so the dialog's task is
        // detached.
        if (ports.showExportNotAllowed) detach(ports.showExportNotAllowed(), QStringLiteral("ExportNotAllowedDialog"));
    };
    cb.onNoFileSelected = [ports] { call(ports.infoToast, qtTrId("settings_export_no_file")); };
    cb.onError = [ports](StoryFailure) { call(ports.errorToast, qtTrId("settings_export_failed")); };
    co_await ports.exportVault(qtTrId("settings_export_dialog_title"), std::move(cb));
}

QCoro::Task<void> VaultSettingsViewModel::deleteVault() {
    VaultSettingsPorts ports = _ports;
    DeleteUnlockedVaultCallbacks cb;
    cb.confirm = [ports]() -> QCoro::Task<bool> {
        // The vault is read when the question is asked, not when deletion was started. With no
        // open vault or no question to ask, the answer is false, so nothing is confirmed.
        const auto current = ports.currentVault ? ports.currentVault() : std::nullopt;
        if (!current || !ports.confirmDeletion) co_return false;
        co_return co_await ports.confirmDeletion(current->isPro);
    };
    cb.onSuccess = [ports] {
        // Going back to the root may destroy this page and its view model, so the toast after it
        // relies only on the captured ports.
        if (ports.popToRoot) ports.popToRoot();
        call(ports.successToast, qtTrId("settings_vault_deleted"));
    };
    cb.onError = [ports] { call(ports.errorToast, qtTrId("vault_list_delete_failed")); };
    co_await ports.deleteVault(std::move(cb));
}

}  // namespace kelvaro
