// Secure codes in the credential list over simulated devices: one created from the add menu,
// opened and copied from its tile, edited from its menu and deleted, each step seen on a
// second device of the same vault.
#include "gui/pages/secure_code/secure_code_screens.h"
#include "gui/pages/secure_code/secure_code_tile_content.h"
#include "gui/pages/secure_code/secure_code_wiring.h"

#include "business_logic/stories/shared_vaults/shared_vault_stories.h"
#include "gui/controls/buttons.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/pages/credentials/credentials_adapter.h"
#include "gui/pages/credentials/credentials_view.h"
#include "gui/pages/element_services_support.h"
#include "gui/pages/pages_test_support.h"
#include "gui/pages/paired_devices.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {
namespace secure_codes_on_devices_test {

// Wires the credentials list of one paired device, the phone, to the secure-code screens and tile,
// then reads the laptop's lists after each saved step. The home page holds the list and stays at
// the root of the window; creation and edition push a screen on it, and a successful save pops
// back to it. The closures reach the window by reference because they are written before it
// exists. The copy service is replaced by one that records the text and its sensitivity.
class HomePage final : public Page {};

TEST(SecureCodesOnDevices, ACodeIsCreatedCopiedEditedAndDeletedAndTheOtherDeviceFollows) {
    PairedDevices f;
    std::unique_ptr<TestWindow> window;
    std::vector<std::pair<QString, bool>> copies;
    ElementStoryServices services;
    services.copy = [&copies](QString text, bool sensitive, bool) -> QCoro::Task<void> {
        copies.emplace_back(std::move(text), sensitive);
        co_return;
    };
    services = completeElementServices(services);
    const auto env = f.phone.env;
    const WindowServices shown;
    const auto codes = secureCodeScreenDependencies(env, shown, [&window] { window->navigator().popToRoot(); });
    // Held by a shared pointer because the access-level closure of each unfolded tile keeps its
    // own reference to it.
    auto shared = std::make_shared<SharedVaultStories>(SharedVaultStories::fromEnvironment(env));
    CredentialsViewOptions options;
    options.timers = f.network.timers.get();
    options.pages.pushSecureCodeCreation = [&window, codes] {
        window->navigator().push(new SecureCodeCreationScreen(codes));
    };
    options.pages.hasEditionScreen = [](CredentialKind kind) { return kind == CredentialKind::secureCode; };
    options.pages.pushEdition = [&window, codes](CredentialPtr element) {
        window->navigator().push(new SecureCodeEditionScreen(codes, element->id));
    };
    // Builds a tile's content from the element's id: the code itself comes from the environment's
    // state, not from the list entry.
    options.pages.secureCodeContent = [env, shown, services, shared](const CredentialElementState& element,
                                                                     QWidget* parent) -> QWidget* {
        return new SecureCodeTileContent(
            env->vaultListStates->useSecureCode(element.id, nullptr),
            secureCodeTileDependencies(env, shown, services,
                                       [shared](const QString& id) { return shared->useAccessLevel(id); }),
            parent);
    };
    // The page owns the view; QPointer turns null if the view is destroyed, where a plain pointer
    // would dangle.
    QPointer<CredentialsView> view;
    window = std::make_unique<TestWindow>(
        [&] {
            auto* page = new HomePage();
            auto* column = new QVBoxLayout(page);
            view = makeCredentialsView(env, options, page);
            column->addWidget(view);
            return page;
        },
        nullptr, shown);
    // The page factory must already have run while the window was built, since it is what fills
    // view.
    ASSERT_TRUE(view);
    const auto entries = view->actions().addEntries();
    ASSERT_GE(entries.size(), 1u);
    EXPECT_EQ(entries.front(), AddMenuEntry::secureCode);
    runTask(view->actions().runAddEntry(AddMenuEntry::secureCode));
    auto* creation = dynamic_cast<SecureCodeCreationScreen*>(window->navigator().currentPage());
    ASSERT_NE(creation, nullptr);
    auto* form = creation->form();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), form->title().field);
    EXPECT_EQ(form->folderField(), nullptr);  // the vault has no folder
    EXPECT_FALSE(form->noteField()->isVisible());
    QTest::keyClicks(form->title().field, QStringLiteral("Garage"));
    // Return in the name moves on to the code instead of submitting.
    QTest::keyClick(form->title().field, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->code().field);
    QTest::keyClicks(form->code().field, QStringLiteral("2468"));
    // The note stays hidden until it is added from this menu, whose first entry is the note.
    form->addFieldButton()->menu()->actions().at(0)->trigger();
    EXPECT_TRUE(form->noteField()->isVisible());
    QTest::keyClicks(form->noteField(), QStringLiteral("Side door"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);

    // Coming back to the home page is the sign that the save succeeded.
    ASSERT_TRUE(spinUntil([&] { return dynamic_cast<HomePage*>(window->navigator().currentPage()) != nullptr; }));
    EXPECT_TRUE(spinUntil([&] {
        const auto texts = toastTexts(*window->app);
        return std::find(texts.begin(), texts.end(), QStringLiteral("Code created")) != texts.end();
    }));
    // The laptop is read without a further wait, so the code must have reached it by the time the
    // phone shows its result.
    auto onLaptop = f.laptopLists().secureCodeListState.value();
    ASSERT_EQ(onLaptop.size(), 1u);
    EXPECT_EQ(onLaptop.front()->code, QStringLiteral("2468"));
    EXPECT_EQ(onLaptop.front()->note, std::optional<QString>(QStringLiteral("Side door")));
    EXPECT_EQ(onLaptop.front()->parentID, QStringLiteral("0_0"));

    // The tile shows the code in clear and copies it as a secret.
    ASSERT_TRUE(spinUntil([&] { return view->viewModel().rows().size() == 1; }));
    // Tapping the row unfolds it, which is what calls secureCodeContent above.
    view->viewModel().onRowTapped(view->viewModel().rows().front().key);
    ASSERT_TRUE(spinUntil([&] { return view->list()->expandedWidget() != nullptr; }));
    auto* content = view->list()->expandedWidget()->findChild<SecureCodeTileContent*>();
    ASSERT_NE(content, nullptr);
    // The copy button is the last tool button of the code card; another one added after it would
    // break this click.
    QTest::mouseClick(content->codeCard()->findChildren<QToolButton*>().back(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !copies.empty(); }));
    EXPECT_EQ(copies.front(), std::make_pair(QStringLiteral("2468"), true));

    // Edition from the menu: the note shows at once; Enter in the code submits.
    runTask(view->actions().runCredentialAction(CredentialAction::edit, view->viewModel().rows().front().element));
    auto* edition = dynamic_cast<SecureCodeEditionScreen*>(window->navigator().currentPage());
    ASSERT_NE(edition, nullptr);
    EXPECT_TRUE(edition->form()->noteField()->isVisible());
    // Emptied first, or the typed digits could join the stored ones, as in 24681357 instead of
    // 1357.
    edition->form()->code().field->clear();
    QTest::keyClicks(edition->form()->code().field, QStringLiteral("1357"));
    QTest::keyClick(edition->form()->code().field, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return dynamic_cast<HomePage*>(window->navigator().currentPage()) != nullptr; }));
    EXPECT_EQ(f.laptopLists().secureCodeListState.value().front()->code, QStringLiteral("1357"));

    // Deletion through the list's own menu and story.
    auto remove =
        start(view->actions().runCredentialAction(CredentialAction::delete_, view->viewModel().rows().front().element));
    // The deletion was started without waiting for its end, because it pauses on this dialog;
    // running it to completion first would never reach the click that answers it.
    ConfirmationDialog* dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = dynamic_cast<ConfirmationDialog*>(window->dialogs().top())); }));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // The dialog's answer lets the deletion go on; the laptop is read only once it has finished.
    ASSERT_TRUE(spinUntil([&] { return remove->done; }));
    EXPECT_TRUE(f.laptopLists().secureCodeListState.value().empty());
}

}  // namespace secure_codes_on_devices_test
}  // namespace
}  // namespace kelvaro::testing
