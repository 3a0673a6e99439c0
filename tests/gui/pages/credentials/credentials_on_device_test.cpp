// The credentials tab built over a simulated device: the vault's accounts listed, and an
// account deleted through its menu by the engine's own story.
#include "gui/pages/credentials/credentials_adapter.h"
#include "gui/pages/credentials/credentials_view.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/stories/elements/element_stories.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "support/run_task.h"
#include "support/simulated_device.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

TEST(CredentialsOnADevice, ListsTheVaultAndDeletesAnAccountThroughTheEngine) {
    // The device holds on to the network, so the network is declared first and destroyed last.
    SimulatedNetwork network;
    SimulatedDevice device{network};
    device.createVault(QStringLiteral("Perso"));
    const auto index = vaultIndexOf(device.env->vaultListOrchestrator->value().front());
    device.env->roots->setCurrentVault(index, false);
    for (const char* name : {"Mail", "Blog"}) {
        runTask(storyAddInternetAccount(device.env, {name, "me", "pw-1", std::nullopt, "0_0", std::nullopt, {}}, {}));
    }

    // Declared before the window because the page function fills it by reference; the assertion
    // after it shows that the page was built.
    QPointer<CredentialsView> view;
    TestWindow window([&] {
        auto* page = new Page();
        auto* column = new QVBoxLayout(page);
        view = makeCredentialsView(device.env, {}, page);
        column->addWidget(view);
        return page;
    });
    ASSERT_TRUE(view);
    ASSERT_TRUE(spinUntil([&] { return view->viewModel().rows().size() == 2; }));
    // Mail was added first, yet Blog leads: the rows go by name, which is why Mail is row 1 below.
    EXPECT_EQ(view->viewModel().rows().front().element->name, "Blog");

    // No form is given here: the entries are the device's stories.
    const int mail = 1;
    const auto geometry = view->list()->geometryOf(mail);
    // An empty rectangle would mean that the row offers no menu, and the click at its centre would
    // prove nothing.
    ASSERT_FALSE(geometry.menu.isEmpty());
    QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, geometry.menu.center());
    settle();
    ASSERT_TRUE(view->openMenu());
    QStringList entries;
    for (auto* action : view->openMenu()->actions())
        if (!action->isSeparator()) entries << action->text();
    ASSERT_EQ(entries, QStringList({"Move to folder", "Share", "Delete"}));
    // The action to trigger is taken by its position, so its text is checked first to be sure that
    // the last one is the deletion.
    EXPECT_EQ(view->openMenu()->actions().last()->text(), "Delete");
    view->openMenu()->actions().last()->trigger();
    // The story goes on only after the answer, so the dialog is waited for before its button is
    // clicked.
    ASSERT_TRUE(spinUntil([&] { return dynamic_cast<ConfirmationDialog*>(window.navigator().dialogs().top()); }));
    QTest::mouseClick(dynamic_cast<ConfirmationDialog*>(window.navigator().dialogs().top())->confirmButton(),
                      Qt::LeftButton);

    ASSERT_TRUE(spinUntil([&] { return view->viewModel().rows().size() == 1; }));
    EXPECT_EQ(view->viewModel().rows().front().element->name, "Blog");
    // Polled separately from the row, as the toast need not appear in the same turn as the row's
    // removal.
    EXPECT_TRUE(spinUntil([&] {
        const auto texts = toastTexts(*window.app);
        return std::find(texts.begin(), texts.end(), QStringLiteral("Credential deleted")) != texts.end();
    }));
}

}  // namespace
}  // namespace kelvaro::testing
