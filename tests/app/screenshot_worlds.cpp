/*
 * Builds the worlds the screenshots are taken in, by running the program on simulated computers
 * and servers. Some data goes in through stories called directly on the program's environment,
 * some through clicks on its pages, and some through events pushed straight into a vault's queue.
 * Engine helpers that expect a simulated device get the program's environment in place of their
 * own for the length of the call. The order matters: vaults come before contacts, folders before
 * the accounts stored in them, and contacts before shares and backups. Both furnish functions end
 * with the vaults they used locked, so what remains is in the world, not in a running program.
 */
#include "app/screenshot_worlds.h"

#include "business_logic/stories/setup/perso_pairing_stories.h"
#include "business_logic/stories/shared_vaults/shared_vault_stories.h"

// The engine's test helpers bring a spinUntil of their own, as the pages' do: theirs is renamed.
#define spinUntil engineSpinUntil
#include "business_logic/stories/perso_shared_vault/shared_vault_test_support.h"
#include "business_logic/stories/pro_vault/pro_shared_vault_test_support.h"
#include "business_logic/stories/pro_vault/pro_vault_test_support.h"
#undef spinUntil

namespace kelvaro::testing {

namespace {

// Gives null when no vault is current, so callers assert the result before using it.
std::shared_ptr<PersoVaultOrchestrator> currentPersonalVault(RunningProgram& p) {
    const auto current = p.environment().roots->currentVault.value();
    return current ? p.environment().personalVault(current->index) : nullptr;
}

// An account stored through its story, as the creation page stores it.
void storeAccount(const std::shared_ptr<DeviceEnvironment>& env, const char* name, const char* login,
                  const char* password, const QString& parent, QStringList urls) {
    // The two empty options are the note and the one-time code; an account that needs either calls
    // the story itself, as "Cloud console" does below.
    runTask(storyAddInternetAccount(env, {name, login, password, std::nullopt, parent, std::nullopt, urls}, {}));
}

// The engine helpers act on a simulated device's environment: the device is lent the program's.
void lend(SimulatedDevice& device, RunningProgram& p) {
    // Nothing is put back here: the caller keeps the device's own environment beforehand and
    // restores it after the engine's call, as furnish does.
    device.env = p.program->environment();
}

// Needs Alice's vault open in the program and her "Team" folder already made. Alice shares "Team"
// and "Projects" with colleagues, while Bob shares "Board" and "Handbook" with her, so she ends up
// both as owner and as recipient. Its assertions return from this function only, so the caller has
// to check for a fatal failure itself.
void shareAtTheCompany(ProWorld& world, RunningProgram& p) {
    const auto current = p.environment().roots->currentVault.value();
    ASSERT_TRUE(current);
    const auto alice = proVaultOrchestrator(p.environment(), current->index);
    ASSERT_NE(alice, nullptr);
    // The devices stay alive until the function ends, since the vaults used below come from them;
    // declared before the map, they are also destroyed after it.
    std::vector<std::unique_ptr<ProDevice>> colleagues;
    std::map<QString, std::shared_ptr<ProVaultOrchestrator>> vaults;
    for (const QString& email :
         {kBob, kOlivier, kEddy, kRita, kBill, QStringLiteral("robert@corp.test"), QStringLiteral("rose@corp.test")}) {
        colleagues.push_back(std::make_unique<ProDevice>(world.net, QStringLiteral("pc-") + email.section('@', 0, 0)));
        vaults[email] = colleagues.back()->setUpNewUser(email);
    }
    // Works for any owner's vault, so Alice's and Bob's shares go through the same steps.
    const auto share = [](ProVaultOrchestrator& owner, std::int64_t sharedVault,
                          const std::vector<std::pair<QString, AccessLevel>>& recipients) {
        for (const auto& [email, level] : recipients) {
            runTask(owner.sharing().inviteRecipientToSharedVault(sharedVault, email));
            // The rights are changed through the recipient's id, which is looked up in the shared
            // vault, so the invitation has to come first. A BlindAccess recipient gets no update
            // and keeps what the invitation gave.
            if (level != AccessLevel::BlindAccess)
                runTask(owner.sharing().updateRecipientsRightsOnSharedVault({recipientIdOf(owner, sharedVault, email)},
                                                                            sharedVault, level));
        }
    };
    // A shared vault's own folder is its root inside it: "sv<shared vault>/0_0".
    bool isNumber = false;
    // For a folder id "sv12/0_0", section() keeps "sv12", mid(2) drops the "sv" and the number is
    // 12.
    const std::int64_t team =
        folderId(p, QStringLiteral("Team")).section(QLatin1Char('/'), 0, 0).mid(2).toLongLong(&isNumber);
    // toLongLong() returns 0 when it fails, which could pass for an id; the flag tells the two
    // apart. An empty id, for a folder that was not found, stops here too.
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
    // The id is taken from the shared vault itself, since the event is written by hand and no
    // story picks one.
    const QString account = QString::number(shared->nextElementID());
    // Queued directly on the shared vault, with a fixed creation date so that it does not depend
    // on the clock. The parent "0_0" is the root inside this shared vault, not the root of Bob's
    // own.
    shared->pendingEvents().push_back(InternetAccountCreationEvent{account,
                                                                   QStringLiteral("Payroll portal"),
                                                                   {QStringLiteral("https://payroll.corp.test")},
                                                                   QStringLiteral("board@corp.test"),
                                                                   QStringLiteral("Ledger-Harbor-Quartz-19"),
                                                                   QStringLiteral("Quarterly figures"),
                                                                   std::nullopt,
                                                                   QStringLiteral("0_0"),
                                                                   DateTime::local(2026, 1, 12, 9, 0)});
    // The account above is only queued at this point. Adding one keeps the ids apart even if
    // nextElementID() still gives the account's number: with 5, the account is 5 and the code 6.
    shared->pendingEvents().push_back(SecureCodeCreationEvent{QString::number(shared->nextElementID() + 1),
                                                              QStringLiteral("Boardroom door"), QStringLiteral("7305"),
                                                              QStringLiteral("0_0"), QStringLiteral("Level 4")});
    // Comes after both events are queued, so that one synchronisation can take them together, and
    // before Alice is invited.
    synchroniseShared(bob, board);
    // Alice gets the lowest level used here on "Board" and reading rights on "Handbook", so her
    // vault holds received folders of two different levels.
    share(bob, board, {{kAlice, AccessLevel::BlindAccess}});
    const std::int64_t handbook = runTask(bob.sharing().createSharedFolder(QStringLiteral("Handbook")));
    share(bob, handbook, {{kAlice, AccessLevel::ReaderAccess}, {kEddy, AccessLevel::EditorAccess}});
}

}  // namespace

// Dora, Bruno and Anna keep their programs running to the end, because contacts, shares and
// backups need both sides; Carla's is closed as soon as her vault is locked. A failed assertion
// returns early and leaves the world half furnished, so a caller should check for a fatal failure
// before using it.
void furnish(PersoWorld& world) {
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
    // Anna takes part in both turns, with Bruno first and Dora second.
    for (RunningProgram* friendly : {&bruno, &dora}) {
        auto theirs = currentPersonalVault(*friendly);
        ASSERT_TRUE(home && theirs);
        SimulatedDevice annaDevice(*world.servers), theirDevice(*world.servers);
        // Kept so that each device gets its own environment back before it is destroyed at the end
        // of the turn.
        const auto annaOwn = annaDevice.env, theirOwn = theirDevice.env;
        lend(annaDevice, anna);
        lend(theirDevice, *friendly);
        const QString relationship = befriend(annaDevice, *home, theirDevice, *theirs).first;
        // A contact first takes the name of the other's vault: they know her as Anna.
        theirs->mutableRawContent().eventQueue.push_back(
            TrustedContactNameEditionEvent{relationship, QStringLiteral("Anna")});
        // The new name was pushed into the queue without a story, so the contact list is refreshed
        // by hand, after the event is in.
        theirs->contacts()._refreshTrustedContactList();
        annaDevice.env = annaOwn;
        theirDevice.env = theirOwn;
        runTask(theirs->synchro().launchDeviceSynchro(nullptr));
    }
    // Anna synchronises once, after both friends have done so in their turns.
    runTask(home->synchro().launchDeviceSynchro(nullptr));

    const auto env = anna.program->environment();
    const QString root = QStringLiteral("0_0");
    runTask(storyCreateFolder(env, QStringLiteral("Banking"), root, {}));
    runTask(storyCreateFolder(env, QStringLiteral("Shopping"), root, {}));
    anna.passTime();
    // The stories return no id that is used here, so the folders are found again by name once time
    // has passed. The accounts below need these ids as their parent.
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
    // Called directly because storeAccount has no parameter for a note or a one-time code.
    runTask(storyAddInternetAccount(
        env,
        {QStringLiteral("Cloud console"),
         QStringLiteral("anna.martin"),
         QStringLiteral("Harvest-Quill-Ember-40"),
         QStringLiteral("Recovery codes are in the safe."),
         root,
         TotpUrlDescriptor::fromSecret(QStringLiteral("JBFHX9CSUMMI2IFV")),
         {QStringLiteral("https://console.example.com/login"),
          QStringLiteral("https://a-long-region-name.console.example.com/projects/home/overview")}},
        {}));
    // Its address carries its login over plain HTTP.
    storeAccount(env, "Router", "admin", "Lichen-Pylon-Ferry-72", root, {"http://admin@router.example.com/"});
    // Two passwords before the mailbox's own, in its history.
    anna.passTime();
    // Read once, before the edits: both send back the same name, login and addresses, and only the
    // password differs.
    if (const auto mailbox = account(anna, QStringLiteral("Mailbox"))) {
        // At fixed times, which the history shows.
        const std::pair<const char*, DateTime> changes[] = {
            {"Dusk-Harbour-Lantern-57", DateTime::local(2026, 2, 24, 9, 30, 0)},
            {"Dusk-Harbour-Lantern-58", DateTime::local(2026, 4, 5, 18, 45, 0)}};
        // The account was stored with the password ending in 56. The first edit makes it 57 and
        // the second 58, so 58 is current and the history holds 56 and 57. The dates must stay in
        // rising order, since the clock is set to each in turn.
        for (const auto& [password, when] : changes) {
            // Set before the edit, so that the change is made at that date.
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
    // Answers at once with fixed details, in place of a dialog.
    create.askDetails = [](QString) -> QCoro::Task<std::optional<SharedVaultStories::SharedFolderDetails>> {
        co_return SharedVaultStories::SharedFolderDetails{QStringLiteral("Family"), QStringLiteral("Anna")};
    };
    runTask(stories.storyCreatePersoSharedVaultFolder(create));
    anna.passTime();
    const QString family = folderId(anna, QStringLiteral("Family"));
    ASSERT_FALSE(family.isEmpty());
    storeAccount(env, "Streaming", "family@example.com", "Velvet-Comet-Rain-93", family, {"https://tv.example.com"});
    // Captured by reference in the callback, so it has to outlive the story. It stays false unless
    // the story reports success, which is asserted below.
    bool invited = false;
    SharedVaultStories::AddRecipientCallbacks invite;
    invite.chooseContact =
        [](std::vector<std::shared_ptr<const TrustedContactState>> contacts) -> QCoro::Task<std::optional<QString>> {
        // front() needs at least one contact in the list, so the befriending above must have come
        // first.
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
        // Picks a menu entry by its translated text, and only if it is enabled; otherwise the test
        // fails. FAIL and the assertions leave just this lambda, so each call is wrapped in
        // ASSERT_NO_FATAL_FAILURE. The tile is looked up at each call, so nothing relies on the
        // tab keeping the same one.
        const auto choose = [&](const char* entry) {
            TrustedContactTile* tile = tab->tileOf(QStringLiteral("Bruno"));
            ASSERT_NE(tile, nullptr);
            for (QAction* action : tile->buildMenu()->actions())
                if (action->text() == qtTrId(entry) && action->isEnabled()) {
                    // Returns right after triggering, without going on through the menu's other
                    // actions.
                    action->trigger();
                    settle();
                    return;
                }
            FAIL() << "no entry " << entry;
        };
        ASSERT_NO_FATAL_FAILURE(choose("contacts_entrust_data_backup"));
        ConfirmationDialog* question = nullptr;
        // The cast gives null while no dialog is up or another kind is on top, so the wait goes on
        // until the confirmation itself appears.
        ASSERT_TRUE(spinUntil([&] { return (question = dynamic_cast<ConfirmationDialog*>(anna.dialogs().top())); }));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        // The tile must show the data backup before the next entry is chosen: choose() fails on an
        // entry that is missing or disabled. Time is passed inside the wait, at each try.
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
        ASSERT_NE(tab->addMenu(), nullptr);
        // Taken by position among the menu's tool buttons: an entry added before it would shift
        // the index.
        QTest::mouseClick(tab->addMenu()->findChildren<QToolButton*>().at(1),
                          Qt::LeftButton);  // "Generate an invitation"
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
        auto* tab = dynamic_cast<PersoDeviceListView*>(anna.current<VaultScreen>()->body());
        ASSERT_NE(tab, nullptr);
        QTest::mouseClick(tab->addButton(), Qt::LeftButton);
        ConnectNewDeviceScreen* pairing = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (pairing = anna.current<ConnectNewDeviceScreen>()) != nullptr; }));
        QTest::mouseClick(pairing->generateButton(), Qt::LeftButton);
        // The label is empty until the code is there, so its text is read only after this wait.
        ASSERT_TRUE(spinUntil([&] {
            anna.passTime();
            return !pairing->codeLabel()->text().isEmpty();
        }));
        const QString code = pairing->codeLabel()->text();
        // Runs beside Anna's program until the end of this block, so both are alive while her page
        // waits for the new device.
        RunningProgram tablet(world.annasTablet);
        ASSERT_TRUE(tablet.start());
        CheckPairingCodeCallbacks cb;
        cb.created = [](PersoVaultPublicDescription) {};
        // Runs the check it is handed and waits for it to finish before giving the same password
        // as its answer.
        cb.askPassword = [](PasswordCheck check) -> QCoro::Task<std::optional<QString>> {
            auto result = check(kVaultPassword);
            co_await std::move(result);
            co_return kVaultPassword;
        };
        runTask(PersoPairingStories::checkCode(tablet.program->environment(), code, QStringLiteral("Home"), cb));
        tablet.passTime();
        QTest::mouseClick(pairing->leaveButton(), Qt::LeftButton);
        // Both conditions are needed: the vault's page is back in place of the pairing page, and
        // the devices tab lists two devices, Anna's computer and the tablet.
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

    // The shots are taken the morning after the tablet joined, so that the dates the pages show
    // (the tablet added the day before, active hours ago) agree with the shots' clock.
    const DateTime shots = DateTime::local(2026, 4, 6, 9, 0, 0);
    // Checked before the clock is set, so that time never goes backwards here. The last mailbox
    // edit put Anna's clock at 18:45 on 5 April, which leaves 14 h 15 min until 09:00 for all that
    // follows it.
    ASSERT_TRUE(world.servers->clock->now().isBefore(shots)) << "the furnishing ran past the shots' morning";
    world.servers->clock->set(shots);
    // Carla's vault was locked earlier. Waiting for the list of vaults makes sure each lock is
    // done before the programs are destroyed.
    for (RunningProgram* p : {&anna, &bruno, &dora}) {
        QTest::mouseClick(p->current<VaultScreen>()->lockButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return p->current<VaultListScreen>() != nullptr; }));
    }
}

// The devices tab as it reads three hours after this device's last activity that it shows (the
// tab reads the time again each minute, which is done here at once: letting the timers run that
// long would lock the vault). The other devices were last active before the shots began.
void readDevicesLater(RunningProgram& p) {
    // The devices tab must already be the one shown, or there is no such body and the assertion
    // stops here.
    auto* tab = tabBody<PersoDeviceListView>(p);
    ASSERT_NE(tab, nullptr);
    auto vault = currentPersonalVault(p);
    ASSERT_NE(vault, nullptr);
    const std::int64_t self = vault->rawContent()->metadata.currentDeviceIndex;
    std::optional<DateTime> mine;
    // The status may not have arrived yet, so time is passed only while it is missing. Once found,
    // no more passes, and the activity time read stays the one the clock is set from.
    ASSERT_TRUE(spinUntil([&] {
        for (const auto& status : p.environment().deviceStates->persoDeviceStatusesState.value())
            if (status.deviceIndex == self) mine = status.activeAt;
        if (!mine) p.passTime();
        return mine.has_value();
    })) << "this device's status";
    // Three hours are 10,800 seconds: an activity at 09:00 puts the clock at 12:00. It has to be
    // set before the refresh, which reads the time again.
    p.world.network.clock->set(mine->addSeconds(3 * 3600));
    tab->viewModel().refresh();
    settle();
}

// The device is built on net, so net must be declared before pro in the class.
ProWorld::ProWorld() : pro(std::make_unique<ProDevice>(net, QStringLiteral("pc-alice"))) {}

// Defined here because destroying the unique_ptr needs the full ProDevice type, which this file
// includes.
ProWorld::~ProWorld() = default;

// The program's device keys protected by the test's in-memory keyring, never the machine's.
bool startPro(RunningProgram& p, ProWorld& world) {
    // The services exist only once the program has started, so they are changed after start() and
    // before the caller sets up or opens a vault. To be called in place of start(); false means
    // that nothing was replaced.
    if (!p.start()) return false;
    auto services = p.environment().proVaultServices;
    // Both key stores share this protector. Its keyring and key file belong to the world, not to
    // the program, so a later program started on the same world can read the keys an earlier one
    // stored.
    auto protector =
        std::make_shared<UserDataProtector>(world.pro->keyring, world.world.dir.file(QStringLiteral("key")));
    services->authenticationKeyPairs =
        std::make_shared<ProDeviceAuthenticationKeyPairPersistor>(p.environment().files, protector);
    services->passwordBackupKeyPairs =
        std::make_shared<ProDevicePasswordBackupKeyPairPersistor>(p.environment().files, protector);
    return true;
}

// The second device, "pc-home", is enrolled unless the world is to have Alice's computer only.
void furnish(ProWorld& world, bool secondDevice) {
    // The company lets its vaults stay open an hour at most.
    world.net.server->settings.maxAutolockDelay = 3600;
    // A shot waits for its worker threads while the clock runs on: a challenge or a session must
    // not expire meanwhile, however loaded the machine.
    world.net.server->settings.challengeLifetime = std::chrono::hours(24);
    world.net.server->settings.sessionLifetime = std::chrono::hours(24);
    {
        // A first run only creates Alice's user and locks her vault; the vault is filled in a
        // second run, which opens it with the master password.
        RunningProgram p(world.world);
        ASSERT_TRUE(startPro(p, world));
        const auto own = world.pro->device.env;
        // setUpNewUser works on the device's environment, so lending it the program's makes the
        // vault in the program. The device's own is put back before the program goes.
        world.pro->device.env = p.program->environment();
        auto vault = world.pro->setUpNewUser(kAlice);
        world.pro->device.env = own;
        runTask(vault->lock(nullptr));
        p.passTime();
    }
    if (secondDevice) {
        // Alice must exist at the company before another device can be enrolled for her, so this
        // follows the first run. The device itself is dropped at the end of the block.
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
    // Made before shareAtTheCompany, which looks "Team" up by name to find the shared vault's
    // number.
    runTask(stories.storyCreateProSharedVaultFolder(QStringLiteral("Team"), {}));
    p.passTime();
    const QString suppliers = folderId(p, QStringLiteral("Suppliers"));
    const QString team = folderId(p, QStringLiteral("Team"));
    ASSERT_FALSE(suppliers.isEmpty() || team.isEmpty());
    // Without the macro, a failed assertion in there would end only that function and the
    // furnishing would carry on.
    ASSERT_NO_FATAL_FAILURE(shareAtTheCompany(world, p));
    storeAccount(env, "Intranet", "alice", "Granite-Meadow-Swift-24", root, {"https://intranet.corp.test"});
    storeAccount(env, "Expenses", "alice@corp.test", "expenses2024", root, {"https://expenses.corp.test"});
    storeAccount(env, "Parcel carrier", "orders@corp.test", "Maple-Quartz-Tide-61", suppliers,
                 {"https://ship.example.com"});
    // Its parent is the shared folder, so this account goes into "Team", which the colleagues have
    // already been invited to.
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

}  // namespace kelvaro::testing
