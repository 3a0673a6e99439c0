// The pages inside an open vault as the program shows them: a personal vault with a trusted
// contact and a shared folder, a pro vault online and from its offline copy, and a new vault's
// password proposal.
#include "app/screenshot_worlds.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Brings a running program to one vault page after another so that each can be captured under a
// fixed name. A scene pairs that name with the steps that lead from the opened vault to the page.
// The first two tests furnish a world, choose how its vault is opened and pass both to shootScenes
// with their scenes. The last test has no vault to open, so it creates one through the pages and
// returns the picture itself.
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
    {QStringLiteral("vault-screen-perso-devices"),
     [](RunningProgram& p) {
         chooseTab(p, VaultTab::devices);
         p.passTime();
         readDevicesLater(p);
     }},
    {QStringLiteral("vault-screen-perso-contacts"), [](RunningProgram& p) { chooseTab(p, VaultTab::contacts); }},
    {QStringLiteral("vault-screen-perso-browser-statuses"),
     [](RunningProgram& p) {
         QTest::mouseClick(p.current<VaultScreen>()->browserExtensionButton(), Qt::LeftButton);
         // An ASSERT in a scene leaves only that scene's lambda, so the steps after it are skipped
         // but the calling test goes on.
         ASSERT_TRUE(spinUntil([&] { return p.dialogs().count() == 1; }));
         p.passTime();
     }},
    {QStringLiteral("settings-vault-perso"), [](RunningProgram& p) { ASSERT_NE(openVaultSettings(p), nullptr); }},
    {QStringLiteral("settings-vault-password-perso"),
     [](RunningProgram& p) {
         auto* settings = openVaultSettings(p);
         ASSERT_NE(settings, nullptr);
         settings->passwordRow()->tap();
         // The tap does not hand back the page, so the scene polls until it is current before
         // letting time pass.
         ASSERT_TRUE(spinUntil([&] { return p.current<VaultPassword>() != nullptr; }));
         p.passTime();
     }},
    {QStringLiteral("perso-shared-vault-accesses"), [](RunningProgram& p) { openFamilyAccesses(p); }},
    // Bruno's row menu, as its owner sees it.
    {QStringLiteral("perso-shared-vault-accesses-menu"),
     [](RunningProgram& p) {
         openFamilyAccesses(p);
         auto* page = p.current<PersoSharedVaultInfosScreen>();
         ASSERT_NE(page, nullptr);
         // Index 1 is Bruno's row.
         ASSERT_NE(page->openMenu(1), nullptr);
         settle();
     }},
};

TEST(Screenshots, PagesOfAnOpenPersonalVault) {
    FurnishedShots<PersoWorld> shots;
    // A fatal failure while the world was being furnished ends only the function that raised it,
    // so the test has to stop itself here.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;
    const Opening& opening = kOpenedWithItsPassword;
    shootScenes(world.anna, opening, std::begin(kPersoScenes), std::end(kPersoScenes));
}

TEST(Screenshots, PagesOfAnOpenProVault) {
    FurnishedShots<ProWorld> shots;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;
    // Built from the furnished world, so it has to come after the check above.
    const Opening opening = proOpening(world);
    const Scene scenes[] = {
        {QStringLiteral("vault-screen-pro"), [](RunningProgram&) {}},
        {QStringLiteral("vault-screen-pro-devices"), [](RunningProgram& p) { chooseTab(p, VaultTab::devices); }},
    };
    shootScenes(world.world, opening, std::begin(scenes), std::end(scenes));

    // With the company's server out of reach, the vault opens from its offline copy.
    const Opening offline{opening.start, [&world](RunningProgram& p) {
                              // The server is cut before the password is entered, so the unlock
                              // itself already finds it out of reach.
                              world.net.unreachable();
                              unlockWith(p, kMasterPassword);
                          }};
    const Scene fromCopy[] = {{QStringLiteral("vault-screen-pro-offline"), [](RunningProgram& p) {
                                   // Once the toast of the failed synchronisation has gone.
                                   p.world.network.timers->advance(std::chrono::seconds(16));
                                   settle();
                               }}};
    shootScenes(world.world, offline, std::begin(fromCopy), std::end(fromCopy));
    // The cut outlasts each scene, so it is undone once the whole offline list has been shot.
    world.net.reachable();
}

// A personal vault just made without a password: its page proposes one.
TEST(Screenshots, TheProposalOfAPasswordOverANewVault) {
    const ProgramTheme theme;
    shootEach(QStringLiteral("vault-screen-password-prompt"), [](const Shot& shot) {
        // Each shot gets a new world, because the steps below leave a vault "Home" behind in the
        // one they use.
        ProgramWorld world;
        Localization::instance().setLanguage(shot.language);
        RunningProgram p(world);
        // The lambda returns a picture, and ASSERT macros compile only in functions returning
        // void, hence EXPECT and the null check further down.
        EXPECT_TRUE(p.start());
        p.window->resize(shot.size);
        // No radio button is touched on the way, so the choices already selected on these pages
        // lead to the vault without a password.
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
        // Time passes on every poll. The dialog must lie over the vault page and the
        // synchronisation must have ended, or the picture could catch its indicator midway.
        EXPECT_TRUE(spinUntil([&] {
            p.passTime();
            return p.current<VaultScreen>() && dynamic_cast<ConfirmationDialog*>(p.dialogs().top()) &&
                   p.environment().indicators->synchronizationState().value() != SyncState::syncing;
        }));
        return grabWithPopups(*p.window);
    });
}

}  // namespace
}  // namespace kelvaro::testing
