// The program's main job through its pages, on a simulated device over the in-memory servers:
// create a vault, add an internet account through the form, find it by search, expand it, edit
// it, copy its password (cleared from the clipboard after its time to live) and delete it.
#include "gui/pages/account_form/internet_account_form.h"
#include "gui/pages/account_form/internet_account_screens.h"
#include "gui/pages/account_tile/internet_account_tile_content.h"
#include "gui/pages/adapters/program_pages.h"
#include "gui/pages/credentials/credential_actions.h"
#include "gui/pages/credentials/credential_list_widget.h"
#include "gui/pages/credentials/credentials_view.h"
#include "gui/pages/vault/vault_screen.h"
#include "gui/pages/vault_creation/vault_creation_screens.h"
#include "gui/pages/vault_list/vault_list_screen.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/platform_and_web_services/platform_channel/secure_clipboard.h"
#include "gui/controls/search_footer.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/pages/element_services_support.h"
#include "gui/pages/pages_test_support.h"
#include "kelvaro_core_desktop/desktop_secure_clipboard.h"
#include "support/run_task.h"
#include "support/simulated_device.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

QCoro::Task<void> copyTo(std::shared_ptr<DesktopSecureClipboard> clipboard, QString text, bool expires) {
    clipboard->copy(text, expires ? SecureClipboard::kSecondsToLive : 0);
    co_return;
}

struct VaultFlow {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    // The desktop's secure clipboard, on the fake clock. The companion that holds it in the
    // program would also carry the HTTP requests, which go to the fake servers here.
    std::shared_ptr<DesktopSecureClipboard> clipboard = std::make_shared<DesktopSecureClipboard>(network.timers);
    std::shared_ptr<ProgramPages> pages;
    std::unique_ptr<TestWindow> window;

    VaultFlow() {
        QGuiApplication::clipboard()->clear();

        const WindowServices shown;
        ProgramPages::Options options;
        options.environment = device.env;
        options.window = shown;
        options.timers = network.timers.get();
        options.elementServices.copy = [clipboard = clipboard](QString text, bool isSensitive, bool useSecure) {
            return copyTo(clipboard, std::move(text), isSensitive && useSecure);
        };
        options.elementServices = completeElementServices(options.elementServices);
        pages = ProgramPages::create(options);
        window = std::make_unique<TestWindow>([this] { return pages->vaultListScreen(); }, nullptr, shown);
    }
    // The loader's least display and the servers' answers run on fake timers.
    void passTime() {
        for (int i = 0; i < 3; ++i) {
            settle();
            network.timers->advance(std::chrono::seconds(10));
            window->timers.advance(std::chrono::seconds(10));
        }
        settle();
    }

    CredentialsView* credentials() {
        auto* screen = current<VaultScreen>(*window);
        return screen ? screen->findChild<CredentialsView*>() : nullptr;
    }
    int rowOf(const QString& name) {
        const auto& rows = credentials()->viewModel().rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].element && rows[i].element->name == name) return int(i);
        return -1;
    }
    void clickRow(int row, bool menu) {
        auto* list = credentials()->list();
        const auto geometry = list->geometryOf(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, (menu ? geometry.menu : geometry.tap).center());
        settle();
    }
    void chooseInMenu(const QString& text) {
        auto* menu = credentials()->openMenu();
        ASSERT_NE(menu, nullptr);
        for (auto* action : menu->actions())
            if (action->text() == text) {
                action->trigger();
                settle();
                return;
            }
        FAIL() << "no menu entry " << text.toStdString();
    }
    void confirmTopDialog() {
        ConfirmationDialog* dialog = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (dialog = dynamic_cast<ConfirmationDialog*>(window->dialogs().top())); }));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    }
    InternetAccountList accounts() { return device.env->vaultListStates->internetAccountListState.value(); }
    std::shared_ptr<const InternetAccountState> account(const QString& name) {
        for (const auto& account : accounts())
            if (account->name == name) return account.account;
        return nullptr;
    }
    bool toastShown(const QString& text) {
        const auto texts = toastTexts(*window->app);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST(VaultFlow, AnAccountIsCreatedFoundEditedCopiedAndDeletedThroughThePages) {
    VaultFlow f;
    auto& window = *f.window;

    // A new personal vault; its page opens on the credentials tab and proposes a password,
    // which waits here.
    QTest::mouseClick(current<VaultListScreen>(window)->addVaultButton(), Qt::LeftButton);
    QTest::mouseClick(current<CreateVaultScreen>(window)->nextButton(), Qt::LeftButton);
    QTest::mouseClick(current<CreatePersoVaultScreen>(window)->nextButton(), Qt::LeftButton);
    auto* virgin = current<CreateVirginVaultScreen>(window);
    ASSERT_NE(virgin, nullptr);
    QTest::keyClicks(virgin->nameField(), QStringLiteral("Home"));
    virgin->termsCheckBox()->click();
    QTest::mouseClick(virgin->nextButton(), Qt::LeftButton);
    ConfirmationDialog* proposal = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        return f.credentials() != nullptr && (proposal = dynamic_cast<ConfirmationDialog*>(window.dialogs().top()));
    }));
    QTest::mouseClick(proposal->cancelButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(f.credentials()->viewModel().rows().empty());

    // "Add an account" from the add menu opens the creation form; saving goes back to the vault.
    auto* footer = f.credentials()->footer();
    QTest::mouseClick(footer->addButton(), Qt::LeftButton);
    settle();
    const auto entries = f.credentials()->actions().addEntries();
    const auto accountEntry = std::find(entries.begin(), entries.end(), AddMenuEntry::account);
    ASSERT_NE(accountEntry, entries.end());
    ASSERT_NE(footer->addMenu(), nullptr);
    const auto addButtons = footer->addMenu()->findChildren<QToolButton*>();
    ASSERT_EQ(addButtons.size(), qsizetype(entries.size()));
    QTest::mouseClick(addButtons.at(accountEntry - entries.begin()), Qt::LeftButton);
    auto* creation = current<InternetAccountCreationScreen>(window);
    ASSERT_NE(creation, nullptr);
    QTest::keyClicks(creation->form()->titleField(), QStringLiteral("Mailbox"));
    QTest::keyClicks(creation->form()->loginField(), QStringLiteral("me@example.com"));
    QTest::keyClicks(creation->form()->passwordField(), QStringLiteral("first-Secret-81"));
    QTest::mouseClick(creation->form()->saveButton(), Qt::LeftButton);
    f.passTime();
    ASSERT_TRUE(spinUntil([&] { return current<VaultScreen>(window) != nullptr && f.accounts().size() == 1; }));
    EXPECT_EQ(f.accounts().front()->name, QStringLiteral("Mailbox"));
    EXPECT_EQ(f.accounts().front()->password, QStringLiteral("first-Secret-81"));

    // Another account, added by the engine, is left out by the search.
    runTask(storyAddInternetAccount(f.device.env, {"Blog", "me", "pw-1", std::nullopt, "0_0", std::nullopt, {}}, {}));
    ASSERT_TRUE(
        spinUntil([&] { return f.rowOf(QStringLiteral("Blog")) >= 0 && f.rowOf(QStringLiteral("Mailbox")) >= 0; }));
    QTest::keyClicks(footer->field(), QStringLiteral("mailb"));
    f.network.timers->advance(std::chrono::seconds(1));
    ASSERT_TRUE(spinUntil([&] { return f.rowOf(QStringLiteral("Blog")) < 0; }));
    const int row = f.rowOf(QStringLiteral("Mailbox"));
    ASSERT_GE(row, 0);

    // Expanded, the tile shows the account's content.
    f.clickRow(row, false);
    InternetAccountTileContent* content = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        auto* tile = f.credentials()->list()->expandedWidget();
        return tile && (content = tile->findChild<InternetAccountTileContent*>());
    }));

    // "Edit" from its menu opens the edition form over the account.
    f.clickRow(f.rowOf(QStringLiteral("Mailbox")), true);
    f.chooseInMenu(QStringLiteral("Edit"));
    auto* edition = current<InternetAccountEditionScreen>(window);
    ASSERT_NE(edition, nullptr);
    EXPECT_EQ(edition->form()->titleField()->text(), QStringLiteral("Mailbox"));
    edition->form()->passwordField()->selectAll();
    QTest::keyClicks(edition->form()->passwordField(), QStringLiteral("second-Secret-92"));
    QTest::mouseClick(edition->form()->saveButton(), Qt::LeftButton);
    f.passTime();
    ASSERT_TRUE(spinUntil([&] {
        return current<VaultScreen>(window) != nullptr && f.accounts().size() == 2 &&
               f.account(QStringLiteral("Mailbox"))->password == QStringLiteral("second-Secret-92");
    }));

    // Its password copied from the tile reaches the clipboard and leaves it after its time to
    // live. The open tile shows the edited account once the list has rebound it.
    ASSERT_TRUE(spinUntil([&] {
        auto* tile = f.credentials()->list()->expandedWidget();
        return tile && (content = tile->findChild<InternetAccountTileContent*>()) &&
               content->viewModel().account()->password == QStringLiteral("second-Secret-92");
    }));
    QWidget* passwordCard = content->card(AccountCardKind::password);
    ASSERT_NE(passwordCard, nullptr);
    QToolButton* copy = nullptr;
    for (auto* button : passwordCard->findChildren<QToolButton*>())
        if (button->toolTip() == QStringLiteral("Copy Password")) copy = button;
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    auto* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(spinUntil([&] { return clipboard->text() == QStringLiteral("second-Secret-92"); }));
    f.network.timers->advance(std::chrono::seconds(SecureClipboard::kSecondsToLive - 1));
    settle();
    EXPECT_EQ(clipboard->text(), QStringLiteral("second-Secret-92"));
    f.network.timers->advance(std::chrono::seconds(2));
    EXPECT_TRUE(spinUntil([&] { return clipboard->text().isEmpty(); }));

    // "Delete" from its menu asks first, then removes it from the vault and the list.
    f.clickRow(f.rowOf(QStringLiteral("Mailbox")), true);
    f.chooseInMenu(QStringLiteral("Delete"));
    f.confirmTopDialog();
    ASSERT_TRUE(
        spinUntil([&] { return !f.account(QStringLiteral("Mailbox")) && f.rowOf(QStringLiteral("Mailbox")) < 0; }));
    EXPECT_TRUE(f.account(QStringLiteral("Blog")));
    EXPECT_TRUE(spinUntil([&] { return f.toastShown(QStringLiteral("Credential deleted")); }));
}

}  // namespace
}  // namespace kelvaro
