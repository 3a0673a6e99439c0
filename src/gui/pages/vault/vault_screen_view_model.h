#pragma once
// The open vault's page logic: what the app bar and the tab row show, the opening work (forced
// synchronisation, the vault's settings, the master-password or rating proposal, the biometry
// suggestion, the auto-lock timer), the tab choice, the forced synchronisation and the lock.
// The vault shown is always the current one.

#include "business_logic/business_state/state_roots/current_vault.h"
#include "business_logic/external_models/vault_list/vault_public_description.h"
#include "business_logic/stories/session/session_stories.h"
#include "foundation/observable.h"
#include "gui/pages/vault/vault_tab.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

struct VaultScreenOptions;

// The multiple selection of the credential list, as the page needs it.
struct VaultSelectionPort {
    std::function<bool()> isActive;
    // Calls back on each change of the selection while the subscription lives.
    std::function<Subscription(std::function<void()>)> watch;
    std::function<void()> reset;
};

// The tab bodies a build was given; the devices tab has one body per vault kind.
struct VaultTabBodies {
    bool credentials = false;
    bool payment = false;
    bool persoDevices = false;
    bool proDevices = false;
    bool contacts = false;
};
// Whether the tab has a body in a vault of that kind.
bool vaultTabHasBody(const VaultTabBodies& bodies, VaultTab tab, bool isPro);

struct VaultScreenState {
    // False while there is no current vault, or its name or description is missing: the page
    // shows nothing then.
    bool hasVault = false;
    bool isPro = false;
    // A personal vault's title.
    QString vaultName;
    // A pro vault's two lines.
    QString bankName;
    QString email;
    bool selectionActive = false;
    std::vector<VaultTab> tabs;
    VaultTab selectedTab = VaultTab::credentials;
    bool devicesBadge = false;
    bool contactsBadge = false;
    bool operator==(const VaultScreenState&) const = default;
};

class VaultScreenViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        Observable<std::optional<CurrentVault>>* currentVault = nullptr;
        Observable<QString>* vaultName = nullptr;
        Observable<std::optional<VaultPublicDescription>>* description = nullptr;
        // Fewer than two devices; the trusted contacts' warning. Not given: no badge.
        Observable<bool>* needsMoreDevices = nullptr;
        Observable<bool>* contactsWarning = nullptr;
        VaultSelectionPort selection;
        // Whether the tab has a body in a vault of that kind (not given: every tab). The
        // contacts tab shows in personal vaults only, whatever this says.
        std::function<bool(VaultTab tab, bool isPro)> tabAvailable;

        std::function<QCoro::Task<void>(ForceSyncCallbacks)> storyForceSync;
        std::function<QCoro::Task<void>(LogoutCallbacks)> storyLogout;

        // Loads of the vault's settings at opening; each reports its own failures.
        std::vector<std::function<QCoro::Task<void>()>> openingLoads;
        // Personal vaults only, after the others.
        std::function<QCoro::Task<void>()> initAutolockDelay;

        // The master-password proposal: true when the user chooses to define one.
        std::function<QCoro::Task<bool>()> confirmPasswordSetup;
        std::function<void()> definePassword;
        // The rating request, which decides by itself whether to ask.
        std::function<void()> suggestAppRatingIfNeeded;
        // Biometric unlocking is available and enrolled on this device.
        std::function<bool()> biometryAvailable;
        std::function<void()> showBiometrySuggestion;

        // Arms the auto-lock timer for the page's lifetime; the callback runs after it locked.
        std::function<std::shared_ptr<void>(std::function<void()> onLock)> armAutolock;

        std::function<void()> popToRoot;
        // The page is the one shown.
        std::function<bool()> isShown;
        // Runs the work after the frame being drawn, in the order given.
        std::function<void(std::function<void()>)> afterFrame;
        std::function<void(QString)> errorToast;
        // Kept while the page lives (the hooks the observables above come from).
        std::shared_ptr<void> keepAlive;
    };

    VaultScreenViewModel(Dependencies dependencies, bool shouldPromptPasswordSetup, bool shouldSuggestBiometry,
                         QObject* parent = nullptr);
    ~VaultScreenViewModel() override;

    const VaultScreenState& state() const { return _state; }
    // Shared by the tab segments.
    Observable<VaultTab>& selectedTab() { return _selectedTab; }

    // The first build: queues the after-frame work, loads the settings, arms the auto-lock.
    // Runs once; later calls do nothing.
    void open();

    // A segment chosen with the pointer leaves the multiple selection first; Enter does not.
    void onTabChosenByPointer(VaultTab tab);
    void onTabChosenByKeyboard(VaultTab tab);
    void onForceSync();
    // The lock button and the back action.
    void onLock();

signals:
    void changed();

private:
    void _recompute();
    void _passwordPromptOrRating();
    QCoro::Task<void> _passwordPrompt();

    Dependencies _d;
    const bool _shouldPromptPasswordSetup;
    const bool _shouldSuggestBiometry;
    VaultScreenState _state;
    Observable<VaultTab> _selectedTab{VaultTab::credentials};
    std::vector<Subscription> _subscriptions;
    std::shared_ptr<void> _autolock;
    bool _opened = false;
    bool _biometrySuggestionScheduled = false;
};

}  // namespace kelvaro
