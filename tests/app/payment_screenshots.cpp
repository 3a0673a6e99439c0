// The payments tab of an open vault and the card and IBAN pages, as the program shows them:
// reached from the tab's own buttons and menus over the cards and IBANs of the worlds.
#include "app/screenshot_worlds.h"

#include "gui/controls/buttons.h"
#include "gui/pages/payments/payment_list_widget.h"
#include "gui/pages/payments/payment_screens.h"
#include "gui/pages/payments/payments_view.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Builds lists of named scenes, each a lambda that brings the running program to one state of the
// payments tab, its menus or its card and IBAN pages, and passes them to shootScenes with a vault
// and the way to open it. The helpers enter through paymentsTab, which chooses the tab before it
// returns the view, so they do not depend on the tab shown before. Tiles are found by name and
// clicked by position; editPayment and addPayment go on through a menu to the form pages.
PaymentsView* paymentsTab(RunningProgram& p) {
    chooseTab(p, VaultTab::payment);
    return tabBody<PaymentsView>(p);
}

// The tile of that name in the payments list, tapped open.
void expandPayment(RunningProgram& p, const QString& name) {
    auto* view = paymentsTab(p);
    ASSERT_NE(view, nullptr);
    const auto row = view->list()->rowOf(name);
    // An unknown name stops here, with the name in the message, before the empty row is
    // dereferenced for its geometry.
    ASSERT_TRUE(row) << name.toStdString();
    // A tile is hit by its geometry within the list, so the click goes to the viewport, at the
    // centre of the header area.
    QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, view->list()->geometryOf(*row).header.center());
    ASSERT_TRUE(spinUntil([&] { return view->list()->expandedTile() != nullptr; }));
    settle();
}

// Takes the same path as expandPayment, but clicks the menu area of the tile instead of its
// header, and returns once the view reports an open menu for chooseInMenu to act on.
void openPaymentMenu(RunningProgram& p, const QString& name) {
    auto* view = paymentsTab(p);
    ASSERT_NE(view, nullptr);
    const auto row = view->list()->rowOf(name);
    ASSERT_TRUE(row) << name.toStdString();
    QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, view->list()->geometryOf(*row).menu.center());
    ASSERT_TRUE(spinUntil([&] { return view->openMenu() != nullptr; }));
    settle();
}

// The tile's "Edit" page.
void editPayment(RunningProgram& p, const QString& name) {
    openPaymentMenu(p, name);
    chooseInMenu(qtTrId("credential_menu_edit"));
    p.passTime();
}

// From the tab's add menu: 0 a card, 1 an IBAN.
void addPayment(RunningProgram& p, int entry) {
    auto* view = paymentsTab(p);
    ASSERT_NE(view, nullptr);
    chooseAddEntry(view->footer(), entry);
    p.passTime();
}

TEST(Screenshots, ThePaymentsOfAnOpenVault) {
    FurnishedShots<PersoWorld> shots;
    // A fatal assertion only leaves the function it stands in, so a failure while the world was
    // being furnished has to be looked up here before the world is used.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;

    // Carla's vault holds no card nor IBAN yet.
    const std::vector<Scene> empty{
        {QStringLiteral("payments-empty"),
         [](RunningProgram& p) {
             auto* view = paymentsTab(p);
             ASSERT_NE(view, nullptr);
             QTest::mouseClick(view->safetyHint(), Qt::LeftButton);
             // Once the answer has faded in.
             ASSERT_TRUE(spinUntil([&] {
                 // The network's timers move only as they are advanced, so each turn of the wait
                 // pushes them by 100 ms until the answer no longer carries a graphics effect.
                 p.world.network.timers->advance(std::chrono::milliseconds(100));
                 return view->safetyHint()->answer()->graphicsEffect() == nullptr;
             }));
         }},
        {QStringLiteral("payments-add-menu"),
         [](RunningProgram& p) {
             auto* view = paymentsTab(p);
             ASSERT_NE(view, nullptr);
             QTest::mouseClick(view->firstElementButton(), Qt::LeftButton);
             settle();
         }},
    };
    shootScenes(world.carla, kOpenedWithItsPassword, empty);

    // These scenes look up "Everyday card" and "Current account" by name, so Anna's vault must
    // keep entries with those titles.
    const std::vector<Scene> scenes{
        {QStringLiteral("payments-card-revealed"),
         [](RunningProgram& p) {
             expandPayment(p, QStringLiteral("Everyday card"));
             auto* tile = paymentsTab(p)->list()->expandedTile();
             const auto reveal = tile->findChildren<ObscureTextButton*>();
             // front() on an empty list is undefined, hence the check; the first button found in
             // the expanded tile is the one clicked.
             ASSERT_FALSE(reveal.empty());
             QTest::mouseClick(reveal.front(), Qt::LeftButton);
         }},
        {QStringLiteral("payments-no-match"),
         [](RunningProgram& p) { search(p, paymentsTab(p)->footer(), QStringLiteral("amex")); }},
        {QStringLiteral("payments-tile-menu"),
         [](RunningProgram& p) { openPaymentMenu(p, QStringLiteral("Everyday card")); }},
        {QStringLiteral("payments-delete-confirmation"),
         [](RunningProgram& p) {
             openPaymentMenu(p, QStringLiteral("Everyday card"));
             chooseInMenu(qtTrId("credential_menu_delete"));
             ASSERT_NE(dialogOnTop<ConfirmationDialog>(p), nullptr);
         }},
        {QStringLiteral("payments-card-new"), [](RunningProgram& p) { ASSERT_NO_FATAL_FAILURE(addPayment(p, 0)); }},
        {QStringLiteral("payments-card-new-refused"),
         [](RunningProgram& p) {
             // An ASSERT inside addPayment returns from addPayment alone; this wrapper ends the
             // scene too, before a page that never opened is used.
             ASSERT_NO_FATAL_FAILURE(addPayment(p, 0));
             auto* page = pageShown<CreditCardCreationScreen>(p);
             ASSERT_NE(page, nullptr);
             // The values are meant to be refused: eleven digits for the number, an expiry
             // starting with 13, which is no month, and a two-digit CVV.
             QTest::keyClicks(page->form()->number().field, QStringLiteral("12345678901"));
             QTest::keyClicks(page->form()->expiry().field, QStringLiteral("1328"));
             QTest::keyClicks(page->form()->cvv().field, QStringLiteral("12"));
             QTest::mouseClick(page->form()->saveButton(), Qt::LeftButton);
             p.passTime();
         }},
        {QStringLiteral("payments-card-edition"),
         [](RunningProgram& p) {
             editPayment(p, QStringLiteral("Everyday card"));
             ASSERT_NE(pageShown<CreditCardEditionScreen>(p), nullptr);
         }},
        {QStringLiteral("payments-iban-new-refused"),
         [](RunningProgram& p) {
             ASSERT_NO_FATAL_FAILURE(addPayment(p, 1));
             auto* page = pageShown<IbanCreationScreen>(p);
             ASSERT_NE(page, nullptr);
             // The length is right for France, 27 characters, but the check digits do not match:
             // the mod-97 remainder is 71 where a valid IBAN gives 1. The BIC typed next has two
             // characters instead of 8 or 11.
             QTest::keyClicks(page->form()->number().field, QStringLiteral("FR7630006000011234567890188"));
             QTest::keyClicks(page->form()->bic().field, QStringLiteral("12"));
             QTest::mouseClick(page->form()->saveButton(), Qt::LeftButton);
             p.passTime();
         }},
        {QStringLiteral("payments-iban-edition"),
         [](RunningProgram& p) {
             editPayment(p, QStringLiteral("Current account"));
             ASSERT_NE(pageShown<IbanEditionScreen>(p), nullptr);
         }},
    };
    shootScenes(world.anna, kOpenedWithItsPassword, scenes);
}

TEST(Screenshots, ThePaymentsOfAnOpenProVault) {
    FurnishedShots<ProWorld> shots;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;
    // A pro vault is opened with the Opening made from its own world, not with
    // kOpenedWithItsPassword as the vaults above.
    const Opening opening = proOpening(world);
    const std::vector<Scene> scenes{
        {QStringLiteral("payments-pro-iban"),
         [](RunningProgram& p) { expandPayment(p, QStringLiteral("Payroll account")); }},
    };
    shootScenes(world.world, opening, scenes);
}

}  // namespace
}  // namespace kelvaro::testing
