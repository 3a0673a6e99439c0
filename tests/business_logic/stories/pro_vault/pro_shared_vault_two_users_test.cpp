// Two colleagues of one company share a folder end to end on the fake pro server: invited
// blind, raised to reader then editor, refused what their level does not allow, and the
// owner's unsharing that keeps every element.
#include "pro_shared_vault_test_support.h"

namespace kelvaro::testing {
namespace {

// The folders and accounts of the vault's own content (not its shared vaults): name -> parent's name.
std::map<QString, QString> ownTree(const ProVaultOrchestrator& vault) {
    std::map<QString, QString> names{{QStringLiteral("0_0"), QStringLiteral("<root>")}};
    const auto& content = vault.rawContent();
    for (const auto& folder : content.folderList) names[folder.id] = folder.name;
    std::map<QString, QString> tree;
    for (const auto& folder : content.folderList) tree[folder.name] = names[folder.parentID];
    for (const auto& account : content.internetAccountList) tree[account.name] = names[account.parentID];
    return tree;
}

TEST(ProSharedVaultTwoUsersTest, ASharedFolderFromBlindToEditorThenUnsharedKeepsEveryElement) {
    ProNetwork net;
    ProDevice alicePc(net, QStringLiteral("alice-pc"));
    ProDevice bobPc(net, QStringLiteral("bob-pc"));
    auto a = alicePc.setUpNewUser(kAlice);
    auto b = bobPc.setUpNewUser(kBob);

    // Alice shares a folder holding two accounts, one of them in a sub-folder.
    const std::int64_t sv = runTask(a->sharing().createSharedFolder(QStringLiteral("Team")));
    const QString first = queueSharedAccount(*a, sv, QStringLiteral("pw-1"));
    const QString sub = QString::number(a->sharing().sharedVault(sv)->nextElementID());
    a->sharing().sharedVault(sv)->pendingEvents().push_back(
        FolderCreationEvent{sub, QStringLiteral("Sub"), QStringLiteral("0_0")});
    const QString second = queueSharedAccount(*a, sv, QStringLiteral("pw-2"));
    a->sharing().sharedVault(sv)->pendingEvents().push_back(
        InternetAccountMoveEvent{second, sub, DateTime::local(2026, 3, 2, 9, 0, 0)});
    synchroniseShared(*a, sv);

    runTask(a->sharing().inviteRecipientToSharedVault(sv, kBob));
    EXPECT_EQ(net.server->accessLevelIn(sv, kBob), QStringLiteral("blind"));
    EXPECT_EQ(a->nbRecipientsBySharedVault()->value().at(sv), 2);

    // Bob receives it at his next unlock, blind: he sees the accounts, not their secrets.
    runTask(b->lock());
    EXPECT_TRUE(bobPc.unlockOnline(b).empty());
    const QString firstInState = stateID(sv, first);
    EXPECT_EQ(accountNames(*b).count(firstInState), 1u);
    EXPECT_EQ(b->accessLevel(firstInState), AccessLevel::BlindAccess);
    EXPECT_FALSE(seesSecrets(b->accessLevel(firstInState)));

    const std::int64_t bobId = recipientIdOf(*a, sv, kBob);
    runTask(a->sharing().updateRecipientsRightsOnSharedVault({bobId}, sv, AccessLevel::ReaderAccess));
    runTask(b->synchro().launchFullSynchro());
    EXPECT_EQ(b->accessLevel(firstInState), AccessLevel::ReaderAccess);
    EXPECT_TRUE(seesSecrets(b->accessLevel(firstInState)));

    // A reader's edit is refused before any call; one queued anyway never reaches the server.
    EXPECT_THROW(b->sharing().checkSharedVaultAccess(firstInState, SharedVaultOperation::editElement),
                 SharedVaultAccessDeniedException);
    const int uploads = net.server->requestCount(QStringLiteral("update-shared-vault-data"));
    b->sharing().sharedVault(sv)->pendingEvents().push_back(sharedRenaming(first, QStringLiteral("By a reader")));
    EXPECT_EQ(failureClass(b->sharing().sharedVault(sv)->launchSynchro(nullptr)), "SharedVaultAccessDeniedException");
    EXPECT_EQ(net.server->requestCount(QStringLiteral("update-shared-vault-data")), uploads);
    EXPECT_TRUE(b->sharing().sharedVault(sv)->pendingEvents().empty());
    EXPECT_EQ(sharedAccountNames(*b, sv).at(first), QStringLiteral("Account ") + first);

    // As an editor he edits, and Alice sees it.
    runTask(a->sharing().updateRecipientsRightsOnSharedVault({bobId}, sv, AccessLevel::EditorAccess));
    runTask(b->synchro().launchFullSynchro());
    EXPECT_NO_THROW(b->sharing().checkSharedVaultAccess(firstInState, SharedVaultOperation::editElement));
    b->sharing().sharedVault(sv)->pendingEvents().push_back(sharedRenaming(first, QStringLiteral("By Bob")));
    runTask(b->sharing().sharedVault(sv)->launchSynchro(nullptr));
    runTask(a->synchro().launchFullSynchro());
    EXPECT_EQ(accountNames(*a).at(firstInState), QStringLiteral("By Bob"));

    // Bob cannot unshare; Alice can, and keeps every element in her vault.
    EXPECT_EQ(failureClass(b->sharing().unshareSharedFolder(sv, QStringLiteral("0_0"))),
              "SharedVaultAccessDeniedException");
    // An account still queued in the shared folder comes back too.
    const QString queued = queueSharedAccount(*a, sv, QStringLiteral("pw-3"));
    runTask(a->sharing().unshareSharedFolder(sv, QStringLiteral("0_0")));
    EXPECT_FALSE(a->sharing().sharedVault(sv));
    EXPECT_FALSE(net.server->accessLevelIn(sv, kAlice));
    const std::map<QString, QString> expected{{QStringLiteral("Team"), QStringLiteral("<root>")},
                                              {QStringLiteral("Sub"), QStringLiteral("Team")},
                                              {QStringLiteral("By Bob"), QStringLiteral("Team")},
                                              {QStringLiteral("Account ") + second, QStringLiteral("Sub")},
                                              {QStringLiteral("Account ") + queued, QStringLiteral("Team")}};
    EXPECT_EQ(ownTree(*a), expected);

    // What the server holds for Alice says the same.
    ProDevice aliceLaptop(net, QStringLiteral("alice-laptop"));
    auto other = aliceLaptop.enrol(kAlice);
    aliceLaptop.unlockOnline(other);
    EXPECT_EQ(ownTree(*other), expected);
    EXPECT_TRUE(other->sharedVaultOrchestrators().empty());
}

}  // namespace
}  // namespace kelvaro::testing
