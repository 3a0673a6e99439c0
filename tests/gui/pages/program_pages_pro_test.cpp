// The program's pages over a device that holds a pro vault on the fake pro server: the vault is
// listed with its company and e-mail, and opens from the list with its master password.
#include "gui/pages/adapters/program_pages.h"
#include "gui/pages/unlock/unlock_password_dialog.h"
#include "gui/pages/vault/vault_screen.h"
#include "gui/pages/vault_list/vault_list_screen.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/pro_vault/pro_vault_test_support.h"
#include "gui/controls/password_field.h"
#include "gui/gui_test_support.h"
#include "gui/pages/element_services_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

// Drives the list and the unlock prompt by mouse and keyboard, while the device's environment
// underneath holds the vault state that the expectations read. A new user's vault is locked first,
// because its tile must lead to the prompt. A wrong password leaves the same prompt open with an
// error; the right one brings up the vault page and makes the vault the current one.
TEST(ProgramPagesPro, AProVaultOpensFromTheListWithItsMasterPassword) {
    ProNetwork net;
    ProDevice device(net, QStringLiteral("device-office"));
    auto vault = device.setUpNewUser(kAlice);
    runTask(vault->lock(nullptr));
    ASSERT_FALSE(vault->isUnlocked());

    // The same services go to the pages and to the window, where the test then finds the dialog
    // that the pages open.
    const WindowServices shown;
    ProgramPages::Options options;
    options.environment = device.device.env;
    options.window = shown;
    options.timers = net.network.timers.get();
    options.elementServices = completeElementServices(options.elementServices);
    auto pages = ProgramPages::create(options);
    TestWindow window([&] { return pages->vaultListScreen(); }, nullptr, shown);
    auto* list = dynamic_cast<VaultListScreen*>(window.navigator().currentPage());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->tiles().size(), 1u);

    QTest::mouseClick(list->tiles().front(), Qt::LeftButton);
    UnlockPasswordDialog* prompt = nullptr;
    // The prompt may open some event turns after the click, so the predicate casts the top dialog
    // again on each try and leaves the result in prompt.
    ASSERT_TRUE(spinUntil([&] { return (prompt = dynamic_cast<UnlockPasswordDialog*>(window.dialogs().top())); }));
    QTest::keyClicks(prompt->passwordField()->field(), QStringLiteral("not the password"));
    QTest::mouseClick(prompt->continueButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !prompt->errorText().isEmpty(); }));
    EXPECT_EQ(prompt->errorText(), QStringLiteral("Wrong password"));
    EXPECT_FALSE(vault->isUnlocked());

    // setText replaces whatever the field still holds, where keyClicks would add to it; Return
    // then submits as the button did.
    prompt->passwordField()->field()->setText(kMasterPassword);
    QTest::keyClick(prompt->passwordField()->field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return dynamic_cast<VaultScreen*>(window.navigator().currentPage()) != nullptr; }));
    EXPECT_TRUE(vault->isUnlocked());
    const auto current = device.device.env->roots->currentVault.value();
    ASSERT_TRUE(current);
    EXPECT_TRUE(current->isPro);
    EXPECT_EQ(current->index, vault->publicDescription().index);
    EXPECT_EQ(window.dialogs().count(), 0);
}

}  // namespace
}  // namespace kelvaro
