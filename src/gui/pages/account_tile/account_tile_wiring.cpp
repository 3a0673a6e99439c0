/*
 * Ties the account tile to one device and one window by filling the structs of functions that the
 * tile calls. Copying, opening links and the password history's reading and restoring go to
 * stories bound to the device environment, while dialogs, the history page and toasts go through
 * the window services. The navigator is looked up when an action runs, not when the struct is
 * filled: without one, the action does nothing and the insecure-link question answers no. The
 * one-time-code card gets its clock and timers separately, from accountTileWidgets.
 */
#include "gui/pages/account_tile/account_tile_wiring.h"

#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/otp/totp_stories.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/navigator.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/account_tile/password_history.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelvaro {

NoteDialog::NoteDialog(QString note, QWidget* parent) : AlertDialog<std::monostate>(parent) {
    frame().setTitle([] { return qtTrId("account_tile_note_title"); });
    _note = new QLabel(note);
    // Left to itself a QLabel guesses the format, and a note that looks like HTML would be
    // rendered instead of shown as typed.
    _note->setTextFormat(Qt::PlainText);
    _note->setWordWrap(true);
    _note->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    frame().content()->addWidget(_note);
    _close = frame().addButton([] { return qtTrId("account_tile_note_close"); }, "text",
                               [this] { finish(std::monostate{}); });
}

ConfirmationDialog* insecureLinkDialog() {
    return new ConfirmationDialog(
        [] { return qtTrId("account_tile_insecure_cancel"); }, [] { return qtTrId("account_tile_insecure_text"); },
        [] { return qtTrId("account_tile_insecure_proceed"); },
        ConfirmationOptions{[] { return qtTrId("account_tile_insecure_title"); }, std::nullopt, "warning"});
}

QCoro::Task<bool> confirmInsecureLink(DialogHost& host) {
    const auto answer = co_await host.open(insecureLinkDialog());
    // An empty answer, one without a choice, counts as a refusal.
    co_return answer.value_or(false);
}

AccountTileDependencies accountTileDependencies(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                                                ElementStoryServices services,
                                                std::function<AccessLevel(const QString&)> accessLevel) {
    AccountTileDependencies deps;
    deps.accessLevel = std::move(accessLevel);
    // Each story lambda holds its own shared pointer to the environment, which therefore lives at
    // least as long as this struct or a copy of it.
    deps.copy = [environment, services](std::optional<QString> text, bool isSensitive, PlainCallbacks cb) {
        return storyCopyToClipboard(environment, services, std::move(text), isSensitive, std::move(cb));
    };
    deps.openLink = [environment, services](std::shared_ptr<const InternetAccountState> account, QString url,
                                            OpenAccountLinkCallbacks cb) {
        return storyOpenAccountLink(environment, services, std::move(account), std::move(url), std::move(cb));
    };
    deps.confirmInsecureLink = [window]() -> QCoro::Task<bool> {
        // Captures live in the lambda object, not in the coroutine frame, so window is read before
        // the first suspension.
        auto* navigator = window.navigator();
        if (!navigator) co_return false;
        auto ask = confirmInsecureLink(navigator->dialogs());
        co_return co_await std::move(ask);
    };
    deps.showNote = [window](QString note) {
        // The dialog is created only once a navigator is found, so that no widget is left without
        // an owner.
        if (auto* navigator = window.navigator()) navigator->dialogs().show(new NoteDialog(std::move(note)));
    };
    deps.passwordHistory = [environment](const QString& accountId) {
        return storyGetPasswordHistory(environment, accountId);
    };
    deps.restorePassword = [environment](QString accountId, QString password, PlainCallbacks cb) {
        return storyRestoreAccountPassword(environment, std::move(accountId), std::move(password), std::move(cb));
    };
    deps.openHistory = [window](std::vector<PasswordHistoryEntry> entries, std::function<void(QString)> onRestore,
                                std::function<void(QString)> onCopy) {
        if (auto* navigator = window.navigator())
            navigator->push(new PasswordHistory(std::move(entries), std::move(onRestore), std::move(onCopy)));
    };
    deps.closeHistory = [window] {
        // Pages are removed by type, so no pointer to the page pushed by openHistory has to be
        // kept.
        if (auto* navigator = window.navigator()) navigator->removePagesOfType<PasswordHistory>();
    };
    deps.infoToast = [window](QString text) { window.toasts().info(text); };
    deps.successToast = [window](QString text) { window.toasts().success(text); };
    deps.errorToast = [window](QString text) { window.toasts().error(text); };
    return deps;
}

AccountTileWidgets accountTileWidgets(const std::shared_ptr<DeviceEnvironment>& environment) {
    AccountTileWidgets widgets;
    // The card keeps the clock and the timer factory alive: it may outlive the environment.
    std::shared_ptr<const Clock> clock = environment->clock;
    std::shared_ptr<TimerFactory> timers = environment->timers;
    std::shared_ptr<ErrorReporter> reporter = environment->reporter;
    // The body does not use timers: the capture keeps the factory alive for the raw pointer stored
    // below, as long as this function or a copy of it is held.
    widgets.totpCodes.generateTotp = [clock, timers, reporter](const TotpUrlDescriptor& descriptor) {
        return TotpStories::generateTotp(descriptor, *reporter, *clock);
    };
    widgets.totpCodes.remainingTotpSeconds = [clock](const TotpUrlDescriptor& descriptor) {
        return TotpStories::remainingTotpSeconds(descriptor, *clock);
    };
    // Not owning: it relies on the shared pointer captured by generateTotp, so the two must be
    // kept together.
    widgets.timers = environment->timers.get();
    return widgets;
}

}  // namespace kelvaro
