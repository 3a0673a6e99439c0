#pragma once
// The worlds that the shots of the pages inside an open vault are taken over, and how they are
// taken: each shot is of the program that composeProgram builds over the fakes, started over a
// world furnished once, its vault unlocked and the page reached the way a user reaches it.
// Written with the galleries of the widget tests (see screenshot_shooting.h).
#include "app/running_program.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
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

// The engine's test helpers bring a spinUntil of their own, as the pages' do: theirs is renamed.
#define spinUntil engineSpinUntil
#include "business_logic/stories/perso_shared_vault/shared_vault_test_support.h"
#include "business_logic/stories/pro_vault/pro_shared_vault_test_support.h"
#include "business_logic/stories/pro_vault/pro_vault_test_support.h"
#undef spinUntil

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

inline std::shared_ptr<PersoVaultOrchestrator> currentPersonalVault(RunningProgram& p) {
    const auto current = p.environment().roots->currentVault.value();
    return current ? p.environment().personalVault(current->index) : nullptr;
}

// An account stored through its story, as the creation page stores it.
inline void storeAccount(const std::shared_ptr<DeviceEnvironment>& env, const char* name, const char* login,
                         const char* password, const QString& parent, QStringList urls) {
    runTask(storyAddInternetAccount(env, {name, login, password, std::nullopt, parent, std::nullopt, urls}, {}));
}

// The engine helpers act on a simulated device's environment: the device is lent the program's.
inline void lend(SimulatedDevice& device, RunningProgram& p) {
    device.env = p.program->environment();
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

inline void furnish(PersoWorld& world) {
    RunningProgram dora(world.dora);
    ASSERT_TRUE(dora.start());
    createVault(dora, QStringLiteral("Dora"), false);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    {
        RunningProgram carla(world.carla);
        ASSERT_TRUE(carla.start());
        createVaultWithPassword(carla, QStringLiteral("Carla"));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        QTest::mouseClick(carla.current<VaultScreen>()->lockButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return carla.current<VaultListScreen>() != nullptr; }));
    }
    RunningProgram bruno(world.bruno);
    ASSERT_TRUE(bruno.start());
    createVaultWithPassword(bruno, QStringLiteral("Bruno"));
    RunningProgram anna(world.anna);
    ASSERT_TRUE(anna.start());
    createVaultWithPassword(anna, QStringLiteral("Home"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // Anna is Bruno's trusted contact and Dora's, and they hers.
    auto home = currentPersonalVault(anna);
    for (RunningProgram* friendly : {&bruno, &dora}) {
        auto theirs = currentPersonalVault(*friendly);
        ASSERT_TRUE(home && theirs);
        SimulatedDevice annaDevice(*world.servers), theirDevice(*world.servers);
        const auto annaOwn = annaDevice.env, theirOwn = theirDevice.env;
        lend(annaDevice, anna);
        lend(theirDevice, *friendly);
        befriend(annaDevice, *home, theirDevice, *theirs);
        annaDevice.env = annaOwn;
        theirDevice.env = theirOwn;
        runTask(theirs->synchro().launchDeviceSynchro(nullptr));
    }
    runTask(home->synchro().launchDeviceSynchro(nullptr));

    const auto env = anna.program->environment();
    const QString root = QStringLiteral("0_0");
    runTask(storyCreateFolder(env, QStringLiteral("Banking"), root, {}));
    runTask(storyCreateFolder(env, QStringLiteral("Shopping"), root, {}));
    anna.passTime();
    const QString banking = folderId(anna, QStringLiteral("Banking"));
    const QString shopping = folderId(anna, QStringLiteral("Shopping"));
    ASSERT_FALSE(banking.isEmpty() || shopping.isEmpty());
    storeAccount(env, "Mailbox", "anna.martin@example.com", "Dusk-Harbour-Lantern-56", root,
                 {"https://mail.example.com"});
    storeAccount(env, "Forum", "anna_m", "123456", root, {});
    storeAccount(env, "My bank", "00412733", "q7#Vt9!mZ2&wL4pR", banking, {"https://bank.example.com"});
    // The bookshop's password again: a reused one.
    storeAccount(env, "Savings", "00412733", "Paper-Crane-Orbit-17", banking, {});
    storeAccount(env, "Bookshop", "anna.martin@example.com", "Paper-Crane-Orbit-17", shopping,
                 {"https://books.example.com"});
    runTask(storyAddInternetAccount(
        env,
        {QStringLiteral("Cloud console"),
         QStringLiteral("anna.martin"),
         QStringLiteral("Harvest-Quill-Ember-40"),
         QStringLiteral("Recovery codes are in the safe."),
         root,
         TotpUrlDescriptor::fromSecret(QStringLiteral("JBSWY3DPEHPK3PXP")),
         {QStringLiteral("https://console.example.com/login"),
          QStringLiteral("https://a-long-region-name.console.example.com/projects/home/overview")}},
        {}));
    // Its address carries its login over plain HTTP.
    storeAccount(env, "Router", "admin", "Lichen-Pylon-Ferry-72", root, {"http://admin@router.example.com/"});
    // Two passwords before the mailbox's own, in its history.
    anna.passTime();
    if (const auto mailbox = account(anna, QStringLiteral("Mailbox"))) {
        // At fixed times, which the history shows.
        const std::pair<const char*, DateTime> changes[] = {
            {"Dusk-Harbour-Lantern-57", DateTime::local(2026, 2, 24, 9, 30, 0)},
            {"Dusk-Harbour-Lantern-58", DateTime::local(2026, 4, 5, 18, 45, 0)}};
        for (const auto& [password, when] : changes) {
            world.anna.network.clock->set(when);
            runTask(storyEditInternetAccount(env, mailbox->id,
                                             {mailbox->name, mailbox->login, QString::fromLatin1(password),
                                              std::nullopt, std::nullopt, mailbox->urls},
                                             {}));
        }
    }
    runTask(storyAddSecureCode(
        env, {QStringLiteral("Front door"), QStringLiteral("4821"), QStringLiteral("Level -2, space 118"), root}, {}));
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

    // She entrusts Bruno with her data and master password backups, and invites Eric, who has not
    // answered yet.
    {
        chooseTab(anna, VaultTab::contacts);
        auto* tab = tabBody<ContactListView>(anna);
        ASSERT_NE(tab, nullptr);
        const auto choose = [&](const char* entry) {
            TrustedContactTile* tile = tab->tileOf(QStringLiteral("Bruno"));
            ASSERT_NE(tile, nullptr);
            for (QAction* action : tile->buildMenu()->actions())
                if (action->text() == qtTrId(entry) && action->isEnabled()) {
                    action->trigger();
                    settle();
                    return;
                }
            FAIL() << "no entry " << entry;
        };
        ASSERT_NO_FATAL_FAILURE(choose("contacts_entrust_data_backup"));
        ConfirmationDialog* question = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (question = dynamic_cast<ConfirmationDialog*>(anna.dialogs().top())); }));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] {
            anna.passTime();
            auto* tile = tab->tileOf(QStringLiteral("Bruno"));
            return tile && tile->contact()->hasMyDataBackup;
        }));
        ASSERT_NO_FATAL_FAILURE(choose("contacts_menu_send_password_backup"));
        ASSERT_TRUE(spinUntil([&] {
            anna.passTime();
            auto* tile = tab->tileOf(QStringLiteral("Bruno"));
            return tile && tile->contact()->hasMyMasterPasswordBackup;
        }));
        QTest::mouseClick(tab->addButton(), Qt::LeftButton);
        tab->addMenu()->actions().at(1)->trigger();
        tab->addMenu()->close();
        auto* invitation = anna.current<NewContactScreen>();
        ASSERT_NE(invitation, nullptr);
        QTest::keyClicks(invitation->contactNameField(), QStringLiteral("Eric"));
        QTest::mouseClick(invitation->nextButton(), Qt::LeftButton);
        NewContactQRScreen* code = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            anna.passTime();
            return (code = anna.current<NewContactQRScreen>()) != nullptr;
        }));
        QTest::mouseClick(code->finishButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] {
            anna.passTime();
            return tab->tileOf(QStringLiteral("Eric")) != nullptr;
        }));
    }

    // Her tablet types the code that her devices tab gives, and becomes the vault's second device.
    {
        for (auto* segment : anna.current<VaultScreen>()->segments())
            if (segment->tab() == VaultTab::devices) QTest::mouseClick(segment, Qt::LeftButton);
        settle();
        auto* tab = dynamic_cast<PersoDevicesView*>(anna.current<VaultScreen>()->body());
        ASSERT_NE(tab, nullptr);
        QTest::mouseClick(tab->addButton(), Qt::LeftButton);
        ConnectNewDeviceScreen* pairing = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (pairing = anna.current<ConnectNewDeviceScreen>()) != nullptr; }));
        QTest::mouseClick(pairing->generateButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] {
            anna.passTime();
            return !pairing->codeLabel()->text().isEmpty();
        }));
        const QString code = pairing->codeLabel()->text();
        RunningProgram tablet(world.annasTablet);
        ASSERT_TRUE(tablet.start());
        CheckPairingCodeCallbacks cb;
        cb.created = [](PersoVaultPublicDescription) {};
        cb.askPassword = [](PasswordCheck check) -> QCoro::Task<std::optional<QString>> {
            auto result = check(kVaultPassword);
            co_await std::move(result);
            co_return kVaultPassword;
        };
        runTask(PersoPairingStories::checkCode(tablet.program->environment(), code, QStringLiteral("Home"), cb));
        tablet.passTime();
        QTest::mouseClick(pairing->leaveButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] {
            anna.passTime();
            return anna.current<VaultScreen>() != nullptr && tab->tiles().size() == 2;
        }));
        for (auto* segment : anna.current<VaultScreen>()->segments())
            if (segment->tab() == VaultTab::credentials) QTest::mouseClick(segment, Qt::LeftButton);
        settle();
    }

    // The browsers this computer has, for the extension button's dialog.
    world.anna.browsers->installed = {BrowserApp::googlechrome, BrowserApp::firefox, BrowserApp::edge,
                                      BrowserApp::brave, BrowserApp::tor};

    // The shots are taken a year on: the tablet's last activity reads the same however long
    // each shot takes.
    world.servers->clock->set(DateTime::local(2027, 6, 1, 8, 0, 0));
    for (RunningProgram* p : {&anna, &bruno, &dora}) {
        QTest::mouseClick(p->current<VaultScreen>()->lockButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return p->current<VaultListScreen>() != nullptr; }));
    }
}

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
// long would lock the vault). The other devices were last active long before the shots.
inline void readDevicesLater(RunningProgram& p) {
    auto* tab = tabBody<PersoDevicesView>(p);
    ASSERT_NE(tab, nullptr);
    auto vault = currentPersonalVault(p);
    ASSERT_NE(vault, nullptr);
    const std::int64_t self = vault->rawContent()->metadata.currentDeviceIndex;
    std::optional<DateTime> mine;
    ASSERT_TRUE(spinUntil([&] {
        for (const auto& status : p.environment().deviceStates->persoDeviceStatusesState.value())
            if (status.deviceIndex == self) mine = status.activeAt;
        if (!mine) p.passTime();
        return mine.has_value();
    })) << "this device's status";
    p.world.network.clock->set(mine->addSeconds(3 * 3600));
    tab->viewModel().refresh();
    settle();
}

// What is done on the open vault's page before the shot.
struct Scene {
    QString name;
    std::function<void(RunningProgram&)> reach;
    // What ends the scene's waiting work once the shot is taken, if any.
    std::function<void(RunningProgram&)> after = {};
};

// Alice's pro vault at her company: a few accounts, a folder, the shared folders "Team" and
// "Projects" and those her colleague Bob shares with her, a card and an IBAN.
struct ProWorld {
    ProNetwork net;
    // The world shares the pro network's servers, which outlive it.
    ProgramWorld world{std::shared_ptr<SimulatedNetwork>(std::shared_ptr<void>(), &net.network)};
    ProDevice pro{net, QStringLiteral("pc-alice")};
};

// The program's device keys protected by the test's in-memory keyring, never the machine's.
inline bool startPro(RunningProgram& p, ProWorld& world) {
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

// Alice's colleagues, each with a vault of their own: "Team" is shared with four of them, each at
// a level of their own, and "Projects" with Rita alone; Bob shares "Board" with Alice blind and
// "Handbook" with her as a reader.
inline const QString kOlivier = QStringLiteral("olivier.longname-with-a-very-long-address@corp.test");
inline const QString kEddy = QStringLiteral("eddy@corp.test");
inline const QString kRita = QStringLiteral("rita@corp.test");
inline const QString kBill = QStringLiteral("bill@corp.test");

inline void shareAtTheCompany(ProWorld& world, RunningProgram& p) {
    const auto current = p.environment().roots->currentVault.value();
    ASSERT_TRUE(current);
    const auto alice = proVaultOrchestrator(p.environment(), current->index);
    ASSERT_NE(alice, nullptr);
    std::vector<std::unique_ptr<ProDevice>> colleagues;
    std::map<QString, std::shared_ptr<ProVaultOrchestrator>> vaults;
    for (const QString& email :
         {kBob, kOlivier, kEddy, kRita, kBill, QStringLiteral("robert@corp.test"), QStringLiteral("rose@corp.test")}) {
        colleagues.push_back(std::make_unique<ProDevice>(world.net, QStringLiteral("pc-") + email.section('@', 0, 0)));
        vaults[email] = colleagues.back()->setUpNewUser(email);
    }
    const auto share = [](ProVaultOrchestrator& owner, std::int64_t sharedVault,
                          const std::vector<std::pair<QString, AccessLevel>>& recipients) {
        for (const auto& [email, level] : recipients) {
            runTask(owner.sharing().inviteRecipientToSharedVault(sharedVault, email));
            if (level != AccessLevel::BlindAccess)
                runTask(owner.sharing().updateRecipientsRightsOnSharedVault({recipientIdOf(owner, sharedVault, email)},
                                                                            sharedVault, level));
        }
    };
    // A shared vault's own folder is its root inside it: "sv<shared vault>/0_0".
    bool isNumber = false;
    const std::int64_t team =
        folderId(p, QStringLiteral("Team")).section(QLatin1Char('/'), 0, 0).mid(2).toLongLong(&isNumber);
    ASSERT_TRUE(isNumber) << folderId(p, QStringLiteral("Team")).toStdString();
    share(*alice, team,
          {{kOlivier, AccessLevel::OwnerAccess},
           {kEddy, AccessLevel::EditorAccess},
           {kRita, AccessLevel::ReaderAccess},
           {kBill, AccessLevel::BlindAccess}});
    const std::int64_t projects = runTask(alice->sharing().createSharedFolder(QStringLiteral("Projects")));
    share(*alice, projects, {{kRita, AccessLevel::ReaderAccess}});

    auto& bob = *vaults[kBob];
    const std::int64_t board = runTask(bob.sharing().createSharedFolder(QStringLiteral("Board")));
    auto shared = bob.sharing().sharedVault(board);
    const QString account = QString::number(shared->nextElementID());
    shared->pendingEvents().push_back(InternetAccountCreationEvent{account,
                                                                   QStringLiteral("Payroll portal"),
                                                                   {QStringLiteral("https://payroll.corp.test")},
                                                                   QStringLiteral("board@corp.test"),
                                                                   QStringLiteral("Ledger-Harbor-Quartz-19"),
                                                                   QStringLiteral("Quarterly figures"),
                                                                   std::nullopt,
                                                                   QStringLiteral("0_0"),
                                                                   DateTime::local(2026, 1, 12, 9, 0)});
    shared->pendingEvents().push_back(SecureCodeCreationEvent{QString::number(shared->nextElementID() + 1),
                                                              QStringLiteral("Boardroom door"), QStringLiteral("7305"),
                                                              QStringLiteral("0_0"), QStringLiteral("Level 4")});
    synchroniseShared(bob, board);
    share(bob, board, {{kAlice, AccessLevel::BlindAccess}});
    const std::int64_t handbook = runTask(bob.sharing().createSharedFolder(QStringLiteral("Handbook")));
    share(bob, handbook, {{kAlice, AccessLevel::ReaderAccess}, {kEddy, AccessLevel::EditorAccess}});
}

// The second device, "pc-home", is enrolled unless the world is to have Alice's computer only.
inline void furnish(ProWorld& world, bool secondDevice = true) {
    // The company lets its vaults stay open an hour at most.
    world.net.server->settings.maxAutolockDelay = 3600;
    // A shot waits for its worker threads while the clock runs on: a challenge or a session must
    // not expire meanwhile, however loaded the machine.
    world.net.server->settings.challengeLifetime = std::chrono::hours(24);
    world.net.server->settings.sessionLifetime = std::chrono::hours(24);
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
    if (secondDevice) {
        ProDevice home(world.net, QStringLiteral("pc-home"));
        home.enrol(kAlice);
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
    ASSERT_NO_FATAL_FAILURE(shareAtTheCompany(world, p));
    storeAccount(env, "Intranet", "alice", "Granite-Meadow-Swift-24", root, {"https://intranet.corp.test"});
    storeAccount(env, "Expenses", "alice@corp.test", "expenses2024", root, {"https://expenses.corp.test"});
    storeAccount(env, "Parcel carrier", "orders@corp.test", "Maple-Quartz-Tide-61", suppliers,
                 {"https://ship.example.com"});
    storeAccount(env, "Wiki", "team", "Copper-Lantern-Vale-36", team, {"https://wiki.corp.test"});
    runTask(storyAddCreditCard(
        env,
        {QStringLiteral("Company card"), QStringLiteral("5500000000000004"), QStringLiteral("ALICE GARNIER"),
         DateTime::local(2027, 3, 1), QStringLiteral("321"), QStringLiteral("69002")},
        {}));
    runTask(storyAddIban(env,
                         {QStringLiteral("Payroll account"), QStringLiteral("FR7630006000011234567890189"),
                          QStringLiteral("AGRIFRPP"), QStringLiteral("Corp SAS")},
                         {}));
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
