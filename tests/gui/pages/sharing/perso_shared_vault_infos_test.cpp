// The personal accesses page: who gets which menu entries, the last owner kept from leaving or
// giving up ownership before anything is sent, and the questions each action asks.
#include "gui/pages/sharing/perso_shared_vault_infos_view_model.h"

#include "gui/qstring_printer.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <map>

namespace kelvaro::testing {
namespace {

// PersoInfos feeds the view model from plain fields and writes down what it does. The lambdas it
// hands out capture this, so the object must outlive the view models built from it, and a field
// changed by a test is seen at the next call. An action goes to ask and then, if the answer is
// yes, to a story; the first leaves a line in asked, the second in ran, and messages land in
// toasts. The tests compare these lists to prove both what was sent and what was held back.
struct PersoInfos {
    std::shared_ptr<const SharedVaultDTO> vault;
    std::int64_t me = 1;
    // Keyed by recipient index and read with operator[], which would insert a default level for an
    // index that is absent. Tests give a level to each recipient they list.
    std::map<std::int64_t, AccessLevel> levels;
    QStringList asked;
    QStringList ran;
    QStringList toasts;
    bool answer = true;
    int pops = 0;

    // Without an element name the page speaks of the shared vault as a whole; with one, such as
    // "Bank", its exclusion question names that element instead.
    PersoSharedVaultInfosViewModel::Dependencies dependencies(std::optional<QString> elementName = std::nullopt) {
        PersoSharedVaultInfosViewModel::Dependencies d;
        d.elementId = QStringLiteral("sv1/0_0");
        d.elementName = elementName;
        d.sharedVault = [this] { return vault; };
        d.myRecipientIndex = [this] { return std::optional<std::int64_t>(me); };
        d.myLevel = [this] { return levels[me]; };
        d.recipientLevel = [this](std::int64_t idx) { return levels[idx]; };
        // Makes a story that logs its name and recipient, as in "give Bob", and then reports an
        // error. Giving, removing and excluding thus fail on purpose, which is how the failure
        // messages are reached; leave below reports success.
        const auto record = [this](const char* name) {
            return [this, name](SharedVaultStories::RecipientCallbacks cb,
                                PersoSharedVaultRecipient r) -> QCoro::Task<void> {
                ran << QString::fromLatin1(name) + " " + r.name;
                cb.onError(nullptr);
                co_return;
            };
        };
        d.giveOwnership = record("give");
        d.removeOwnership = record("remove");
        d.exclude = record("exclude");
        d.leave = [this](std::optional<std::int64_t> idx,
                         SharedVaultStories::RecipientCallbacks cb) -> QCoro::Task<void> {
            // A missing index is logged as -1, so it can be told apart from the indexes the tests
            // use.
            ran << "leave " + QString::number(idx.value_or(-1));
            cb.onSuccess();
            co_return;
        };
        // Logs title, message and confirm label with bars between them, before answering. A
        // question that is refused is therefore in asked too.
        d.ask = [this](SharingQuestion q) -> QCoro::Task<bool> {
            asked << (q.title ? (*q.title)() : QString()) + " | " + q.message() + " | " + q.confirm();
            co_return answer;
        };
        d.toasts.error = [this](QString t) { toasts << t; };
        d.toasts.success = [this](QString t) { toasts << t; };
        d.popToRoot = [this] { ++pops; };
        return d;
    }

    // Builds a fresh vault object and swaps the pointer, so a view model that still holds the
    // earlier one is not changed under it.
    void recipients(std::vector<std::pair<std::int64_t, QString>> people) {
        auto dto = std::make_shared<SharedVaultDTO>();
        dto->name = QStringLiteral("Family");
        for (const auto& [idx, name] : people) dto->recipients.push_back({idx, name, QString()});
        vault = dto;
    }
};

QStringList menuOf(const PersoRecipientRow& row) {
    QStringList out;
    // The action's name comes with the prefix "PersoContactAction.", which is 19 characters long,
    // so mid(19) turns "PersoContactAction.leave" into "leave".
    for (const auto& entry : row.menu)
        out << persoContactActionName(entry.action).mid(19) + (entry.enabled ? "" : " (disabled)");
    return out;
}

TEST(PersoSharedVaultInfos, MenusByLevelAndTheLastOwnerKept) {
    PersoInfos f;
    f.recipients({{1, "Ann"}, {2, "Bob"}, {3, "Cid"}});
    struct Case {
        const char* what;
        std::map<std::int64_t, AccessLevel> levels;
        std::vector<QStringList> menus;
    };
    const auto O = AccessLevel::OwnerAccess;
    const auto R = AccessLevel::ReaderAccess;
    // Menus are listed in recipient order, with Ann as the user. When she is the only owner her
    // two entries stay in the menu but disabled; once Bob is an owner as well they are enabled,
    // and his row offers makeNotOwner in place of makeOwner.
    const Case cases[] = {
        {"reader", {{1, R}, {2, O}, {3, R}}, {{"leave"}, {}, {}}},
        {"only owner",
         {{1, O}, {2, R}, {3, R}},
         {{"makeNotOwner (disabled)", "leave (disabled)"}, {"makeOwner", "exclude"}, {"makeOwner", "exclude"}}},
        {"two owners",
         {{1, O}, {2, O}, {3, R}},
         {{"makeNotOwner", "leave"}, {"makeNotOwner", "exclude"}, {"makeOwner", "exclude"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.levels = c.levels;
        PersoSharedVaultInfosViewModel vm(f.dependencies());
        // Stops the case here if the count is wrong, since the rows are indexed without a check
        // below.
        ASSERT_EQ(vm.state().rows.size(), 3u);
        EXPECT_EQ(vm.state().title, "Family accesses");
        EXPECT_TRUE(vm.state().rows[0].isMe);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(menuOf(vm.state().rows[i]), c.menus[i]) << i;
            // Rows follow the order of the recipients, whose indexes start at 1, so row i belongs
            // to recipient i + 1.
            EXPECT_EQ(vm.state().rows[i].isOwner, c.levels.at(i + 1) == O);
        }
    }

    // The disabled entries send nothing, even when asked for.
    f.levels = {{1, O}, {2, R}, {3, R}};
    PersoSharedVaultInfosViewModel vm(f.dependencies());
    runTask(vm.onAction(PersoContactAction::leave, 1));
    runTask(vm.onAction(PersoContactAction::makeNotOwner, 1));
    runTask(vm.onAction(PersoContactAction::exclude, 1));  // never on one's own row
    // The refusal comes before the question, so neither list has an entry.
    EXPECT_TRUE(f.asked.isEmpty());
    EXPECT_TRUE(f.ran.isEmpty());
}

TEST(PersoSharedVaultInfos, EachActionAsksFirstAndNamesTheRecipientInItsFailure) {
    PersoInfos f;
    f.recipients({{1, "Ann"}, {2, "Bob"}});
    f.levels = {{1, AccessLevel::OwnerAccess}, {2, AccessLevel::ReaderAccess}};
    PersoSharedVaultInfosViewModel folder(f.dependencies());
    // A refused question must stop the action before its story. The promotion is then repeated
    // with a yes, which is why its question appears twice in asked but "give Bob" once in ran.
    f.answer = false;
    runTask(folder.onAction(PersoContactAction::makeOwner, 2));
    EXPECT_TRUE(f.ran.isEmpty());
    f.answer = true;
    runTask(folder.onAction(PersoContactAction::makeOwner, 2));
    runTask(folder.onAction(PersoContactAction::exclude, 2));
    // Same recipient and action as just before, but opened for one element: the question changes
    // while the story that runs and its failure message stay the same.
    PersoSharedVaultInfosViewModel alone(f.dependencies(QStringLiteral("Bank")));
    runTask(alone.onAction(PersoContactAction::exclude, 2));
    EXPECT_EQ(
        f.asked,
        QStringList({"Make Bob owner of this shared vault? | He/she will be able to perform potentially destructive "
                     "actions on elements of this shared vault. | Make owner",
                     "Make Bob owner of this shared vault? | He/she will be able to perform potentially destructive "
                     "actions on elements of this shared vault. | Make owner",
                     "Exclude Bob from shared vault? | He/she will not be able to access it anymore. | Exclude",
                     "Remove Bank access to Bob ? | He/she will not be able to access it anymore. | Exclude"}));
    EXPECT_EQ(f.ran, QStringList({"give Bob", "exclude Bob", "exclude Bob"}));
    EXPECT_EQ(f.toasts, QStringList({"Cannot promote Bob to owner: An error occured.",
                                     "The recipients exclusion failed.", "The recipients exclusion failed."}));

    // The vault locked: the page goes back to the vault list.
    f.vault = nullptr;
    // The vault is read again here and found null, which clears hasVault and sends the page back
    // once.
    folder.refresh();
    EXPECT_FALSE(folder.state().hasVault);
    EXPECT_EQ(f.pops, 1);
}

}  // namespace
}  // namespace kelvaro::testing
