/*
 * Derives one page state from several observables and runs the vault's stories on the user's
 * behalf. Each subscription leads to _recompute, which builds the whole state anew and emits
 * changed() only if it differs. The page calls open() once it is built; that starts the opening
 * work, part of it queued behind the frame. Stories are detached, so their outcome arrives through
 * callbacks.
 */
#include "gui/pages/vault/vault_screen_view_model.h"

#include "foundation/async.h"
#include "gui/l10n/exception_translations.h"

#include <QPointer>

namespace kelvaro {

bool vaultTabHasBody(const VaultTabBodies& bodies, VaultTab tab, bool isPro) {
    switch (tab) {
        case VaultTab::credentials:
            return bodies.credentials;
        case VaultTab::payment:
            return bodies.payment;
        case VaultTab::devices:
            return isPro ? bodies.proDevices : bodies.persoDevices;
        case VaultTab::contacts:
            return bodies.contacts;
    }
    return false;
}

// Absent observables are skipped and count as empty or false. The closing _recompute fills the
// state before the page can connect to changed(), so the page must read it once itself.
VaultScreenViewModel::VaultScreenViewModel(Dependencies dependencies, bool shouldPromptPasswordSetup,
                                           bool shouldSuggestBiometry, QObject* parent)
    : QObject(parent),
      _d(std::move(dependencies)),
      _shouldPromptPasswordSetup(shouldPromptPasswordSetup),
      _shouldSuggestBiometry(shouldSuggestBiometry) {
    auto recompute = [this] { _recompute(); };
    if (_d.currentVault) _subscriptions.push_back(_d.currentVault->subscribe(recompute));
    if (_d.vaultName) _subscriptions.push_back(_d.vaultName->subscribe(recompute));
    if (_d.description) _subscriptions.push_back(_d.description->subscribe(recompute));
    if (_d.needsMoreDevices) _subscriptions.push_back(_d.needsMoreDevices->subscribe(recompute));
    if (_d.contactsWarning) _subscriptions.push_back(_d.contactsWarning->subscribe(recompute));
    if (_d.selection.watch) _subscriptions.push_back(_d.selection.watch(recompute));
    _subscriptions.push_back(_selectedTab.subscribe(recompute));
    _recompute();
}

// Members are destroyed in reverse order of declaration: the subscriptions end before _selectedTab
// and before _d, whose keepAlive holds the hooks behind the observables.
VaultScreenViewModel::~VaultScreenViewModel() = default;

void VaultScreenViewModel::_recompute() {
    VaultScreenState next;
    const auto current = _d.currentVault ? _d.currentVault->value() : std::nullopt;
    const QString name = _d.vaultName ? _d.vaultName->value() : QString();
    const auto description = _d.description ? _d.description->value() : std::nullopt;
    // All three parts are required. If the name is still empty, hasVault is false and the tab list
    // stays empty, though badges and selection are filled in regardless.
    next.hasVault = current && !name.isEmpty() && description;
    if (next.hasVault) {
        next.isPro = current->isPro;
        if (const auto* pro = std::get_if<ProVaultPublicDescription>(&*description)) {
            next.bankName = pro->config.bankName;
            next.email = pro->email;
        } else {
            next.vaultName = name;
        }
        for (const VaultTab tab : {VaultTab::credentials, VaultTab::payment, VaultTab::devices, VaultTab::contacts}) {
            if (tab == VaultTab::contacts && next.isPro) continue;
            if (!_d.tabAvailable || _d.tabAvailable(tab, next.isPro)) next.tabs.push_back(tab);
        }
    }
    next.selectionActive = _d.selection.isActive && _d.selection.isActive();
    next.selectedTab = _selectedTab.value();
    next.devicesBadge = _d.needsMoreDevices && _d.needsMoreDevices->value();
    next.contactsBadge = _d.contactsWarning && _d.contactsWarning->value();
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

void VaultScreenViewModel::open() {
    if (_opened) return;
    _opened = true;
    // Queued work may run after the page is closed; the guarded pointer turns it into a no-op
    // then.
    QPointer<VaultScreenViewModel> self(this);
    auto later = [this](std::function<void()> work) {
        if (_d.afterFrame)
            _d.afterFrame(std::move(work));
        else
            work();
    };

    // The order of the later() calls matters: synchronisation, then password prompt or rating,
    // then the biometry suggestion.
    later([self] {
        if (self) self->onForceSync();
    });
    for (const auto& load : _d.openingLoads)
        if (load) detach(load(), QStringLiteral("VaultScreen.openingLoad"));
    const auto current = _d.currentVault ? _d.currentVault->value() : std::nullopt;
    if (current && !current->isPro && _d.initAutolockDelay)
        detach(_d.initAutolockDelay(), QStringLiteral("storyInitAutolockDelay"));
    later([self] {
        if (self) self->_passwordPromptOrRating();
    });
    if (_d.armAutolock) {
        // The returned handle is kept in _autolock, so the view model's hold on the timer ends
        // with it. The callback captures popToRoot alone, not this.
        _autolock = _d.armAutolock([popToRoot = _d.popToRoot] {
            if (popToRoot) popToRoot();
        });
    }
    if (_shouldSuggestBiometry && !_biometrySuggestionScheduled && _d.biometryAvailable && _d.biometryAvailable() &&
        _d.showBiometrySuggestion) {
        _biometrySuggestionScheduled = true;
        later([self] {
            if (self) self->_d.showBiometrySuggestion();
        });
    }
}

// One or the other: a page asked to propose a password never requests a rating, even if the
// proposal is declined.
void VaultScreenViewModel::_passwordPromptOrRating() {
    if (_shouldPromptPasswordSetup) {
        detach(_passwordPrompt(), QStringLiteral("VaultScreen.passwordPrompt"));
    } else if (_d.suggestAppRatingIfNeeded) {
        _d.suggestAppRatingIfNeeded();
    }
}

QCoro::Task<void> VaultScreenViewModel::_passwordPrompt() {
    // Without the master-password flow the proposal would lead nowhere: it is not made.
    if (!_d.confirmPasswordSetup || !_d.definePassword) co_return;
    QPointer<VaultScreenViewModel> self(this);
    auto ask = _d.confirmPasswordSetup();
    const bool confirmed = co_await std::move(ask);
    // The view model may have been destroyed while the question was open, so members are reached
    // through self from here on. An answer given when the page is no longer the one shown is
    // dropped.
    if (!confirmed || !self) co_return;
    if (self->_d.isShown && !self->_d.isShown()) co_return;
    if (self->_d.definePassword) self->_d.definePassword();
}

void VaultScreenViewModel::onTabChosenByPointer(VaultTab tab) {
    // The selection is left before the tab changes, so the new tab doesn't start with it active.
    if (_d.selection.reset) _d.selection.reset();
    _selectedTab.setValue(tab);
}

void VaultScreenViewModel::onTabChosenByKeyboard(VaultTab tab) {
    _selectedTab.setValue(tab);
}

void VaultScreenViewModel::onForceSync() {
    if (!_d.storyForceSync) return;
    ForceSyncCallbacks callbacks;
    callbacks.onError = [toast = _d.errorToast](StoryFailure failure) {
        if (toast) toast(errorText(failure.get()));
    };
    detach(_d.storyForceSync(std::move(callbacks)), QStringLiteral("storyForceSync"));
}

void VaultScreenViewModel::onLock() {
    if (!_d.storyLogout) return;
    LogoutCallbacks callbacks;
    callbacks.beforeLocking = [isShown = _d.isShown, popToRoot = _d.popToRoot] {
        // Pops only while this page is shown; without an isShown function it always pops.
        if (isShown && !isShown()) return;
        if (popToRoot) popToRoot();
    };
    detach(_d.storyLogout(std::move(callbacks)), QStringLiteral("storyLogout"));
}

}  // namespace kelvaro
