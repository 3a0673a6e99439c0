// The rows an export is made of: folder paths, and what each orchestrator hands over.
#include "business_logic/services/csv/export_structure.h"
#include "business_logic/stories/export/export_rows.h"
#include "business_logic/stories/perso_shared_vault/shared_vault_test_support.h"
#include "business_logic/stories/pro_vault/pro_shared_vault_test_support.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// "folder | name | username | password | urls | note | totp" of each row.
QStringList linesOf(const std::vector<ExportStructure>& rows) {
    // URLs are joined with commas, so a row with no URL and a row whose one URL is empty read
    // alike here. A test that must tell them apart has to look at the row itself.
    QStringList lines;
    for (const auto& r : rows)
        lines << QStringList{r.folder, r.name, r.username, r.password, r.urls.join(','), r.note, r.totp}.join(" | ");
    return lines;
}

}  // namespace

// Each parent is resolved twice, by the free function and by a FolderPaths built once from the
// same list, and both must agree.
TEST(GeneratePath, NamesTheFoldersFromTheRootDown) {
    // The list holds the awkward shapes on purpose: a chain f4, f3, f2, two folders that are each
    // other's parent, a folder whose parent is absent, and two folders with the id "f1". The case
    // "f1" giving "A" shows that the first of the duplicates wins.
    const std::vector<std::shared_ptr<const FolderState>> folders = {
        FolderState::make("f1", "A", "0_0"),          FolderState::make("f2", "x/y", "0_0"),
        FolderState::make("f3", "C", "f2"),           FolderState::make("f4", "D", "f3"),
        FolderState::make("l1", "loop1", "l2"),       FolderState::make("l2", "loop2", "l1"),
        FolderState::make("o1", "orphan", "missing"), FolderState::make("f1", "second of f1", "0_0"),
    };
    // For "f4" the walk goes up D, C, x/y and stops at the root "0_0", then reads downwards as
    // x\y/C/D. An id that is itself not in the list gives an empty path, unlike a known folder
    // whose parent is missing.
    const struct {
        const char* parent;
        const char* path;
    } cases[] = {
        {"0_0", ""},
        {"", ""},
        {"unknown", ""},
        {"f1", "A"},
        // A "/" inside a name is not a level.
        {"f2", "x\\y"},
        {"f3", "x\\y/C"},
        {"f4", "x\\y/C/D"},
        // Parents that loop end the path at the first folder seen again.
        {"l1", "loop2/loop1"},
        // A parent the list lacks is an empty level before the folder.
        {"o1", "/orphan"},
    };
    // One object answers all the cases in turn, so an answer must not depend on the lookups made
    // before it, such as the looping pair before "o1".
    FolderPaths paths(folders);
    for (const auto& c : cases) {
        EXPECT_EQ(generatePath(c.parent, folders), c.path) << c.parent;
        EXPECT_EQ(paths.pathOf(c.parent), c.path) << c.parent;
    }
    // Even an id found in the list above has no path when the list is empty.
    EXPECT_EQ(generatePath("f1", {}), "");
}

// Seven elements are created and five rows are expected: the card and the IBAN exist only so that
// their absence from the export means something.
TEST(PersoGenerateExport, AccountsThenCodesThenConnectorsButNoPaymentSecret) {
    SimulatedNetwork network;
    SimulatedDevice device(network);
    auto vault = device.createVault("Perso");
    runTask(vault->folders().createFolder("Work", "0_0"));
    // The new folder's id is read back from the state. Taking the front one is right only while
    // "Work" is the sole folder.
    const QString work = vault->unlockedState()->folders.front()->id;
    runTask(vault->folders().createFolder("A/B", work));
    const QString ab = vault->unlockedState()->listFoldersWithParentID(work).front()->id;
    runTask(vault->elements().createInternetAccount("Mail", "me", "pw1", std::nullopt,
                                                    {"", "https://", "https://mail.test"},
                                                    TotpUrlDescriptor::fromSecret("JBSWY3DP"), ab));
    // An element at the root "0_0" has an empty folder column, and the line break in the note must
    // come out unchanged.
    runTask(
        vault->elements().createInternetAccount("Bank", "", "pw2", QString("a note\nline 2"), {}, std::nullopt, "0_0"));
    runTask(vault->elements().createSecureCode("Door", "1234", std::nullopt, work));
    runTask(vault->elements().createConnectorAccount("Partner", "https://partner.test", "user-7", "pw3", {}));
    runTask(vault->elements().createConnectorAccount("No address", "", "user-8", "pw4", {}));
    runTask(
        vault->elements().createCreditCard("Card", "4970100000000000", "Me", DateTime::local(2030, 1), "75001", "123"));
    runTask(vault->elements().createIban("Iban", "FR7630006000011234567890189", "AGRIFRPP", "Me"));

    const std::vector<ExportStructure> rows = vault->importExport().generateExport();
    // Rows go by kind, not by folder: both accounts, then the code, then the connectors. The
    // one-time secret is written as a whole otpauth link, not as the bare key.
    EXPECT_EQ(linesOf(rows), (QStringList{"Work/A\\B | Mail | me | pw1 | https://mail.test |  | "
                                          "otpauth://totp/?secret=JBSWY3DP",
                                          " | Bank |  | pw2 |  | a note\nline 2 | ", "Work | Door |  | 1234 |  |  | ",
                                          " | Partner | user-7 | pw3 | https://partner.test |  | ",
                                          " | No address | user-8 | pw4 |  |  | "}));
    // A connector account's address is its one URL, even when empty.
    EXPECT_EQ(rows.back().urls, QStringList{QString()});
    // The export needs the unlocked state, and it throws at once, since it is a plain call and not
    // a task to run.
    vault->lock();
    EXPECT_THROW(vault->importExport().generateExport(), VaultLockedException);
}

// The same user exports twice, first as a reader and then as an owner, so the right of access is
// what adds the shared row.
TEST_F(TwoUsers, ASharedFolderIsExportedByItsOwnersOnly) {
    const auto [xShared, yShared] = shareFolderWithY();
    // The reader's own code keeps his export from being empty, so the first check shows that only
    // the shared row is left out.
    runTask(y->elements().createSecureCode("Own code", "42", std::nullopt, "0_0"));
    EXPECT_EQ(linesOf(x->importExport().generateExport()),
              QStringList{"Work | Mail | me | pw | https://mail.test |  | "});
    // A reader of the shared folder.
    EXPECT_EQ(linesOf(y->importExport().generateExport()), QStringList{" | Own code |  | 42 |  |  | "});

    // The right is given on the root folder of the shared vault, named by the vault's id followed
    // by "/0_0".
    runTask(x->sharing().addRecipientOwnershipOnSharedVault(xShared + "/0_0", 2));
    // The new right is changed on the other user's side, so this user must synchronise before his
    // export can show it.
    EXPECT_TRUE(fullSynchro(*y).empty());
    EXPECT_EQ(linesOf(y->importExport().generateExport()),
              (QStringList{"Work | Mail | me | pw | https://mail.test |  | ", " | Own code |  | 42 |  |  | "}));
}

TEST(ProGenerateExport, TheVaultThenEachSharedVaultTheUserOwnsButNoConnector) {
    ProNetwork net;
    ProDevice alicePc(net, QStringLiteral("alice-pc"));
    ProDevice bobPc(net, QStringLiteral("bob-pc"));
    auto a = alicePc.setUpNewUser(kAlice);
    auto b = bobPc.setUpNewUser(kBob);

    // Bob's vault: a folder, an account in it, a code at the root, a connector account.
    runTask(b->folders().createFolder("Projects", "0_0"));
    const QString projects = b->unlockedState()->folders.front()->id;
    // The second URL is empty and must not appear in the row, as in the other engine's export.
    runTask(b->elements().createInternetAccount("Wiki", "bob", "pw-w", QString("n"), {"https://wiki.test", ""},
                                                std::nullopt, projects));
    runTask(b->elements().createSecureCode("Alarm", "9876", std::nullopt, "0_0"));
    runTask(b->elements().createConnectorAccount("Partner", "https://partner.test", "u1", "pw-p", {}));
    // A folder he shares (owner), with a sub-folder; an account he shares alone, shown at the root.
    const std::int64_t owned = runTask(b->sharing().createSharedFolder(QStringLiteral("Team")));
    // The sub-folder's id is taken before its creation is queued, because both the creation and
    // the later move must name the same one.
    const QString sub = QString::number(b->sharing().sharedVault(owned)->nextElementID());
    b->sharing().sharedVault(owned)->pendingEvents().push_back(FolderCreationEvent{sub, QStringLiteral("Sub"), "0_0"});
    const QString teamAccount = queueSharedAccount(*b, owned, QStringLiteral("pw-t"));
    // The order of the queue matters: the folder and the account have to be created before the
    // move that names both. The move is what turns the expected folder column into "Team/Sub".
    b->sharing().sharedVault(owned)->pendingEvents().push_back(
        InternetAccountMoveEvent{teamAccount, sub, DateTime::local(2026, 3, 2, 9, 0, 0)});
    synchroniseShared(*b, owned);
    runTask(b->elements().createInternetAccount("Alone", "solo", "pw-a", std::nullopt, {}, std::nullopt, "0_0"));
    // This is the only internet account at the root, since "Wiki" sits in "Projects" and the
    // team's account was moved into "Sub", so the front of the list is the right one.
    const QString alone = b->unlockedState()->listInternetAccountsWithParentID("0_0").front()->id;
    // Once shared by itself, the account must still export with an empty folder column, as if it
    // had stayed in the vault's root.
    runTask(b->sharing().setupSharedVaultWithUniqueInternetAccount(alone, "0_0"));

    // A folder Alice shares with him, where he is a reader.
    const std::int64_t hers = runTask(a->sharing().createSharedFolder(QStringLiteral("Hers")));
    queueSharedAccount(*a, hers, QStringLiteral("pw-h"));
    synchroniseShared(*a, hers);
    runTask(a->sharing().inviteRecipientToSharedVault(hers, kBob));
    // He receives it at his next unlock.
    runTask(b->lock());
    ASSERT_TRUE(bobPc.unlockOnline(b).empty());
    // The recipient's id is found by e-mail in the list Alice sees. It stays -1 if Bob is not
    // there, and the access check below then guards the rest of the test.
    std::int64_t bobId = -1;
    for (const auto& r : runTask(a->getRecipientsForSharedVaults(hers)))
        if (r.email == kBob) bobId = r.id;
    runTask(a->sharing().updateRecipientsRightsOnSharedVault({bobId}, hers, AccessLevel::ReaderAccess));
    runTask(b->synchro().launchFullSynchro());
    // Without this check, the absence of the "pw-h" row below could just mean that the folder had
    // never arrived.
    ASSERT_EQ(b->accessLevel(stateID(hers, "0_0")), AccessLevel::ReaderAccess);

    const QString teamLine = "Team/Sub | Account " + teamAccount + " | me | pw-t | https://example.test |  | ";
    // Four rows are expected: the connector account gives none in this engine, and neither does
    // the folder where Bob is a reader.
    EXPECT_EQ(linesOf(b->importExport().generateExport()),
              (QStringList{"Projects | Wiki | bob | pw-w | https://wiki.test | n | ", " | Alarm |  | 9876 |  |  | ",
                           teamLine, " | Alone | solo | pw-a |  |  | "}));
    // Locking is a task in this engine and must have finished before the export is tried.
    runTask(b->lock());
    EXPECT_THROW(b->importExport().generateExport(), std::logic_error);
}
