#pragma once
// The page of the open vault: the app bar (the vault's name, or the PRO badge with company and
// e-mail; the synchronisation, browser-extension, settings and lock buttons), the offline
// warning of pro vaults, the tab row and the selected tab's body. Leaving it locks the vault.

#include "business_logic/business_state/loaders/loaders.h"
#include "gui/controls/panels.h"
#include "gui/frame/navigator.h"
#include "gui/pages/vault/vault_screen_view_model.h"
#include "gui/pages/vault/vault_tab_segment.h"

#include <functional>
#include <map>
#include <utility>

class QHBoxLayout;
class QLabel;
class QStackedLayout;
class QToolButton;

namespace kelvaro {

class CardSubtitle;
class SyncButton;

using TabBodyFactory = std::function<QWidget*(QWidget* parent)>;

struct VaultScreenWidgets {
    // The bodies of the tabs; a tab without one is not offered.
    TabBodyFactory credentials;
    TabBodyFactory payment;
    TabBodyFactory persoDevices;
    TabBodyFactory proDevices;
    TabBodyFactory contacts;
    // The app bar during a multiple selection; the usual one while none is given.
    TabBodyFactory selectionAppBar;

    Observable<SyncState>* syncState = nullptr;
    Observable<bool>* online = nullptr;
    OfflineWarning::Sources offline;
    // Not given: the button is hidden.
    std::function<void()> showBrowserExtensionSetups;
    std::function<void()> openSettings;
};

class VaultScreen final : public Page {
    Q_OBJECT
public:
    VaultScreen(VaultScreenViewModel::Dependencies dependencies, VaultScreenWidgets widgets,
                bool shouldPromptPasswordSetup = false, bool shouldSuggestBiometry = false, QWidget* parent = nullptr);

    VaultScreenViewModel& viewModel() { return *_viewModel; }
    std::vector<VaultTabSegment*> segments() const { return _segments; }
    // The body shown, null when none.
    QWidget* body() const;
    QWidget* appBar() const { return _appBar; }
    QLabel* titleLabel() const { return _title; }
    SyncButton* syncButton() const { return _sync; }
    QToolButton* browserExtensionButton() const { return _extension; }
    QToolButton* settingsButton() const { return _settings; }
    QToolButton* lockButton() const { return _lock; }
    OfflineWarning* offlineWarning() const { return _offline; }
    // Shown instead of the usual bar during a multiple selection.
    QWidget* selectionAppBar() const { return _selectionBar; }

private:
    VaultTabBodies _tabBodies() const;
    QWidget* _buildAppBar();
    QWidget* _buildProTitle();
    void _render();
    void _renderTabs();
    QWidget* _bodyFor(VaultTab tab, bool isPro);

    VaultScreenWidgets _widgets;
    VaultScreenViewModel* _viewModel;
    QWidget* _content;
    QWidget* _appBar;
    QWidget* _selectionBar = nullptr;
    QWidget* _proTitle;
    QLabel* _title;
    QLabel* _bankName;
    CardSubtitle* _email;
    SyncButton* _sync = nullptr;
    QToolButton* _extension;
    QToolButton* _settings;
    QToolButton* _lock;
    OfflineWarning* _offline;
    QWidget* _tabRow;
    QHBoxLayout* _tabLayout;
    std::vector<VaultTabSegment*> _segments;
    std::vector<VaultTab> _shownTabs;
    QStackedLayout* _bodies;
    // Built once per tab (the devices body per vault kind) and kept, so a tab keeps its state.
    std::map<std::pair<VaultTab, bool>, QWidget*> _built;
};

}  // namespace kelvaro
