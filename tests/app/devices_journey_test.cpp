// The devices tab as the composed program shows it, on simulated devices of one user: a new
// device paired from the personal vault's tab is listed with its status, then revoked and
// refused by the server; a pro account's devices are listed, renamed and revoked.
#include "app/running_program.h"

#include "business_logic/business_to_ui_model/devices/device_states.h"
#include "business_logic/stories/pro_vault/pro_enrolment.h"
#include "business_logic/stories/session/session_stories.h"
#include "business_logic/stories/setup/perso_pairing_stories.h"
#include "gui/controls/qr_code_view.h"
#include "gui/pages/devices/connect_new_device_screen.h"
#include "gui/pages/devices/devices_views.h"
#include "gui/pages/vault/vault_tab.h"
#include "support/memory_keyring.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

// Drives the program through its own widgets, with clicks, typed keys and menu actions, and checks
// what the devices tab shows against simulated servers. The helpers reach the tab, a tile's menu,
// the dialog on top or a toast, and report a miss by a null pointer, false or a fatal failure that
// the test has to check. Work advances only while events are processed and simulated time passes,
// so the steps wait with spinUntil, often passing time inside the condition. The first test runs
// two programs on worlds that share their servers; the second enrols another device, closes its
// program and works from the remaining one. Tab pointers are kept throughout, while tiles are
// looked up again after a change.
template <typename View>
View* openDevicesTab(RunningProgram& p) {
    auto* screen = p.current<VaultScreen>();
    if (!screen) return nullptr;
    for (auto* segment : screen->segments())
        if (segment->tab() == VaultTab::devices) QTest::mouseClick(segment, Qt::LeftButton);
    settle();
    // The cast yields null when the body is another kind of view, so asking for the wrong kind of
    // device list fails the caller's assertion.
    return dynamic_cast<View*>(screen->body());
}

// The tile's menu entry at that position, chosen.
void chooseInMenu(RunningProgram& p, DeviceListFrame& tab, DeviceTile& tile, int entry) {
    // An ASSERT leaves only this helper, not the test, which is why callers check HasFatalFailure
    // right after calling it.
    ASSERT_NE(tile.menuButton(), nullptr);
    QTest::mouseClick(tile.menuButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return tab.openMenu() != nullptr; }));
    const auto actions = tab.openMenu()->actions();
    // Separators are left out so that a position counts real entries only: with one separator
    // between two actions, the second action is still entry 1.
    QList<QAction*> entries;
    for (auto* action : actions)
        if (!action->isSeparator()) entries.push_back(action);
    ASSERT_LT(entry, entries.size());
    // Triggering the action runs it without a click in the popup, so the menu does not close by
    // itself and is closed explicitly on the next line.
    entries[entry]->trigger();
    tab.openMenu()->close();
    p.passTime();
}

// Waits until the top dialog is of the wanted type, keeping the pointer from inside the condition.
// The result of the wait is dropped because a timeout leaves the pointer null. A dialog lying
// under another one is not found.
template <typename Dialog>
Dialog* dialogOf(RunningProgram& p) {
    Dialog* dialog = nullptr;
    spinUntil([&] { return (dialog = dynamic_cast<Dialog*>(p.dialogs().top())) != nullptr; });
    return dialog;
}

// Whether the toast shows up as the story ends (it fades out a few seconds later).
bool sawToast(RunningProgram& p, const QString& text) {
    // Looks before moving the timers, and moves them by only 200 ms per try, so that a toast
    // lasting a few seconds cannot come and go between two looks.
    return spinUntil([&] {
        settle();
        if (p.toastShown(text)) return true;
        p.world.network.timers->advance(std::chrono::milliseconds(200));
        return false;
    });
}

// The text as displayed, which may carry a marker such as "(current)" beside the name; callers
// therefore search in it rather than compare it whole.
QString tileName(DeviceTile* tile) {
    return tile->nameLabel()->text();
}

TEST(DevicesJourney, ADevicePairedFromTheTabIsListedWithItsStatusThenRevokedAndRefusedByTheServer) {
    ProgramWorld world;
    // A second world built on the same servers, so that the phone can reach the vault the laptop
    // creates.
    ProgramWorld phoneWorld(world.servers);
    RunningProgram laptop(world);
    ASSERT_TRUE(laptop.start());
    createVaultWithPassword(laptop, QStringLiteral("Home"));
    ASSERT_FALSE(HasFatalFailure());

    auto* tab = openDevicesTab<PersoDeviceListView>(laptop);
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->tiles().size(), 1u);
    EXPECT_TRUE(tab->warningShown()) << "a vault on one device only";
    EXPECT_TRUE(tileName(tab->tiles()[0]).contains(QStringLiteral("(current)")));
    // A null button means a tile without a menu. The pro test differs here: it opens the current
    // device's own menu to revoke it.
    EXPECT_EQ(tab->tiles()[0]->menuButton(), nullptr) << "this device cannot be revoked from here";

    // The pairing page: its code and QR code.
    QTest::mouseClick(tab->addButton(), Qt::LeftButton);
    ConnectNewDeviceScreen* pairing = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (pairing = laptop.current<ConnectNewDeviceScreen>()) != nullptr; }));
    QTest::mouseClick(pairing->generateButton(), Qt::LeftButton);
    // The label stays empty until the code has arrived, and that needs simulated time to pass
    // between looks.
    ASSERT_TRUE(spinUntil([&] {
        laptop.passTime();
        return !pairing->codeLabel()->text().isEmpty();
    }));
    const QString code = pairing->codeLabel()->text();
    ASSERT_NE(pairing->qrCode(), nullptr);
    EXPECT_FALSE(pairing->qrCode()->image().isNull());

    // The new device types the code on its pairing page, which calls this story.
    RunningProgram phone(phoneWorld);
    ASSERT_TRUE(phone.start());
    // A counter rather than a flag, so that the later comparison with 1 also catches a callback
    // called twice.
    int created = 0;
    CheckPairingCodeCallbacks cb;
    cb.created = [&](PersoVaultPublicDescription) { ++created; };
    // The check is awaited before the password is returned. The lambda captures nothing, so the
    // suspended coroutine holds no reference to a local of the test.
    cb.askPassword = [](PasswordCheck check) -> QCoro::Task<std::optional<QString>> {
        auto result = check(kVaultPassword);
        co_await std::move(result);
        co_return kVaultPassword;
    };
    runTask(PersoPairingStories::checkCode(phone.program->environment(), code, QStringLiteral("Home"), cb));
    phone.passTime();
    ASSERT_EQ(created, 1);

    // Back on the laptop: leaving the page brings the new device in with a synchronisation.
    QTest::mouseClick(pairing->leaveButton(), Qt::LeftButton);
    // Both conditions are needed: the page must be left and the list refreshed. The tab pointer
    // dates from before the pairing page, so this relies on the vault screen staying alive
    // underneath.
    ASSERT_TRUE(spinUntil([&] {
        laptop.passTime();
        return laptop.current<VaultScreen>() != nullptr && tab->tiles().size() == 2;
    }));
    EXPECT_FALSE(tab->warningShown());
    DeviceTile* phoneTile = tab->tiles()[1];
    EXPECT_FALSE(tileName(phoneTile).contains(QStringLiteral("(current)")));
    // The tile is fetched again on each try, since a refresh may replace the tile widgets and
    // leave the earlier pointer dangling.
    ASSERT_TRUE(spinUntil([&] {
        laptop.passTime();
        phoneTile = tab->tiles()[1];
        return phoneTile->lines().size() == 3u;
    })) << "the new device's status";
    EXPECT_TRUE(phoneTile->lines()[0]->text().startsWith(QStringLiteral("Added on: ")));
    EXPECT_TRUE(phoneTile->lines()[1]->text().startsWith(QStringLiteral("Last active ")));

    // Revoked from the laptop, after the question.
    chooseInMenu(laptop, *tab, *phoneTile, 0);
    ASSERT_FALSE(HasFatalFailure());
    auto* question = dialogOf<ConfirmationDialog>(laptop);
    ASSERT_NE(question, nullptr);
    // Confirms that entry 0 is the revocation in a personal vault's menu; in the pro test entry 0
    // renames and entry 1 revokes.
    EXPECT_EQ(question->confirmButton()->text(), QStringLiteral("REVOKE"));
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    // Looked for before the passTime loop below, which could carry the toast past its end.
    EXPECT_TRUE(sawToast(laptop, QStringLiteral("Done")));
    EXPECT_TRUE(spinUntil([&] {
        laptop.passTime();
        return tab->tiles().size() == 1u;
    })) << "the revoked device leaves the list at once";

    // The phone can no longer synchronise the vault.
    StoryFailure refused;
    // The callback stores the failure. If the synchronisation succeeded, the pointer would stay
    // null and the assertion would stop the test before it is dereferenced.
    runTask(storyForceSync(phone.program->environment(), {[&](StoryFailure failure) { refused = failure; }}));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->kind(), ExceptionKind::PersoDeviceRevokedException);
}

TEST(DevicesJourney, ProDevicesAreListedRenamedAndRevokedAgainstTheProServer) {
    ProgramWorld world;
    auto server = std::make_shared<FakeProServer>(world.network.clock);
    world.network.transport.registerServer(QUrl(kProUrl), std::make_shared<FakeProServerHost>(server));
    // The same keyring is handed to both programs, but each has its protection key file in its own
    // world's directory.
    auto keyring = std::make_shared<MemoryKeyring>();
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    useTestProDeviceKeys(p.environment(), keyring, world.dir.file(QStringLiteral("protection.key")));
    setUpNewProUser(p.environment(), *server, QStringLiteral("device-office"), kAlice);
    // A second device of the same user, elsewhere.
    {
        // This world and its program end with the block; the device stays listed because the
        // server object is held outside it.
        ProgramWorld otherWorld(world.servers);
        RunningProgram other(otherWorld);
        ASSERT_TRUE(other.start());
        useTestProDeviceKeys(other.environment(), keyring, otherWorld.dir.file(QStringLiteral("protection.key")));
        auto home = enrolProDevice(other.environment(), *server, QStringLiteral("device-home"), kAlice);
        // A laptop's companion names its type.
        runTask(home->proApi()->updateDeviceMetadata(QStringLiteral("Home"), QStringLiteral("laptop"), InstallType::msi,
                                                     QStringLiteral("Debian 12")));
    }
    p.passTime();

    auto* list = p.current<VaultListScreen>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(spinUntil([&] { return list->tiles().size() == 1u; }));
    QTest::mouseClick(list->tiles().front(), Qt::LeftButton);
    UnlockPasswordDialog* prompt = dialogOf<UnlockPasswordDialog>(p);
    ASSERT_NE(prompt, nullptr);
    QTest::keyClicks(prompt->passwordField()->field(), kMasterPassword);
    QTest::keyClick(prompt->passwordField()->field(), Qt::Key_Return);
    // No time passes meanwhile: the server's challenge is answered within its life.
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultScreen>() != nullptr && p.dialogs().count() == 0; }));
    p.passTime();

    auto* tab = openDevicesTab<ProDeviceListView>(p);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        return tab->tiles().size() == 2u;
    }));
    EXPECT_FALSE(tab->warningShown());

    // The add button shows the address a new device enrols with.
    QTest::mouseClick(tab->addButton(), Qt::LeftButton);
    auto* address = dialogOf<UrlDialog>(p);
    ASSERT_NE(address, nullptr);
    QTest::mouseClick(address->cancelButton(), Qt::LeftButton);
    // The dialog must be gone before the menus are used, since dialogOf looks only at the top one.
    ASSERT_TRUE(spinUntil([&] { return p.dialogs().count() == 0; }));

    DeviceTile* home = nullptr;
    for (auto* tile : tab->tiles())
        if (!tileName(tile).contains(QStringLiteral("(current)"))) home = tile;
    ASSERT_NE(home, nullptr);
    // Its type as the server keeps it, in either language.
    EXPECT_EQ(home->lines().front()->text(), QStringLiteral("Type: laptop"));
    // The language is global, so it is set back before the English texts below are looked for.
    // Only EXPECT checks stand in between, and they do not return early, so a wrong text cannot
    // leave the rest in French.
    Localization::instance().setLanguage(Language::fr);
    for (auto* tile : tab->tiles())
        if (!tileName(tile).contains(QStringLiteral("(actuel)"))) home = tile;
    EXPECT_EQ(home->lines().front()->text(), QStringLiteral("Type : laptop"));
    Localization::instance().setLanguage(Language::en);
    for (auto* tile : tab->tiles())
        if (!tileName(tile).contains(QStringLiteral("(current)"))) home = tile;

    // Renamed.
    chooseInMenu(p, *tab, *home, 0);
    ASSERT_FALSE(HasFatalFailure());
    auto* rename = dialogOf<TextEditDialog>(p);
    ASSERT_NE(rename, nullptr);
    // Replaces the whole text, where typed keys would be added to the old name.
    rename->field()->setText(QStringLiteral("Home PC"));
    QTest::mouseClick(rename->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(sawToast(p, QStringLiteral("Done")));
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        for (auto* tile : tab->tiles())
            if (tileName(tile).contains(QStringLiteral("Home PC"))) return true;
        return false;
    }));

    // Revoked: the list is reloaded without it, and warns.
    home = nullptr;
    for (auto* tile : tab->tiles())
        if (tileName(tile).contains(QStringLiteral("Home PC"))) home = tile;
    // The pointer was cleared before the search, so a missing tile is caught here instead of an
    // old one being used.
    ASSERT_NE(home, nullptr);
    chooseInMenu(p, *tab, *home, 1);
    ASSERT_FALSE(HasFatalFailure());
    auto* question = dialogOf<ConfirmationDialog>(p);
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(sawToast(p, QStringLiteral("Done")));
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        return tab->tiles().size() == 1u;
    }));
    EXPECT_TRUE(tab->warningShown());

    // This device, the last one: the question warns of both, then back on the vault list, the
    // vault gone from this computer.
    chooseInMenu(p, *tab, *tab->tiles().front(), 1);
    ASSERT_FALSE(HasFatalFailure());
    question = dialogOf<ConfirmationDialog>(p);
    ASSERT_NE(question, nullptr);
    // Gathers the text of the dialog's labels. The checks below compare whole labels, so each
    // warning must fill one label exactly; on a mismatch the collected texts are printed.
    QStringList said;
    for (auto* label : question->findChildren<QLabel*>())
        if (!label->text().isEmpty()) said << label->text();
    EXPECT_TRUE(said.contains(QStringLiteral(
        "This device will not be able to connect to this vault anymore. You will still be able to enroll another "
        "device. Your data will not be deleted from the server.\nYou will be disconnected.")))
        << said.join(" | ").toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(
        "DANGER! this is your only device. If you continue, you will lose the ability to reset your master password "
        "because this feature only works from an authorized device. Make sure you have not forgotten your master "
        "password.")))
        << said.join(" | ").toStdString();
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        // Null while another screen is shown, hence the test before its tiles are read.
        auto* shown = p.current<VaultListScreen>();
        return shown && shown->tiles().empty();
    }));
}

}  // namespace
}  // namespace kelvaro
