/*
 * Builds an App whose home page holds a CredentialsView over a fixture vault, for tests and
 * screenshots. The view's actions are wired to small stories that append a line to a shared list,
 * or do nothing, so a caller can read what a click led to without an engine. The static window
 * function creates the screen, fills its vault, then builds the App, and ties the screen's
 * deletion to the App's. The fixture, the timers and the recorded lines are shared by the view,
 * its actions and its dialogs through plain pointers, so the screen must outlive them.
 */
#pragma once
// A window whose page shows the credentials tab over a fixture vault, with every port of this
// build filled by stories that record what they were asked.

#include "credentials_test_support.h"

#include "gui/frame/app.h"
#include "gui/frame/navigator.h"
#include "gui/pages/account_tile/account_tile_wiring.h"
#include "gui/pages/account_tile/internet_account_tile_content.h"
#include "gui/pages/credentials/credential_actions.h"
#include "gui/pages/credentials/credential_dialogs.h"
#include "gui/pages/credentials/credentials_view.h"
#include "gui/pages/sharing/shared_element_actions.h"
#include "support/fake_clock.h"

#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace kelvaro::testing {

// The co_return makes this a coroutine that finishes at once, for ports that have to be filled but
// record nothing.
inline QCoro::Task<void> noStory() {
    co_return;
}

struct CredentialsScreen {
    CredentialsFixture fixture;
    Observable<LoadingState> loading;
    FakeTimerFactory timers;
    // Lines in the order things happened, such as "delete 10" or "move 10 to 3".
    std::vector<QString> ran;
    QPointer<CredentialsView> view;
    // Unfolded accounts show their cards (the screenshots do; the tests look at the tile only).
    bool accountContent = false;

    // The anchor is a function because the widget it gives does not exist yet when the actions are
    // made.
    std::shared_ptr<CredentialActions> actions(std::function<QWidget*()> anchor) {
        CredentialActions::Dependencies d;
        d.listStates = &fixture.listStates;
        d.pages.pushInternetAccountCreation = [this] { ran.push_back("pushCreation"); };
        d.pages.hasEditionScreen = [](CredentialKind kind) { return kind == CredentialKind::internetAccount; };
        d.pages.pushEdition = [this](CredentialPtr e) { ran.push_back("pushEdition " + e->id); };
        // Without the flag this port stays empty, so callers have to choose the cards before the
        // actions are made.
        if (accountContent)
            d.pages.internetAccountContent = [this](const CredentialElementState& e, QWidget* parent) -> QWidget* {
                auto account = fixture.lists->useInternetAccount(e.id, nullptr);
                // An id without an account gives no content instead of a tile over null.
                if (!account) return nullptr;
                AccountTileDependencies deps;
                deps.accessLevel = [](const QString&) { return AccessLevel::OwnerAccess; };
                AccountTileWidgets widgets;
                widgets.timers = &timers;
                return new InternetAccountTileContent(std::move(account), std::move(deps), std::move(widgets), parent);
            };
        d.stories.storyCreateFolder = [this](QString name, QString parent, FolderStoryCallbacks) {
            ran.push_back("createFolder " + name + " in " + parent);
            return noStory();
        };
        d.stories.storyRenameFolder = [](QString, QString, FolderStoryCallbacks) { return noStory(); };
        d.stories.storyDeleteFolder = [](QString, DeleteFolderCallbacks) { return noStory(); };
        d.stories.storyMoveFolder = [](FolderRowPtr, MoveFolderCallbacks) { return noStory(); };
        d.stories.storyShareFolder = [](FolderRowPtr, ShareFolderCallbacks) { return noStory(); };
        // A folder that is already shared cannot be shared again, so this port depends on the
        // folder while the story itself does nothing.
        d.stories.canShareFolder = [](const FolderForDisplay& f) { return !f.isShared(); };
        // The coroutine reads its captured pointer again after the wait, from the lambda object
        // itself, so the function holding it must stay alive until the picker is answered. A
        // cancelled picker gives no target and nothing is recorded.
        d.stories.storyMoveCredential = [this](CredentialPtr e, MoveCredentialCallbacks cb) -> QCoro::Task<void> {
            auto pick = cb.pickFolder({e});
            auto target = co_await std::move(pick);
            if (target) ran.push_back("move " + e->id + " to " + target->id);
        };
        d.stories.storyShareCredential = [](CredentialPtr, ShareCredentialCallbacks) { return noStory(); };
        d.stories.storyDeleteCredential = [this](CredentialPtr e, DeleteCredentialCallbacks cb) -> QCoro::Task<void> {
            auto confirm = cb.confirm();
            // Only a confirmed deletion is recorded; a refusal leaves no line.
            if (co_await std::move(confirm)) ran.push_back("delete " + e->id);
        };
        d.stories.unusableFoldersForPicker = [](const std::vector<CredentialPtr>& elements) {
            QSet<QString> ids;
            // Both the element and its present folder are excluded: for account "12" in folder "2"
            // the set is "12" and "2", so a move to where it already is cannot be picked.
            for (const auto& e : elements) ids << e->id << e->parentID;
            return ids;
        };
        d.currentVault = [this] { return fixture.roots.currentVault.value(); };
        d.folderCount = [this] { return int(fixture.trees->flatFolderListState.value().size()); };
        // Comes after the stories, as it takes one of their functions, and before the sharing
        // part, which copies the dialogs.
        d.dialogs = credentialDialogsFor(std::move(anchor), fixture.trees.get(), d.stories.unusableFoldersForPicker);
        d.toasts.success = [this](QString t) { ran.push_back("toast " + t); };
        // All four kinds share one recorder, so a line reads "toast" and the text whatever the
        // kind.
        d.toasts.error = d.toasts.success;
        d.toasts.info = d.toasts.success;
        d.toasts.warning = d.toasts.success;
        // Shared folders and credentials shared alone get their own menus, as in the program.
        SharedElementActions::Dependencies sharing;
        // Takes copies of what was filled in above, so it has to stand after those lines and
        // before the dependencies are moved away at the end.
        sharing.listStates = &fixture.listStates;
        sharing.hasEditionScreen = d.pages.hasEditionScreen;
        sharing.pushEdition = d.pages.pushEdition;
        sharing.dialogs = d.dialogs;
        sharing.toasts = d.toasts;
        d.shared = std::make_shared<SharedElementActions>(std::move(sharing));
        return std::make_shared<CredentialActions>(std::move(d));
    }

    // The window; the screen lives as long as it.
    static std::unique_ptr<App> window(CredentialsScreen*& screen, std::function<void(CredentialsFixture&)> fill = {},
                                       bool accountContent = false) {
        screen = new CredentialsScreen();
        screen->accountContent = accountContent;
        // Runs before the App is built, so the view finds its vault already filled.
        if (fill) fill(screen->fixture);
        AppOptions options;
        options.loadingState = &screen->loading;
        options.timers = &screen->timers;
        options.home = [screen] {
            auto* page = new Page();
            auto* column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            // The view needs the actions and the actions need the view as their anchor. This
            // shared, still empty pointer breaks the circle: it is captured first and set once the
            // view exists, and it turns null again if the view is deleted.
            auto anchor = std::make_shared<QPointer<QWidget>>();
            auto deps = screen->fixture.dependencies();
            deps.later = {};  // queued, as in the program
            auto* view = new CredentialsView(std::move(deps), screen->actions([anchor] { return anchor->data(); }),
                                             page, &screen->timers);
            *anchor = view;
            screen->view = view;
            column->addWidget(view);
            return page;
        };
        auto app = std::make_unique<App>(std::move(options));
        // The screen is not a QObject child, so this signal is what frees it.
        QObject::connect(app.get(), &QObject::destroyed, [screen] { delete screen; });
        return app;
    }
};

// A vault with folders, a shared vault, accounts of every strength, a code and a connector.
inline void someCredentials(CredentialsFixture& f) {
    PersoVaultStateUnlocked::Contents c;
    c.folders = {folder("1", "Personal"), folder("2", "Banks", "1"), folder("3", "Work"),
                 folder("sv1/0_0", "Family", "0_0", true)};
    c.internetAccounts = {account("10", "Mail", "1", "abcdefghijkl", "jane.doe@example.com"),
                          account("11", "Savings", "2", "abc"),
                          account("12", "Credit", "2", "abcdef"),
                          account("13", "Wiki", "3", "abcdefghijkl"),
                          account("14", "Intranet", "3", "ab"),
                          account("sv1/15", "Streaming", "sv1/0_0", "abcdefghij"),
                          account("16", "Forum")};
    c.secureCodes = {code("20", "Front door", "1")};
    c.connectorAccounts = {connector("30", "Partner shop")};
    f.open(std::move(c));
}

}  // namespace kelvaro::testing
