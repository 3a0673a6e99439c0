// A personal folder shared with a second user, as both see it: the shared folder in Yvonne's
// list with its accesses button, and the accesses page listing Xavier as owner and her as
// reader, with only her own row's "Leave" for her.
#include "gui/pages/sharing/perso_shared_vault_infos_screen.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/perso_shared_vault/shared_vault_test_support.h"
#include "gui/gui_test_support.h"
#include "gui/pages/credentials/credentials_adapter.h"
#include "gui/pages/credentials/credentials_view.h"

#include <QVBoxLayout>

namespace kelvaro::testing {
namespace {

class PersoSharingOnDevices : public TwoUsers {};

TEST_F(PersoSharingOnDevices, TheSecondUserSeesTheFolderAndItsAccesses) {
    const auto [xShared, yShared] = shareFolderWithY();
    ASSERT_FALSE(yShared.isEmpty());
    deviceY.env->roots->setCurrentVault(y->publicDescription().index, false);

    QPointer<CredentialsView> view;
    TestWindow window([&] {
        auto* page = new Page();
        auto* column = new QVBoxLayout(page);
        CredentialsViewOptions options;
        options.pages.accessesOffered = [] { return true; };
        options.pages.openAccesses = [](QString, std::optional<QString>) {};
        view = makeCredentialsView(deviceY.env, std::move(options), page);
        column->addWidget(view);
        return page;
    });
    ASSERT_TRUE(spinUntil([&, &yShared = yShared] {
        for (const auto& row : view->viewModel().rows())
            if (row.isFolder && row.element->id == yShared + "/0_0") return row.accessesButton;
        return false;
    }));

    auto* page = makePersoSharedVaultInfosScreen(deviceY.env, window.services(), yShared + "/0_0", std::nullopt);
    window.navigator().push(page);
    const auto& s = page->viewModel().state();
    ASSERT_TRUE(s.hasVault);
    EXPECT_EQ(s.title, "Work accesses");
    ASSERT_EQ(s.rows.size(), 2u);
    QStringList seen;
    for (const auto& row : s.rows)
        seen << row.name + (row.isMe ? " (me)" : "") + (row.isOwner ? " owner" : "") +
                    (row.menu.empty() ? "" : " menu:" + persoContactActionName(row.menu.front().action));
    seen.sort();
    EXPECT_EQ(seen, QStringList({"Xavier owner", "Yvonne (me) menu:PersoContactAction.leave"}));
    EXPECT_FALSE(s.canAdd);
}

}  // namespace
}  // namespace kelvaro::testing
