/*
 * Decides which cards an account gets and carries out what the user does with them. Each new state
 * passes through setAccount, which recomputes rights and cards and then emits changed, the signal
 * the widget redraws on. Actions go to the injected functions, and a function that was not given
 * makes its action do nothing. The password on display is kept apart from the account's, so that a
 * restored one can show before the account state catches up.
 */
#include "gui/pages/account_tile/internet_account_tile_view_model.h"

#include "foundation/async.h"
#include "foundation/error_reporting.h"
#include "gui/l10n/exception_translations.h"

#include <QPointer>

namespace kelvaro {

// Login and addresses are listed whatever the rights, and empty values give no card. With a login,
// a password, the addresses "x" and "" and no right to secrets, the result is login,
// forbiddenPassword and one link. Advice appears only beside a readable password.
std::vector<AccountCard> accountCards(const InternetAccountState& account, bool maySeeSecrets) {
    std::vector<AccountCard> cards;
    if (!account.login.isEmpty()) cards.push_back({AccountCardKind::login, {}});
    if (!account.password.isEmpty()) {
        if (maySeeSecrets) {
            cards.push_back({AccountCardKind::password, {}});
            cards.push_back({AccountCardKind::advice, {}});
        } else {
            cards.push_back({AccountCardKind::forbiddenPassword, {}});
        }
    }
    if (account.totp) cards.push_back({maySeeSecrets ? AccountCardKind::totp : AccountCardKind::forbiddenTotp, {}});
    for (const QString& url : account.urls)
        if (!url.isEmpty()) cards.push_back({AccountCardKind::link, url});
    if (account.note && !account.note->isEmpty())
        cards.push_back({maySeeSecrets ? AccountCardKind::note : AccountCardKind::forbiddenNote, {}});
    return cards;
}

QString obscured(const QString& text) {
    // size() counts UTF-16 units: "pass" gives four asterisks, while a single emoji can give two
    // or more.
    return QString(text.size(), QLatin1Char('*'));
}

InternetAccountTileViewModel::InternetAccountTileViewModel(std::shared_ptr<const InternetAccountState> account,
                                                           AccountTileDependencies dependencies, QObject* parent)
    : QObject(parent), _account(std::move(account)), _d(std::move(dependencies)) {
    // The account is read from here on without a check, so the constructor must not be given null.
    _displayedPassword = _account->password;
    _obscuredSubscription = _passwordObscured.subscribe([this] { emit changed(); });
    _recompute();
}

void InternetAccountTileViewModel::_recompute() {
    // The level is asked for at construction and with each new state, not in between. Without the
    // function it is taken as OwnerAccess.
    const AccessLevel level = _d.accessLevel ? _d.accessLevel(_account->id) : AccessLevel::OwnerAccess;
    _maySeeSecrets = seesSecrets(level);
    _cards = accountCards(*_account, _maySeeSecrets);
}

bool InternetAccountTileViewModel::setAccount(std::shared_ptr<const InternetAccountState> account) {
    // States are compared by pointer, so another object with equal content still counts as new.
    if (!account || account == _account) return false;
    const bool passwordChanged = account->password != _account->password;
    _account = std::move(account);
    // Replaced only when the account's own password changed. Say it is "b" and the user restored
    // "a": a state that changes just the note still says "b" and must not push "a" off the card,
    // while one that says "a" is taken over.
    if (passwordChanged) _displayedPassword = _account->password;
    // Must come before the signal, since listeners read cards() at once.
    _recompute();
    emit changed();
    return true;
}

QString InternetAccountTileViewModel::passwordSubtitle() const {
    return _passwordObscured.value() ? obscured(_displayedPassword) : _displayedPassword;
}

QCoro::Task<void> InternetAccountTileViewModel::copy(std::optional<QString> text, bool isSensitive, QString label) {
    if (!_d.copy) co_return;
    PlainCallbacks callbacks;
    // The toast is copied into the callback instead of reached through this, so it still works if
    // the view-model is gone when the story ends.
    callbacks.onSuccess = [toast = _d.infoToast, label] {
        if (toast) toast(qtTrId("clipboard_button_copied").arg(label));
    };
    callbacks.onError = [toast = _d.errorToast] {
        if (toast) toast(qtTrId("clipboard_button_failed"));
    };
    auto story = _d.copy(std::move(text), isSensitive, std::move(callbacks));
    co_await std::move(story);
}

QCoro::Task<void> InternetAccountTileViewModel::onCopyLogin() {
    return copy(_account->login, true, qtTrId("account_tile_login_title"));
}

QCoro::Task<void> InternetAccountTileViewModel::onCopyPassword() {
    // Takes the password on display, so a restored one is copied even while the account state
    // still holds the former one.
    return copy(_displayedPassword, true, qtTrId("account_tile_password_title"));
}

// Addresses are not secrets: they ignore the secure-clipboard setting.
QCoro::Task<void> InternetAccountTileViewModel::onCopyUrl(QString url) {
    return copy(std::move(url), false, qtTrId("account_tile_url_title"));
}

QCoro::Task<void> InternetAccountTileViewModel::onOpenLink(QString url) {
    if (!_d.openLink) co_return;
    OpenAccountLinkCallbacks callbacks;
    callbacks.confirmInsecure = [confirm = _d.confirmInsecureLink]() -> QCoro::Task<bool> {
        // With no way to ask, the answer is no.
        if (!confirm) co_return false;
        auto ask = confirm();
        co_return co_await std::move(ask);
    };
    callbacks.onSuccess = [] {};
    callbacks.onError = [toast = _d.errorToast] {
        if (toast) toast(genericErrorText());
    };
    auto story = _d.openLink(_account, std::move(url), std::move(callbacks));
    co_await std::move(story);
}

void InternetAccountTileViewModel::onShowNote() {
    // The right is checked again here, so the call does nothing for a barred user whichever card
    // made it.
    if (_maySeeSecrets && _account->note && _d.showNote) _d.showNote(*_account->note);
}

void InternetAccountTileViewModel::onOpenHistory() {
    if (!_maySeeSecrets || !_d.passwordHistory || !_d.openHistory) return;
    std::vector<PasswordHistoryEntry> entries;
    // The story is called straight from a click, outside detach, so its exception has to be caught
    // here before it reaches Qt's event loop.
    try {
        entries = _d.passwordHistory(_account->id);
    } catch (...) {
        reportException(QStringLiteral("storyGetPasswordHistory"), std::current_exception());
        if (_d.errorToast) _d.errorToast(genericErrorText());
        return;
    }
    // The history page may outlive this view-model; its two actions then do nothing.
    QPointer<InternetAccountTileViewModel> self(this);
    _d.openHistory(
        std::move(entries),
        [self](QString password) {
            if (self) detach(self->onRestore(std::move(password)), QStringLiteral("storyRestoreAccountPassword"));
        },
        [self](QString password) {
            if (self)
                detach(self->copy(std::move(password), true, qtTrId("account_tile_password_title")),
                       QStringLiteral("storyCopyToClipboard"));
        });
}

QCoro::Task<void> InternetAccountTileViewModel::onRestore(QString password) {
    if (!_d.restorePassword) co_return;
    QPointer<InternetAccountTileViewModel> self(this);
    PlainCallbacks callbacks;
    // password is copied into the callback before it is moved into the story below.
    callbacks.onSuccess = [self, password] {
        if (!self) return;
        if (self->_d.successToast) self->_d.successToast(qtTrId("account_tile_restored"));
        // The new text is in place before changed is emitted. The account and its cards stay the
        // same, so the widget refreshes the password line without a rebuild.
        self->_displayedPassword = password;
        if (self->_d.closeHistory) self->_d.closeHistory();
        emit self->changed();
    };
    callbacks.onError = [toast = _d.errorToast] {
        if (toast) toast(genericErrorText());
    };
    auto story = _d.restorePassword(_account->id, std::move(password), std::move(callbacks));
    co_await std::move(story);
}

}  // namespace kelvaro
