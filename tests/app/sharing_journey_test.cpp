// Sharing in the composed program, each user on a device of their own over one set of servers:
// a pro folder shared with a reader, an editor and a blind colleague (and one more, excluded),
// each seeing on their device only what their level allows, the last owner kept from leaving;
// and a personal folder shared with a trusted contact picked on the accesses page.
#include "app/running_program.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/stories/shared_vaults/shared_vault_stories.h"
#include "gui/pages/contacts/forgotten_password_config.h"
#include "gui/pages/sharing/access_level_dialog.h"
#include "gui/pages/sharing/perso_shared_vault_infos_screen.h"
#include "gui/pages/sharing/pro_shared_vault_infos_screen.h"
#include "gui/pages/sharing/pro_shared_vault_recipient_addition_screen.h"

// The engine's test helpers bring a spinUntil of their own, as the pages' do: theirs is renamed.
#define spinUntil engineSpinUntil
#include "business_logic/stories/perso_shared_vault/shared_vault_test_support.h"
#include "business_logic/stories/pro_vault/pro_vault_test_support.h"
#undef spinUntil

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace kelvaro {
namespace {

using namespace testing;

const QString kRita = QStringLiteral("rita@corp.test");  // reader
const QString kEddy = QStringLiteral("eddy@corp.test");  // editor
const QString kBill = QStringLiteral("bill@corp.test");  // blind
const QString kXena = QStringLiteral("xena@corp.test");  // excluded
const QString kWikiPassword = QStringLiteral("wiki-Secret-55");

// The engine helpers of the other tests act on a simulated device's environment: the device
// is lent the program's own environment for the time of the call.
class LentDevice {
public:
    LentDevice(SimulatedDevice& device, std::shared_ptr<DeviceEnvironment> environment)
        : _device(device), _own(std::exchange(device.env, std::move(environment))) {}
    ~LentDevice() { _device.env = _own; }
    LentDevice(const LentDevice&) = delete;
    LentDevice& operator=(const LentDevice&) = delete;

private:
    SimulatedDevice& _device;
    std::shared_ptr<DeviceEnvironment> _own;
};

// One colleague: their own device (files) over the shared servers, and its pro device keys.
struct Colleague {
    Colleague(ProNetwork& net, QString email)
        // The worlds share the pro network's servers, which outlive them.
        : world(
              std::make_unique<ProgramWorld>(std::shared_ptr<SimulatedNetwork>(std::shared_ptr<void>(), &net.network))),
          email(email),
          pro(std::make_unique<ProDevice>(net, "pc-" + email)) {}
    std::unique_ptr<ProgramWorld> world;
    QString email;
    std::unique_ptr<ProDevice> pro;

    // The program's device keys protected by the test's in-memory keyring, never the machine's.
    void useKeys(RunningProgram& p) {
        auto services = p.environment().proVaultServices;
        auto protector = std::make_shared<UserDataProtector>(pro->keyring, world->dir.file(QStringLiteral("key")));
        services->authenticationKeyPairs =
            std::make_shared<ProDeviceAuthenticationKeyPairPersistor>(p.environment().files, protector);
        services->passwordBackupKeyPairs =
            std::make_shared<ProDevicePasswordBackupKeyPairPersistor>(p.environment().files, protector);
    }
};

bool startPro(RunningProgram& p, Colleague& who) {
    if (!p.start()) return false;
    who.useKeys(p);
    return true;
}

// From the vault list: the pro vault opened with its master password.
void unlockPro(RunningProgram& p) {
    VaultListScreen* list = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (list = p.current<VaultListScreen>()) && !list->tiles().empty(); }));
    QTest::mouseClick(list->tiles().front(), Qt::LeftButton);
    UnlockPasswordDialog* prompt = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (prompt = dynamic_cast<UnlockPasswordDialog*>(p.dialogs().top())); }));
    QTest::keyClicks(prompt->passwordField()->field(), kMasterPassword);
    QTest::keyClick(prompt->passwordField()->field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return credentials(p) != nullptr && p.dialogs().count() == 0; }));
    p.passTime();
}

// The row of the folder with that name in the open vault's list, or -1.
int folderRow(RunningProgram& p, const QString& name) {
    const auto& rows = credentials(p)->viewModel().rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].isFolder && rows[i].element && rows[i].element->name == name) return int(i);
    return -1;
}

// What the accesses button of the shared folder's row shows, with its tooltip, once the count
// of the shared vault's recipients is in.
std::optional<std::pair<AccessesLook, QString>> accessesShown(RunningProgram& p, const QString& folder) {
    const int row = folderRow(p, folder);
    if (row < 0) return std::nullopt;
    const CredentialRow& shown = credentials(p)->viewModel().rows()[row];
    if (!shown.accessesButton || !shown.recipients) return std::nullopt;
    return std::pair{accessesLook(shown.level, shown.recipients), accessesToolTip(shown.level)};
}

// A tap on the accesses button of the shared folder's row.
void openAccesses(RunningProgram& p, const QString& folder) {
    int row = -1;
    ASSERT_TRUE(spinUntil([&] {
        row = folderRow(p, folder);
        return row >= 0 && credentials(p)->viewModel().rows()[row].accessesButton;
    }));
    auto* list = credentials(p)->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->geometryOf(row).accesses.center());
    settle();
}

template <typename D>
D* topDialog(RunningProgram& p) {
    D* dialog = nullptr;
    spinUntil([&] { return (dialog = dynamic_cast<D*>(p.dialogs().top())) != nullptr; });
    return dialog;
}

std::int64_t idOf(const ProSharedVaultInfosState& s, const QString& email) {
    for (const auto& group : s.groups)
        for (const auto& row : group.rows)
            if (row.email == email) return row.id;
    return -1;
}

// "level: email" of every row, group by group.
QStringList levels(const ProSharedVaultInfosState& s) {
    QStringList out;
    for (const auto& group : s.groups)
        for (const auto& row : group.rows) out << toName(group.level) + ": " + row.email;
    return out;
}

// On the owner's accesses page: the recipient ticked, "Edit 1 recipient", and the dialog's choice,
// confirmed when it asks.
void changeLevel(RunningProgram& p, ProSharedVaultInfosScreen* page, const QString& email, EditAccessLevelResult choice,
                 const QString& toast) {
    const auto id = idOf(page->viewModel().state(), email);
    ASSERT_NE(page->checkBox(id), nullptr) << email.toStdString();
    page->checkBox(id)->click();
    ASSERT_NE(page->editButton(), nullptr);
    EXPECT_EQ(page->editButton()->text(), "Edit 1 recipient");
    QTest::mouseClick(page->editButton(), Qt::LeftButton);
    auto* dialog = topDialog<AccessLevelDialog>(p);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cancelButton()->text(), "Cancel");  // as written, not in capitals
    QTest::mouseClick(dialog->choice(choice), Qt::LeftButton);
    if (choice != EditAccessLevelResult::reader && choice != EditAccessLevelResult::blind) {
        auto* confirm = topDialog<ConfirmationDialog>(p);
        ASSERT_NE(confirm, nullptr);
        // "Make owner" and "Make editor" in amber, "Exclude" in red.
        EXPECT_EQ(confirm->confirmButton()->property("kelvaroRole").toString(),
                  choice == EditAccessLevelResult::exclude ? "danger" : "warning");
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    }
    ASSERT_TRUE(spinUntil([&] { return p.toastShown(toast); }));
    // The list fetched again shows the change, with nothing ticked.
    const std::map<EditAccessLevelResult, QString> shown{{EditAccessLevelResult::owner, "owner: "},
                                                         {EditAccessLevelResult::editor, "editor: "},
                                                         {EditAccessLevelResult::reader, "reader: "},
                                                         {EditAccessLevelResult::blind, "blind: "}};
    ASSERT_TRUE(spinUntil([&] {
        const auto& s = page->viewModel().state();
        if (s.status != ProSharedVaultInfosState::Status::loaded || s.selectedCount != 0 || page->editButton())
            return false;
        const auto found = shown.find(choice);
        return found == shown.end() ? idOf(s, email) < 0 : levels(s).contains(found->second + email);
    }));
}

class SharingJourney : public ::testing::Test {
protected:
    // The personal server, the company's pro server, and the time they all read.
    ProNetwork net;
    std::shared_ptr<SimulatedNetwork> servers{std::shared_ptr<void>(), &net.network};
};

TEST_F(SharingJourney, AProFolderSharedWithAReaderAnEditorAndABlindColleague) {
    Colleague alice(net, kAlice);
    std::vector<std::unique_ptr<Colleague>> members;
    for (const auto& email : {kRita, kEddy, kBill, kXena}) members.push_back(std::make_unique<Colleague>(net, email));
    // Every colleague has set up a pro vault on their device.
    for (auto* who : {&alice, members[0].get(), members[1].get(), members[2].get(), members[3].get()}) {
        RunningProgram p(*who->world);
        ASSERT_TRUE(startPro(p, *who));
        std::shared_ptr<ProVaultOrchestrator> vault;
        {
            LentDevice lent(who->pro->device, p.program->environment());
            vault = who->pro->setUpNewUser(who->email);
        }
        runTask(vault->lock(nullptr));
        p.passTime();
    }

    std::int64_t sharedVaultId = -1;
    {
        RunningProgram p(*alice.world);
        ASSERT_TRUE(startPro(p, alice));
        unlockPro(p);
        ASSERT_FALSE(HasFatalFailure());
        const auto env = p.program->environment();
        SharedVaultStories stories(SharedVaultStories::fromEnvironment(env));
        runTask(stories.storyCreateProSharedVaultFolder(QStringLiteral("Team"), {}));
        p.passTime();
        ASSERT_TRUE(spinUntil([&] { return folderRow(p, "Team") >= 0; }));
        const QString team = credentials(p)->viewModel().rows()[folderRow(p, "Team")].element->id;
        sharedVaultId = ElementIDX::parentProSharedVaultID(team).value_or(-1);
        runTask(storyAddInternetAccount(env,
                                        {QStringLiteral("Wiki"),
                                         QStringLiteral("team"),
                                         kWikiPassword,
                                         std::nullopt,
                                         team,
                                         std::nullopt,
                                         {QStringLiteral("https://wiki.corp.test")}},
                                        {}));
        p.passTime();

        openAccesses(p, "Team");
        ProSharedVaultInfosScreen* page = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            return (page = p.current<ProSharedVaultInfosScreen>()) &&
                   page->viewModel().state().status == ProSharedVaultInfosState::Status::loaded;
        }));
        EXPECT_EQ(page->viewModel().state().title, "Team accesses");
        EXPECT_EQ(levels(page->viewModel().state()), QStringList{"owner: " + kAlice});

        // The only owner cannot leave: said before anything is asked or sent.
        ASSERT_TRUE(page->leaveButton());
        QTest::mouseClick(page->leaveButton(), Qt::LeftButton);
        EXPECT_TRUE(spinUntil([&] { return p.toastShown("You are the last owner of this shared vault."); }));
        EXPECT_EQ(p.dialogs().count(), 0);

        // Four colleagues found by a search and added: each starts blind.
        ASSERT_TRUE(page->addButton()->isVisible());
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        ProSharedVaultRecipientAdditionScreen* addition = nullptr;
        ASSERT_TRUE(
            spinUntil([&] { return (addition = p.current<ProSharedVaultRecipientAdditionScreen>()) != nullptr; }));
        QTest::keyClicks(addition->searchField(), "corp");
        p.world.network.timers->advance(std::chrono::milliseconds(200));
        for (const auto& email : {kRita, kEddy, kBill, kXena}) {
            ASSERT_TRUE(spinUntil([&] { return addition->candidateRow(email) != nullptr; })) << email.toStdString();
            QTest::mouseClick(addition->candidateRow(email), Qt::LeftButton);
        }
        ASSERT_TRUE(addition->addButton()->isVisible());
        EXPECT_EQ(addition->addButton()->text(), "Add 4 users");
        QTest::mouseClick(addition->addButton(), Qt::LeftButton);
        auto* proceed = topDialog<ConfirmationDialog>(p);
        ASSERT_NE(proceed, nullptr);
        QTest::mouseClick(proceed->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return p.current<ProSharedVaultInfosScreen>() == page; }));
        // Each addition is told in turn; the last one is still shown.
        EXPECT_TRUE(p.toastShown("Access granted to " + kXena));
        ASSERT_TRUE(spinUntil([&] { return levels(page->viewModel().state()).size() == 5; }));
        for (const auto& email : {kRita, kEddy, kBill, kXena})
            EXPECT_EQ(net.server->accessLevelIn(sharedVaultId, email), QStringLiteral("blind")) << email.toStdString();

        changeLevel(p, page, kRita, EditAccessLevelResult::reader, "Done");
        changeLevel(p, page, kEddy, EditAccessLevelResult::editor, "Done");
        changeLevel(p, page, kXena, EditAccessLevelResult::exclude, "Contact exluded");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(levels(page->viewModel().state()),
                  (QStringList{"owner: " + kAlice, "editor: " + kEddy, "reader: " + kRita, "blind: " + kBill}));
        EXPECT_EQ(net.server->accessLevelIn(sharedVaultId, kRita), QStringLiteral("reader"));
        EXPECT_EQ(net.server->accessLevelIn(sharedVaultId, kEddy), QStringLiteral("editor"));
        EXPECT_EQ(net.server->accessLevelIn(sharedVaultId, kBill), QStringLiteral("blind"));
        EXPECT_FALSE(net.server->accessLevelIn(sharedVaultId, kXena));

        // Still the only owner: the owners' group has no tick, so it cannot be demoted either.
        EXPECT_EQ(page->checkBox(idOf(page->viewModel().state(), kAlice)), nullptr);

        // Back on the list, the accesses button counts the three others.
        p.navigator().pop();
        std::optional<std::pair<AccessesLook, QString>> shown;
        EXPECT_TRUE(spinUntil([&] {
            p.passTime();
            shown = accessesShown(p, "Team");
            return shown && shown->first == AccessesLook{false, QStringLiteral("+3")};
        }));
    }

    // Each member on their own device: the folder, and the account as far as their level goes.
    struct Seen {
        Colleague* who;
        bool seesPassword;
        bool maySelect;  // selecting is offered only to those who may change the content
    };
    for (const Seen& seen : {Seen{members[0].get(), true, false}, Seen{members[1].get(), true, true},
                             Seen{members[2].get(), false, false}}) {
        SCOPED_TRACE(seen.who->email.toStdString());
        RunningProgram p(*seen.who->world);
        ASSERT_TRUE(startPro(p, *seen.who));
        unlockPro(p);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(spinUntil([&] { return account(p, "Wiki") != nullptr; }));
        InternetAccountTileContent* tile = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (tile = expandedAccount(p, "Wiki")) != nullptr; }));
        EXPECT_EQ(tile->card(AccountCardKind::password) != nullptr, seen.seesPassword);
        EXPECT_EQ(tile->card(AccountCardKind::forbiddenPassword) != nullptr, !seen.seesPassword);
        if (seen.seesPassword) {
            copyPassword(p, "Wiki");
            EXPECT_TRUE(spinUntil([&] { return QGuiApplication::clipboard()->text() == kWikiPassword; }));
        }
        const auto element = account(p, "Wiki");
        const auto entries = credentials(p)->actions().credentialEntries(
            *element, SharedVaultStories(SharedVaultStories::fromEnvironment(p.program->environment()))
                          .useAccessLevel(element->id));
        EXPECT_EQ(std::count(entries.begin(), entries.end(), CredentialAction::select) == 1, seen.maySelect);

        // Their accesses page: the groups, no ticks, no add button, and their own leave.
        openAccesses(p, "Team");
        ProSharedVaultInfosScreen* page = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            return (page = p.current<ProSharedVaultInfosScreen>()) &&
                   page->viewModel().state().status == ProSharedVaultInfosState::Status::loaded;
        }));
        const auto& s = page->viewModel().state();
        EXPECT_EQ(levels(s).size(), 4);
        EXPECT_FALSE(s.ownerView);
        EXPECT_FALSE(page->addButton()->isVisible());
        EXPECT_EQ(page->checkBox(idOf(s, kBill)), nullptr);
        EXPECT_TRUE(page->leaveButton() && page->leaveButton()->isVisible());
    }
}

TEST_F(SharingJourney, APersonalFolderSharedWithATrustedContactPickedOnTheAccessesPage) {
    ProgramWorld worldX(servers), worldY(servers);
    RunningProgram px(worldX);
    ASSERT_TRUE(px.start());
    createVaultWithPassword(px, QStringLiteral("Xavier"));
    RunningProgram py(worldY);
    ASSERT_TRUE(py.start());
    createVaultWithPassword(py, QStringLiteral("Yvonne"));
    ASSERT_FALSE(HasFatalFailure());
    const auto envX = px.program->environment();
    const auto envY = py.program->environment();
    auto x = envX->personalVault(envX->roots->currentVault.value()->index);
    auto y = envY->personalVault(envY->roots->currentVault.value()->index);
    ASSERT_TRUE(x && y);
    // They are trusted contacts of each other.
    SimulatedDevice deviceX(*servers), deviceY(*servers);
    QString relationshipId, contactKey;
    {
        LentDevice lentX(deviceX, envX), lentY(deviceY, envY);
        std::tie(relationshipId, contactKey) = befriend(deviceX, *x, deviceY, *y);
    }
    runTask(x->synchro().launchDeviceSynchro(nullptr));

    // Xavier shares a new folder and picks Yvonne among his trusted contacts.
    SharedVaultStories xStories(SharedVaultStories::fromEnvironment(envX));
    SharedVaultStories::CreatePersoFolderCallbacks create;
    create.askDetails = [](QString) -> QCoro::Task<std::optional<SharedVaultStories::SharedFolderDetails>> {
        co_return SharedVaultStories::SharedFolderDetails{QStringLiteral("Work"), QStringLiteral("Xavier")};
    };
    runTask(xStories.storyCreatePersoSharedVaultFolder(create));
    px.passTime();
    // Alone in it, the owner is told so by the badge of the accesses button.
    std::optional<std::pair<AccessesLook, QString>> shown;
    ASSERT_TRUE(spinUntil([&] { return (shown = accessesShown(px, "Work")).has_value(); }));
    EXPECT_EQ(shown->first, (AccessesLook{true, {}}));
    EXPECT_EQ(shown->second, QStringLiteral("Manage access"));
    openAccesses(px, "Work");
    PersoSharedVaultInfosScreen* page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = px.current<PersoSharedVaultInfosScreen>()) != nullptr; }));
    ASSERT_TRUE(page->addButton()->isVisible());
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    auto* picker = topDialog<TrustedContactPicker>(px);
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->list()->count(), 1);
    EXPECT_EQ(picker->list()->itemText(0), "Yvonne");
    EXPECT_FALSE(picker->okButton()->isEnabled());
    picker->list()->setCurrentIndex(0);
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return px.toastShown("Successfully invited contact"); }));
    // Back on the list, the button counts Yvonne.
    px.navigator().pop();
    EXPECT_TRUE(spinUntil([&] {
        px.passTime();
        shown = accessesShown(px, "Work");
        return shown && shown->first == AccessesLook{false, QStringLiteral("+1")};
    }));

    // Yvonne's device receives it and shows who has access.
    {
        LentDevice lent(deviceY, envY);
        acceptSharedVaults(deviceY, *y, relationshipId, contactKey);
    }
    runTask(y->synchro().launchFullSynchro(nullptr));
    py.passTime();
    // A reader sees the group icon alone.
    ASSERT_TRUE(spinUntil([&] { return (shown = accessesShown(py, "Work")).has_value(); }));
    EXPECT_EQ(shown->first, AccessesLook{});
    EXPECT_EQ(shown->second, QStringLiteral("See accesses"));
    openAccesses(py, "Work");
    PersoSharedVaultInfosScreen* theirs = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (theirs = py.current<PersoSharedVaultInfosScreen>()) != nullptr; }));
    QStringList rows;
    for (const auto& row : theirs->viewModel().state().rows)
        rows << row.name + (row.isMe ? " (me)" : "") + (row.isOwner ? " owner" : "");
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"Xavier owner", "Yvonne (me)"}));
    EXPECT_FALSE(theirs->addButton()->isVisible());
}

}  // namespace
}  // namespace kelvaro
