#pragma once
// The worlds that the shots of the pages inside an open vault are taken over, and how they are
// taken: each shot is of the program that composeProgram builds over the fakes, started over a
// world furnished once, its vault unlocked and the page reached the way a user reaches it.
// Written with the galleries of the widget tests (see screenshot_shooting.h).
#include "app/running_program.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/pro_vault/pro_network.h"
#include "business_logic/stories/setup/perso_pairing_stories.h"
#include "business_logic/stories/shared_vaults/shared_vault_stories.h"
#include "gui/pages/contacts/contact_code_pages.h"
#include "gui/pages/contacts/contact_list_view.h"
#include "gui/pages/contacts/new_contact_screens.h"
#include "gui/pages/devices/connect_new_device_screen.h"
#include "gui/pages/devices/devices_views.h"
#include "gui/pages/settings/settings_rows.h"
#include "gui/pages/settings/vault_password.h"
#include "gui/pages/settings/vault_settings.h"
#include "gui/pages/sharing/perso_shared_vault_infos_screen.h"
#include "gui/pages/vault/vault_tab.h"
#include "gui/screenshots/screenshot_shooting.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kelvaro::testing {

// Anna's personal vault "Home", with a password: folders, accounts strong, weak and reused, one
// with a one-time password, a secure code, a card and an IBAN, her trusted contact Bruno and the
// folder "Family" shared with him, on two devices of hers. Bruno keeps her data and master
// password backups; Dora is her trusted contact too; her invitation to Eric waits for an answer.
// Bruno's own device has his vault "Bruno"; Carla's has her vault "Carla", with nothing in it;
// Dora's her vault "Dora", without a password.
struct PersoWorld {
    std::shared_ptr<SimulatedNetwork> servers = std::make_shared<SimulatedNetwork>();
    ProgramWorld anna{servers};
    ProgramWorld bruno{servers};
    ProgramWorld carla{servers};
    // Anna's second computer, paired with her vault.
    ProgramWorld annasTablet{servers};
    PersoWorld() { annasTablet.computerName = QStringLiteral("tablet"); }
    // Dora's vault "Dora", kept without a password.
    ProgramWorld dora{servers};
};

// The row of the element with that name in the open vault's list, or -1.
inline int rowOf(RunningProgram& p, const QString& name, bool isFolder) {
    auto* view = credentials(p);
    if (!view) return -1;
    const auto& rows = view->viewModel().rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].isFolder == isFolder && rows[i].element && rows[i].element->name == name) return int(i);
    return -1;
}

inline QString folderId(RunningProgram& p, const QString& name) {
    const int row = rowOf(p, name, true);
    return row < 0 ? QString() : credentials(p)->viewModel().rows()[row].element->id;
}

// A tab of the vault screen chosen with the pointer.
inline void chooseTab(RunningProgram& p, VaultTab tab) {
    auto* screen = p.current<VaultScreen>();
    ASSERT_NE(screen, nullptr);
    for (auto* segment : screen->segments())
        if (segment->tab() == tab) QTest::mouseClick(segment, Qt::LeftButton);
    settle();
}

// The body of the vault screen's tab, once chosen.
template <typename View>
View* tabBody(RunningProgram& p) {
    auto* screen = p.current<VaultScreen>();
    return screen ? dynamic_cast<View*>(screen->body()) : nullptr;
}

// Furnished as the comment on the world says, then every program of it locked.
void furnish(PersoWorld& world);

// The menu of a row, opened on its dots.
inline void openRowMenu(RunningProgram& p, const QString& name, bool isFolder) {
    int row = -1;
    ASSERT_TRUE(spinUntil([&] { return (row = rowOf(p, name, isFolder)) >= 0; })) << name.toStdString();
    auto* list = credentials(p)->list();
    // Clear of the search footer, which floats over the list's foot.
    list->scrollTo(list->model()->index(row, 0), QAbstractItemView::PositionAtCenter);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->geometryOf(row).menu.center());
    settle();
}

// The accesses page of a shared folder, from its row's accesses button.
inline void openAccesses(RunningProgram& p, const QString& folder) {
    int row = -1;
    ASSERT_TRUE(spinUntil([&] {
        row = rowOf(p, folder, true);
        return row >= 0 && credentials(p)->viewModel().rows()[row].accessesButton;
    })) << folder.toStdString();
    auto* list = credentials(p)->list();
    list->scrollTo(list->model()->index(row, 0), QAbstractItemView::PositionAtCenter);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->geometryOf(row).accesses.center());
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultScreen>() == nullptr; }));
    p.passTime();
}

inline void openFamilyAccesses(RunningProgram& p) {
    openAccesses(p, QStringLiteral("Family"));
    ASSERT_NE(p.current<PersoSharedVaultInfosScreen>(), nullptr);
}

inline VaultSettingsScreen* openVaultSettings(RunningProgram& p) {
    QTest::mouseClick(p.current<VaultScreen>()->settingsButton(), Qt::LeftButton);
    settle();
    return p.current<VaultSettingsScreen>();
}

// The entry of the menu open above the window that has that text, chosen.
inline void chooseInMenu(const QString& text) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu open for " << text.toStdString();
    for (auto* action : menu->actions()) {
        if (action->text() != text) continue;
        action->trigger();
        menu->close();
        settle();
        return;
    }
    FAIL() << "no menu entry " << text.toStdString();
}

// The add menu of a search footer opened, and its entry at that position chosen.
inline void chooseAddEntry(SearchFooter* footer, int entry) {
    ASSERT_NE(footer, nullptr);
    QTest::mouseClick(footer->addButton(), Qt::LeftButton);
    settle();
    ASSERT_NE(footer->addMenu(), nullptr);
    const auto buttons = footer->addMenu()->findChildren<QToolButton*>();
    ASSERT_LT(entry, buttons.size());
    QTest::mouseClick(buttons.at(entry), Qt::LeftButton);
    settle();
}

// Text typed in a search footer, and the search made once the typing pauses.
inline void search(RunningProgram& p, SearchFooter* footer, const QString& text) {
    ASSERT_NE(footer, nullptr);
    QTest::keyClicks(footer->field(), text);
    p.passTime();
}

// The dialog of that kind on top of the window, once it is shown.
template <typename Dialog>
Dialog* dialogOnTop(RunningProgram& p) {
    Dialog* dialog = nullptr;
    spinUntil([&] {
        settle();
        return (dialog = p.dialogs().count() ? dynamic_cast<Dialog*>(p.dialogs().top()) : nullptr) != nullptr;
    });
    return dialog;
}

// The page of that kind, once it is shown.
template <typename Page>
Page* pageShown(RunningProgram& p) {
    Page* page = nullptr;
    spinUntil([&] { return (page = p.current<Page>()) != nullptr; });
    settle();
    return page;
}

// The devices tab as it reads three hours after this device's last activity that it shows (the
// tab reads the time again each minute, which is done here at once: letting the timers run that
// long would lock the vault). The other devices were last active before the shots began.
void readDevicesLater(RunningProgram& p);

// What is done on the open vault's page before the shot.
struct Scene {
    QString name;
    std::function<void(RunningProgram&)> reach;
    // What ends the scene's waiting work once the shot is taken, if any.
    std::function<void(RunningProgram&)> after = {};
};

// Alice's pro vault at her company: a few accounts, a folder, the shared folders "Team" and
// "Projects" and those her colleague Bob shares with her, a card and an IBAN.
class ProDevice;

struct ProWorld {
    ProWorld();
    ~ProWorld();
    ProNetwork net;
    // The world shares the pro network's servers, which outlive it.
    ProgramWorld world{std::shared_ptr<SimulatedNetwork>(std::shared_ptr<void>(), &net.network)};
    // Alice's computer as the pro vault's helpers know it: its keys, and how a first user is set up.
    std::unique_ptr<ProDevice> pro;
};

// The program's device keys protected by the test's in-memory keyring, never the machine's.
bool startPro(RunningProgram& p, ProWorld& world);

// Alice's colleagues, each with a vault of their own: "Team" is shared with four of them, each at
// a level of their own, and "Projects" with Rita alone; Bob shares "Board" with Alice blind and
// "Handbook" with her as a reader.
inline const QString kOlivier = QStringLiteral("olivier.longname-with-a-very-long-address@corp.test");
inline const QString kEddy = QStringLiteral("eddy@corp.test");
inline const QString kRita = QStringLiteral("rita@corp.test");
inline const QString kBill = QStringLiteral("bill@corp.test");

// The second device, "pc-home", is enrolled unless the world is to have Alice's computer only.
void furnish(ProWorld& world, bool secondDevice = true);

// The program's look, as main() gives it, for the time of the shots; the other tests of this
// program run without it.
class ProgramTheme {
public:
    ProgramTheme() { KelvaroThemeData::apply(*qApp); }
    ~ProgramTheme() {
        qApp->setStyleSheet(_styleSheet);
        qApp->setPalette(_palette);
        qApp->setFont(_font);
    }
    ProgramTheme(const ProgramTheme&) = delete;
    ProgramTheme& operator=(const ProgramTheme&) = delete;

private:
    QString _styleSheet = qApp->styleSheet();
    QPalette _palette = qApp->palette();
    QFont _font = qApp->font();
};

// How a program is started over a world and its vault opened.
struct Opening {
    std::function<bool(RunningProgram&)> start;
    std::function<void(RunningProgram&)> unlock;
};

// A personal vault's world: started, and its vault opened with the world's password.
inline const Opening kOpenedWithItsPassword{[](RunningProgram& p) { return p.start(); },
                                            [](RunningProgram& p) { unlock(p); }};

// Alice's pro vault, opened with her password.
inline Opening proOpening(ProWorld& world) {
    return {[&world](RunningProgram& p) { return startPro(p, world); },
            [](RunningProgram& p) { unlockWith(p, kMasterPassword); }};
}

// A test's shots: the program's look, and the world furnished once for them.
template <typename World>
struct FurnishedShots {
    template <typename... Options>
    explicit FurnishedShots(Options... options) {
        furnish(world, options...);
    }
    ProgramTheme theme;
    World world;
};

// Each shot starts on the next hour: what a page tells of the time (a device last active some
// hours ago, a one-time code) does not follow how long the shots before it took.
inline void startOnTheHour(ProgramWorld& world) {
    constexpr std::int64_t kHour = 3'600'000'000;
    const DateTime now = world.network.clock->now();
    world.network.clock->set(DateTime::fromWallMicros((now.wallMicros() / kHour + 1) * kHour, now.isUtc()));
}

// Each scene in a program started afresh over the world, at the shot's size and in its language.
inline void shootScenes(ProgramWorld& world, const Opening& opening, const Scene* begin, const Scene* end) {
    for (const Scene* scene = begin; scene != end; ++scene) {
        shootEach(scene->name, [&](const Shot& shot) {
            startOnTheHour(world);
            RunningProgram p(world);
            Localization::instance().setLanguage(shot.language);
            QImage image;
            EXPECT_TRUE(opening.start(p));
            p.window->resize(shot.size);
            settle();
            opening.unlock(p);
            // The synchronisation of the opening is over, as the button shows.
            EXPECT_TRUE(spinUntil([&] {
                p.passTime();
                return p.environment().indicators->synchronizationState().value() != SyncState::syncing;
            }));
            if (!::testing::Test::HasFatalFailure()) scene->reach(p);
            settle();
            image = grabWithPopups(*p.window);
            // The menus go with the program.
            if (auto* popup = QApplication::activePopupWidget()) popup->close();
            if (scene->after) scene->after(p);
            return image;
        });
    }
}

inline void shootScenes(ProgramWorld& world, const Opening& opening, const std::vector<Scene>& scenes) {
    shootScenes(world, opening, scenes.data(), scenes.data() + scenes.size());
}

}  // namespace kelvaro::testing
