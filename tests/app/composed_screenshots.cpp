// The pages inside an open vault as the program shows them: each shot is of the program that
// composeProgram builds over the fakes, started over a world furnished once, its vault unlocked
// and the page reached the way a user reaches it: a personal vault with a trusted contact and a
// shared folder, a pro vault online and from its offline copy, and a new vault's password
// proposal. Written with the galleries of the widget tests (see screenshot_shooting.h).
#include "app/running_program.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/shared_vaults/shared_vault_stories.h"
#include "gui/pages/settings/settings_rows.h"
#include "gui/pages/settings/vault_password.h"
#include "gui/pages/settings/vault_settings.h"
#include "gui/pages/sharing/perso_shared_vault_infos_screen.h"
#include "gui/pages/vault/vault_tab.h"
#include "gui/screenshots/screenshot_shooting.h"
#include "gui/theme/kelvaro_theme_data.h"

// The engine's test helpers bring a spinUntil of their own, as the pages' do: theirs is renamed.
#define spinUntil engineSpinUntil
#include "business_logic/stories/perso_shared_vault/shared_vault_test_support.h"
#include "business_logic/stories/pro_vault/pro_vault_test_support.h"
#undef spinUntil

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Anna's personal vault "Home", with a password: folders, accounts strong and weak, a secure
// code, a card and an IBAN, her trusted contact Bruno and the folder "Family" shared with him.
// Bruno's own device has his vault "Bruno".
struct PersoWorld {
    std::shared_ptr<SimulatedNetwork> servers = std::make_shared<SimulatedNetwork>();
    ProgramWorld anna{servers};
    ProgramWorld bruno{servers};
};

// The row of the element with that name in the open vault's list, or -1.
int rowOf(RunningProgram& p, const QString& name, bool isFolder) {
    auto* view = credentials(p);
    if (!view) return -1;
    const auto& rows = view->viewModel().rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].isFolder == isFolder && rows[i].element && rows[i].element->name == name) return int(i);
    return -1;
}

QString folderId(RunningProgram& p, const QString& name) {
    const int row = rowOf(p, name, true);
    return row < 0 ? QString() : credentials(p)->viewModel().rows()[row].element->id;
}

std::shared_ptr<PersoVaultOrchestrator> currentPersonalVault(RunningProgram& p) {
    const auto current = p.environment().roots->currentVault.value();
    return current ? p.environment().personalVault(current->index) : nullptr;
}

// An account stored through its story, as the creation page stores it.
void storeAccount(const std::shared_ptr<DeviceEnvironment>& env, const char* name, const char* login,
                  const char* password, const QString& parent, QStringList urls) {
    runTask(storyAddInternetAccount(env, {name, login, password, std::nullopt, parent, std::nullopt, urls}, {}));
}

// The engine helpers act on a simulated device's environment: the device is lent the program's.
void lend(SimulatedDevice& device, RunningProgram& p) {
    device.env = p.program->environment();
}

void furnish(PersoWorld& world) {
    RunningProgram bruno(world.bruno);
    ASSERT_TRUE(bruno.start());
    createVaultWithPassword(bruno, QStringLiteral("Bruno"));
    RunningProgram anna(world.anna);
    ASSERT_TRUE(anna.start());
    createVaultWithPassword(anna, QStringLiteral("Home"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    anna.navigator().makeKey();
    KelvaroNotifications::setOverlay(&anna.app().toasts());

    // Anna and Bruno are each other's trusted contacts.
    auto home = currentPersonalVault(anna);
    auto brunos = currentPersonalVault(bruno);
    ASSERT_TRUE(home && brunos);
    {
        SimulatedDevice annaDevice(*world.servers), brunoDevice(*world.servers);
        const auto annaOwn = annaDevice.env, brunoOwn = brunoDevice.env;
        lend(annaDevice, anna);
        lend(brunoDevice, bruno);
        befriend(annaDevice, *home, brunoDevice, *brunos);
        annaDevice.env = annaOwn;
        brunoDevice.env = brunoOwn;
    }
    runTask(home->launchDeviceSynchro(nullptr));
    runTask(brunos->launchDeviceSynchro(nullptr));

    const auto env = anna.program->environment();
    const QString root = QStringLiteral("0_0");
    runTask(storyCreateFolder(env, QStringLiteral("Banking"), root, {}));
    runTask(storyCreateFolder(env, QStringLiteral("Shopping"), root, {}));
    anna.passTime();
    const QString banking = folderId(anna, QStringLiteral("Banking"));
    const QString shopping = folderId(anna, QStringLiteral("Shopping"));
    ASSERT_FALSE(banking.isEmpty() || shopping.isEmpty());
    storeAccount(env, "Mailbox", "anna.martin@example.com", "Dusk-Harbour-Lantern-58", root,
                 {"https://mail.example.com"});
    storeAccount(env, "Forum", "anna_m", "123456", root, {});
    storeAccount(env, "My bank", "00412733", "q7#Vt9!mZ2&wL4pR", banking, {"https://bank.example.com"});
    storeAccount(env, "Savings", "00412733", "Savings-2024", banking, {});
    storeAccount(env, "Bookshop", "anna.martin@example.com", "Paper-Crane-Orbit-17", shopping,
                 {"https://books.example.com"});
    runTask(storyAddSecureCode(env, {QStringLiteral("Front door"), QStringLiteral("4821"), std::nullopt, root}, {}));
    runTask(storyAddCreditCard(
        env,
        {QStringLiteral("Everyday card"), QStringLiteral("4970101234567890"), QStringLiteral("ANNA MARTIN"),
         DateTime::local(2028, 9, 1), QStringLiteral("123"), QStringLiteral("75011")},
        {}));
    runTask(storyAddIban(env,
                         {QStringLiteral("Current account"), QStringLiteral("FR7630006000011234567890189"),
                          QStringLiteral("AGRIFRPP"), QStringLiteral("Anna Martin")},
                         {}));
    anna.passTime();

    // The folder shared with Bruno, with an account in it.
    SharedVaultStories stories(SharedVaultStories::fromEnvironment(env));
    SharedVaultStories::CreatePersoFolderCallbacks create;
    create.askDetails = [](QString) -> QCoro::Task<std::optional<SharedVaultStories::SharedFolderDetails>> {
        co_return SharedVaultStories::SharedFolderDetails{QStringLiteral("Family"), QStringLiteral("Anna")};
    };
    runTask(stories.storyCreatePersoSharedVaultFolder(create));
    anna.passTime();
    const QString family = folderId(anna, QStringLiteral("Family"));
    ASSERT_FALSE(family.isEmpty());
    storeAccount(env, "Streaming", "family@example.com", "Velvet-Comet-Rain-93", family, {"https://tv.example.com"});
    bool invited = false;
    SharedVaultStories::AddRecipientCallbacks invite;
    invite.chooseContact =
        [](std::vector<std::shared_ptr<const TrustedContactState>> contacts) -> QCoro::Task<std::optional<QString>> {
        co_return contacts.front()->id;
    };
    invite.onSuccess = [&invited] { invited = true; };
    runTask(stories.storyPersoSharedVaultAddRecipient(invite, family));
    anna.passTime();
    ASSERT_TRUE(invited);

    // The browsers this computer has, for the extension button's dialog.
    world.anna.browsers->installed = {BrowserApp::googlechrome, BrowserApp::firefox, BrowserApp::edge};

    for (RunningProgram* p : {&anna, &bruno}) {
        p->navigator().makeKey();
        QTest::mouseClick(p->current<VaultScreen>()->lockButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return p->current<VaultListScreen>() != nullptr; }));
    }
}

// A tab of the vault screen chosen with the pointer.
void chooseTab(RunningProgram& p, VaultTab tab) {
    auto* screen = p.current<VaultScreen>();
    ASSERT_NE(screen, nullptr);
    for (auto* segment : screen->segments())
        if (segment->tab() == tab) QTest::mouseClick(segment, Qt::LeftButton);
    settle();
}

// The menu of a row, opened on its dots.
void openRowMenu(RunningProgram& p, const QString& name, bool isFolder) {
    int row = -1;
    ASSERT_TRUE(spinUntil([&] { return (row = rowOf(p, name, isFolder)) >= 0; })) << name.toStdString();
    auto* list = credentials(p)->list();
    list->scrollTo(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->geometryOf(row).menu.center());
    settle();
}

// The accesses page of the shared folder, from its row's accesses button.
void openFamilyAccesses(RunningProgram& p) {
    int row = -1;
    ASSERT_TRUE(spinUntil([&] {
        row = rowOf(p, "Family", true);
        return row >= 0 && credentials(p)->viewModel().rows()[row].accessesButton;
    }));
    auto* list = credentials(p)->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->geometryOf(row).accesses.center());
    ASSERT_TRUE(spinUntil([&] { return p.current<PersoSharedVaultInfosScreen>() != nullptr; }));
    p.passTime();
}

VaultSettingsScreen* openVaultSettings(RunningProgram& p) {
    QTest::mouseClick(p.current<VaultScreen>()->settingsButton(), Qt::LeftButton);
    settle();
    return p.current<VaultSettingsScreen>();
}

// What is done on the open vault's page before the shot.
struct Scene {
    QString name;
    std::function<void(RunningProgram&)> reach;
};

const Scene kPersoScenes[] = {
    {QStringLiteral("vault-screen-perso"), [](RunningProgram&) {}},
    {QStringLiteral("opened-vault"),
     [](RunningProgram& p) { ASSERT_TRUE(spinUntil([&] { return expandedAccount(p, "Mailbox") != nullptr; })); }},
    {QStringLiteral("credentials-add-menu"),
     [](RunningProgram& p) {
         QTest::mouseClick(credentials(p)->footer()->addButton(), Qt::LeftButton);
         settle();
     }},
    {QStringLiteral("credentials-credential-menu"), [](RunningProgram& p) { openRowMenu(p, "Mailbox", false); }},
    {QStringLiteral("credentials-folder-menu"), [](RunningProgram& p) { openRowMenu(p, "Banking", true); }},
    {QStringLiteral("credentials-shared-folder-menu"), [](RunningProgram& p) { openRowMenu(p, "Family", true); }},
    {QStringLiteral("credentials-shared-credential-menu"),
     [](RunningProgram& p) { openRowMenu(p, "Streaming", false); }},
    {QStringLiteral("vault-screen-perso-payments"), [](RunningProgram& p) { chooseTab(p, VaultTab::payment); }},
    {QStringLiteral("vault-screen-perso-devices"), [](RunningProgram& p) { chooseTab(p, VaultTab::devices); }},
    {QStringLiteral("vault-screen-perso-contacts"), [](RunningProgram& p) { chooseTab(p, VaultTab::contacts); }},
    {QStringLiteral("vault-screen-perso-browser-statuses"),
     [](RunningProgram& p) {
         QTest::mouseClick(p.current<VaultScreen>()->browserExtensionButton(), Qt::LeftButton);
         ASSERT_TRUE(spinUntil([&] { return p.dialogs().count() == 1; }));
         p.passTime();
     }},
    {QStringLiteral("settings-vault-perso"), [](RunningProgram& p) { ASSERT_NE(openVaultSettings(p), nullptr); }},
    {QStringLiteral("settings-vault-password-perso"),
     [](RunningProgram& p) {
         auto* settings = openVaultSettings(p);
         ASSERT_NE(settings, nullptr);
         settings->passwordRow()->tap();
         ASSERT_TRUE(spinUntil([&] { return p.current<VaultPasswordScreen>() != nullptr; }));
         p.passTime();
     }},
    {QStringLiteral("perso-shared-vault-accesses"), [](RunningProgram& p) { openFamilyAccesses(p); }},
    // Bruno's row menu, as its owner sees it.
    {QStringLiteral("perso-shared-vault-accesses-menu"),
     [](RunningProgram& p) {
         openFamilyAccesses(p);
         auto* page = p.current<PersoSharedVaultInfosScreen>();
         ASSERT_NE(page, nullptr);
         ASSERT_NE(page->openMenu(1), nullptr);
         settle();
     }},
};

// Alice's pro vault at her company: a few accounts, a folder and the shared folder "Team".
struct ProWorld {
    ProNetwork net;
    // The world shares the pro network's servers, which outlive it.
    ProgramWorld world{std::shared_ptr<SimulatedNetwork>(std::shared_ptr<void>(), &net.network)};
    ProDevice pro{net, QStringLiteral("pc-alice")};
};

// The program's device keys protected by the test's in-memory keyring, never the machine's.
bool startPro(RunningProgram& p, ProWorld& world) {
    if (!p.start()) return false;
    auto services = p.environment().proVaultServices;
    auto protector =
        std::make_shared<UserDataProtector>(world.pro.keyring, world.world.dir.file(QStringLiteral("key")));
    services->authenticationKeyPairs =
        std::make_shared<ProDeviceAuthenticationKeyPairPersistor>(p.environment().files, protector);
    services->passwordBackupKeyPairs =
        std::make_shared<ProDevicePasswordBackupKeyPairPersistor>(p.environment().files, protector);
    return true;
}

void furnish(ProWorld& world) {
    {
        RunningProgram p(world.world);
        ASSERT_TRUE(startPro(p, world));
        const auto own = world.pro.device.env;
        world.pro.device.env = p.program->environment();
        auto vault = world.pro.setUpNewUser(kAlice);
        world.pro.device.env = own;
        runTask(vault->lock(nullptr));
        p.passTime();
    }
    RunningProgram p(world.world);
    ASSERT_TRUE(startPro(p, world));
    unlockWith(p, kMasterPassword);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const auto env = p.program->environment();
    const QString root = QStringLiteral("0_0");
    runTask(storyCreateFolder(env, QStringLiteral("Suppliers"), root, {}));
    SharedVaultStories stories(SharedVaultStories::fromEnvironment(env));
    runTask(stories.storyCreateProSharedVaultFolder(QStringLiteral("Team"), {}));
    p.passTime();
    const QString suppliers = folderId(p, QStringLiteral("Suppliers"));
    const QString team = folderId(p, QStringLiteral("Team"));
    ASSERT_FALSE(suppliers.isEmpty() || team.isEmpty());
    storeAccount(env, "Intranet", "alice", "Granite-Meadow-Swift-24", root, {"https://intranet.corp.test"});
    storeAccount(env, "Expenses", "alice@corp.test", "expenses2024", root, {"https://expenses.corp.test"});
    storeAccount(env, "Parcel carrier", "orders@corp.test", "Maple-Quartz-Tide-61", suppliers,
                 {"https://ship.example.com"});
    storeAccount(env, "Wiki", "team", "Copper-Lantern-Vale-36", team, {"https://wiki.corp.test"});
    p.passTime();
    QTest::mouseClick(p.current<VaultScreen>()->lockButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultListScreen>() != nullptr; }));
}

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

// Each scene in a program started afresh over the world, at the shot's size and in its language.
void shootScenes(ProgramWorld& world, const Opening& opening, const Scene* begin, const Scene* end) {
    for (const Scene* scene = begin; scene != end; ++scene) {
        shootEach(scene->name, [&](const Shot& shot) {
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
                return synchronizationState().value() != SyncState::syncing;
            }));
            if (!::testing::Test::HasFatalFailure()) scene->reach(p);
            settle();
            image = grabWithPopups(*p.window);
            // The menus go with the program.
            if (auto* popup = QApplication::activePopupWidget()) popup->close();
            return image;
        });
    }
}

TEST(Screenshots, PagesOfAnOpenPersonalVault) {
    const ProgramTheme theme;
    PersoWorld world;
    furnish(world);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const Opening opening{[](RunningProgram& p) { return p.start(); }, [](RunningProgram& p) { unlock(p); }};
    shootScenes(world.anna, opening, std::begin(kPersoScenes), std::end(kPersoScenes));
}

TEST(Screenshots, PagesOfAnOpenProVault) {
    const ProgramTheme theme;
    ProWorld world;
    furnish(world);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const Opening opening{[&world](RunningProgram& p) { return startPro(p, world); },
                          [](RunningProgram& p) { unlockWith(p, kMasterPassword); }};
    const Scene scenes[] = {
        {QStringLiteral("vault-screen-pro"), [](RunningProgram&) {}},
        {QStringLiteral("vault-screen-pro-devices"), [](RunningProgram& p) { chooseTab(p, VaultTab::devices); }},
    };
    shootScenes(world.world, opening, std::begin(scenes), std::end(scenes));

    // With the company's server out of reach, the vault opens from its offline copy.
    const Opening offline{opening.start, [&world](RunningProgram& p) {
                              world.net.unreachable();
                              unlockWith(p, kMasterPassword);
                          }};
    const Scene fromCopy[] = {{QStringLiteral("vault-screen-pro-offline"), [](RunningProgram& p) {
                                   // Once the toast of the failed synchronisation has gone.
                                   p.world.network.timers->advance(std::chrono::seconds(16));
                                   settle();
                               }}};
    shootScenes(world.world, offline, std::begin(fromCopy), std::end(fromCopy));
    world.net.reachable();
}

// A personal vault just made without a password: its page proposes one.
TEST(Screenshots, TheProposalOfAPasswordOverANewVault) {
    const ProgramTheme theme;
    shootEach(QStringLiteral("vault-screen-password-prompt"), [](const Shot& shot) {
        ProgramWorld world;
        Localization::instance().setLanguage(shot.language);
        RunningProgram p(world);
        EXPECT_TRUE(p.start());
        p.window->resize(shot.size);
        QTest::mouseClick(p.current<VaultListScreen>()->addVaultButton(), Qt::LeftButton);
        QTest::mouseClick(p.current<CreateVaultScreen>()->nextButton(), Qt::LeftButton);
        QTest::mouseClick(p.current<CreatePersoVaultScreen>()->nextButton(), Qt::LeftButton);
        auto* virgin = p.current<CreateVirginVaultScreen>();
        EXPECT_NE(virgin, nullptr);
        if (virgin) {
            QTest::keyClicks(virgin->nameField(), QStringLiteral("Home"));
            virgin->termsCheckBox()->click();
            QTest::mouseClick(virgin->nextButton(), Qt::LeftButton);
        }
        EXPECT_TRUE(spinUntil([&] {
            p.passTime();
            return p.current<VaultScreen>() && dynamic_cast<ConfirmationDialog*>(p.dialogs().top()) &&
                   synchronizationState().value() != SyncState::syncing;
        }));
        return grabWithPopups(*p.window);
    });
}

}  // namespace
}  // namespace kelvaro::testing
