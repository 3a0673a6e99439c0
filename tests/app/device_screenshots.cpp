// The devices tab of an open vault as the program shows it: a personal vault on two devices and
// on one, a tile's menu and the revocation question, the pairing page before its code is made; a
// pro account's devices, failing, renamed and revoked.
#include "app/screenshot_worlds.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Chooses the devices tab and polls until it lists `tiles` tiles. Null means that the tab's body
// is not a `View`. The count is waited for but not reported, so code that takes a tile by index
// checks the range itself, as `openTileMenu` does.
template <typename View>
View* devicesTab(RunningProgram& p, std::size_t tiles) {
    chooseTab(p, VaultTab::devices);
    auto* tab = tabBody<View>(p);
    if (!tab) return nullptr;
    // Listed, with the statuses the server keeps.
    spinUntil([&] {
        // Time has to move on at each poll: with `settle` alone, work that waits on the program's
        // timers would not come due while the tiles are awaited.
        p.passTime();
        return tab->tiles().size() == tiles;
    });
    p.passTime();
    // Decided at compile time: for a `ProDeviceListView` the call is dropped, and only the
    // personal list goes through `readDevicesLater`.
    if constexpr (std::is_same_v<View, PersoDeviceListView>) readDevicesLater(p);
    return tab;
}

// A failed assertion returns from this function alone. A caller that goes on to use the open menu
// has to wrap the call in `ASSERT_NO_FATAL_FAILURE`; a scene that ends with it needs nothing more.
void openTileMenu(DeviceListFrame* tab, std::size_t tile) {
    ASSERT_NE(tab, nullptr);
    ASSERT_LT(tile, tab->tiles().size());
    ASSERT_NE(tab->tiles()[tile]->menuButton(), nullptr);
    QTest::mouseClick(tab->tiles()[tile]->menuButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return tab->openMenu() != nullptr; }));
    settle();
}

// The tile's menu entry at that position, chosen.
void chooseForTile(RunningProgram& p, DeviceListFrame* tab, std::size_t tile, int entry) {
    // Stops here if the menu did not open, since `openMenu()` is dereferenced just below.
    ASSERT_NO_FATAL_FAILURE(openTileMenu(tab, tile));
    // Separators are left out, so `entry` counts only the lines that can be chosen. On a pro tile
    // 0 leads to the `TextEditDialog` and 1 to the `ConfirmationDialog`; on a personal tile 0
    // already leads to the `ConfirmationDialog`.
    QList<QAction*> entries;
    for (auto* action : tab->openMenu()->actions())
        if (!action->isSeparator()) entries.push_back(action);
    ASSERT_LT(entry, entries.size());
    chooseInMenu(entries[entry]->text());
    p.passTime();
}

// The tile of the device other than this one.
std::size_t otherThanThis(DeviceListFrame* tab) {
    // This device is told by the translated marker in its name label, not by its place. If tile 0
    // carries the marker and tile 1 does not, the result is 1.
    for (std::size_t i = 0; i < tab->tiles().size(); ++i)
        if (!tab->tiles()[i]->nameLabel()->text().contains(qtTrId("devices_current"))) return i;
    // Reached when every tile carries the marker or when there is none; with an empty list, the
    // range check in `openTileMenu` then fails the scene.
    return 0;
}

// Waits for both devices before pressing the add button, and stops on the page without asking for
// a code.
ConnectNewDeviceScreen* pairingPage(RunningProgram& p) {
    auto* tab = devicesTab<PersoDeviceListView>(p, 2);
    if (!tab) return nullptr;
    QTest::mouseClick(tab->addButton(), Qt::LeftButton);
    return pageShown<ConnectNewDeviceScreen>(p);
}

TEST(Screenshots, TheDevicesOfAnOpenPersonalVault) {
    FurnishedShots<PersoWorld> shots;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;

    // Carla's vault lists one device and Anna's two, hence the different counts and a separate run
    // for each world.
    shootScenes(world.carla, kOpenedWithItsPassword, {{QStringLiteral("devices-perso-single"), [](RunningProgram& p) {
                                                           ASSERT_NE(devicesTab<PersoDeviceListView>(p, 1), nullptr);
                                                       }}});

    // Each scene chooses the tab again through `devicesTab` instead of counting on where another
    // scene ended.
    const std::vector<Scene> scenes{
        {QStringLiteral("devices-perso-list"),
         [](RunningProgram& p) { ASSERT_NE(devicesTab<PersoDeviceListView>(p, 2), nullptr); }},
        {QStringLiteral("devices-perso-menu"),
         [](RunningProgram& p) {
             auto* tab = devicesTab<PersoDeviceListView>(p, 2);
             ASSERT_NE(tab, nullptr);
             openTileMenu(tab, otherThanThis(tab));
         }},
        {QStringLiteral("devices-perso-revoke"),
         [](RunningProgram& p) {
             auto* tab = devicesTab<PersoDeviceListView>(p, 2);
             ASSERT_NE(tab, nullptr);
             // The question is left unanswered, so no device is revoked and the pairing scene can
             // still wait for two tiles.
             chooseForTile(p, tab, otherThanThis(tab), 0);
             ASSERT_NE(dialogOnTop<ConfirmationDialog>(p), nullptr);
         }},
        {QStringLiteral("devices-pairing-generate"), [](RunningProgram& p) { ASSERT_NE(pairingPage(p), nullptr); }},
    };
    shootScenes(world.anna, kOpenedWithItsPassword, scenes);
}

TEST(Screenshots, TheDevicesOfAnOpenProVault) {
    FurnishedShots<ProWorld> shots;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;
    const Opening opening = proOpening(world);
    const std::vector<Scene> scenes{
        {QStringLiteral("devices-pro-list"),
         [](RunningProgram& p) { ASSERT_NE(devicesTab<ProDeviceListView>(p, 2), nullptr); }},
        {QStringLiteral("devices-pro-menu"),
         [](RunningProgram& p) {
             auto* tab = devicesTab<ProDeviceListView>(p, 2);
             ASSERT_NE(tab, nullptr);
             openTileMenu(tab, otherThanThis(tab));
         }},
        {QStringLiteral("devices-pro-rename"),
         [](RunningProgram& p) {
             auto* tab = devicesTab<ProDeviceListView>(p, 2);
             ASSERT_NE(tab, nullptr);
             chooseForTile(p, tab, otherThanThis(tab), 0);
             ASSERT_NE(dialogOnTop<TextEditDialog>(p), nullptr);
         }},
        {QStringLiteral("devices-pro-revoke"),
         [](RunningProgram& p) {
             auto* tab = devicesTab<ProDeviceListView>(p, 2);
             ASSERT_NE(tab, nullptr);
             chooseForTile(p, tab, otherThanThis(tab), 1);
             ASSERT_NE(dialogOnTop<ConfirmationDialog>(p), nullptr);
         }},
    };
    shootScenes(world.world, opening, scenes);

    // The list is asked for as the vault opens: refused.
    const Opening refused{opening.start, [](RunningProgram& p) {
                              // Forced before the unlocking, because a status set afterwards would
                              // come too late for the request made as the vault opens.
                              p.world.network.transport.forceStatus("get-authorized-devices", 500, {}, 1 << 10);
                              unlockWith(p, kMasterPassword);
                          }};
    // Reuses the start of the normal opening and replaces only its unlocking step. The last
    // function lifts the forced status from the transport, which belongs to the world and not to
    // the running program.
    shootScenes(world.world, refused,
                {{QStringLiteral("devices-pro-error"),
                  [](RunningProgram& p) {
                      // The tab is chosen directly, as `devicesTab` would wait for tiles that a
                      // refused list does not bring.
                      chooseTab(p, VaultTab::devices);
                      p.passTime();
                  },
                  [](RunningProgram& p) { p.world.network.transport.clearFaults(); }}});
}

// Alice's computer is the only one of her account: revoking it is asked differently.
TEST(Screenshots, TheOnlyDeviceOfAProAccount) {
    FurnishedShots<ProWorld> shots(false);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;
    const Opening opening = proOpening(world);
    shootScenes(world.world, opening, {{QStringLiteral("devices-pro-revoke-this-only"), [](RunningProgram& p) {
                                            auto* tab = devicesTab<ProDeviceListView>(p, 1);
                                            ASSERT_NE(tab, nullptr);
                                            // Tile 0 is this device itself, so `otherThanThis` has
                                            // no part here; entry 1 is the revocation, as in the
                                            // two-device scenes.
                                            chooseForTile(p, tab, 0, 1);
                                            ASSERT_NE(dialogOnTop<ConfirmationDialog>(p), nullptr);
                                        }}});
}

}  // namespace
}  // namespace kelvaro::testing
