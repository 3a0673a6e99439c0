// A fold republishes the whole vault, and the trees follow it from what they held (the same
// tree when nothing it shows changed, a rebound copy when only strengths or unplaced fields
// changed, the search texts carried by element). Whatever path they take, every row the screens
// read must be what trees built from nothing over the same lists show.

#include "../lists/list_fixture.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string_view>

namespace kelvaro::testing {
namespace {

// A credential as plain data, keyed by its id in the fixture's maps. One type serves accounts,
// codes and connectors; the last two use just the name and the parent. Leaving out the parent puts
// the credential at the root, "0_0".
struct Item {
    QString name;
    QString parentID = QStringLiteral("0_0");
    QString password{};  // empty: none
    QString login{};
    std::optional<QString> note{};
};

// A folder as plain data, with its id as the map key and the root as its default parent.
struct Place {
    QString name;
    QString parentID = QStringLiteral("0_0");
    bool isSharedVault = false;
};

// One way of looking at the credential list, held through every fold.
struct View {
    // Printed when a comparison fails, to tell which view went wrong.
    const char* label;
    CredentialFilterChange filter;
    const char* search;
};

// The position of a view here is also the position of its follower: the fixture creates followers
// in this order, and expectAsFresh pairs kViews[v] with followers[v].
const View kViews[] = {
    {"whole tree", {}, ""},
    {"search", {}, "mail"},
    {"path search", {}, "perso/"},
    {"weak passwords", {.showWeakPasswords = true}, ""},
    {"very weak passwords, searched", {.showVeryWeakPasswords = true}, "ba"},
    {"shared items", {.showSharedItems = true}, ""},
    {"logins and notes", {.searchInLogins = true, .searchInNotes = true}, "me@"},
    {"codes, no root elements", {.hideRootElements = true, .showSecureCodes = true}, ""},
};

// The tree's rows in full: for folders what their row shows, for credentials the very element.
QStringList rowsDump(const FolderRows& rows) {
    QStringList lines;
    for (const auto& row : rows) {
        QString line = QString::number(row.depth) + u' ' + row.element->id + u' ' + row.element->name;
        if (row.isFolded) line += u'+';
        if (row.isForcedUnfolded) line += u'!';
        if (const auto* folder = dynamic_cast<const FolderForDisplay*>(row.element.get())) {
            QStringList below;
            for (const QString& id : folder->childrenFolderIds) below.append(id);
            // Written as elements, list items and folder ids below. At the start Perso holds
            // Forum, Partner and the folder Bank with Bank site in it, which gives [3/4 2].
            line +=
                QStringLiteral(" [%1/%2 %3]").arg(folder->elementCount).arg(folder->listItemCount).arg(below.join(','));
        } else {
            // The address tells apart two states with equal fields, so a tree that still holds a
            // credential from an earlier publication fails here even though its name is right.
            line += QStringLiteral(" @%1").arg(quintptr(row.element.get()), 0, 16);
        }
        lines.append(line);
    }
    return lines;
}

// The vault is kept as maps that a test edits freely; publish turns them into states and hands
// them to the lists, which the followers watch. The followers live through the whole test, so
// whatever they carry from one publication to the next is put to use, and expectAsFresh compares
// them with newly made ones.
struct FoldFixture : ListFixture {
    std::map<QString, Place> places{
        {"1", {"Perso"}},           {"2", {"Bank", "1"}}, {"3", {"Work"}}, {"s1/r", {"Team", "0_0", true}},
        {"s1/a", {"Docs", "s1/r"}},
    };
    std::map<QString, Item> accounts{
        {"10", {"Mail", "0_0", "longpassword", "me@mail"}},
        {"11", {"Bank site", "2", "abc"}},
        {"12", {"Forum", "1", "medium1"}},
        {"13", {"NoPass", "3"}},
        {"14", {"Shop", "3", "pw1", "shopper", QStringLiteral("order mail")}},
        {"s1/15", {"Wiki", "s1/a", "longpassword"}},
    };
    std::map<QString, Item> codes{{"20", {"Door", "3"}}, {"s1/21", {"Safe", "s1/r"}}};
    std::map<QString, Item> connectors{{"30", {"Partner", "1"}}};
    // The states of the last publication, taken over by the next one when their fields did
    // not change (as the lists keep their copies), or all made anew (as a fold makes them).
    std::map<QString, std::pair<Item, std::shared_ptr<const CredentialElementState>>> made;
    // Holds for one publication: publish clears it after the states are made.
    bool remakeAll = false;

    // One credential list per view, each following every fold from the start.
    std::vector<std::unique_ptr<FolderTreeStates>> followers;
    // Text work waits here until runTextJobs is called, so rows can be compared both before and
    // after its results arrive.
    std::vector<std::function<void()>> textJobs;

    FoldFixture() {
        for (const View& view : kViews) {
            auto states = std::make_unique<FolderTreeStates>(roots, *lists, reporter.reporter);
            // The launcher captures the fixture's address, so the fixture must stay where it is
            // for as long as its followers live.
            states->setTextLauncher([this](auto work, auto done) {
                textJobs.push_back([work = std::move(work), done = std::move(done)] {
                    // The two run back to back on the test's own thread, work first, since done
                    // takes over what work prepared.
                    work();
                    done();
                });
            });
            states->setFilter(view.filter);
            states->setSearch(QString::fromUtf8(view.search));
            // "ba" matches the folder Bank, and still matches it after a later step renames it to
            // Ballots.
            states->setFolderSearch(QStringLiteral("ba"));
            followers.push_back(std::move(states));
        }
    }

    // Returns the state held for this id if the item has the fields it was made from, and
    // otherwise makes a new one and remembers both. The ids must differ between accounts, codes
    // and connectors, because the three share the map.
    template <class State, class Make>
    std::shared_ptr<const State> state(const QString& id, const Item& item, const Make& make) {
        auto& [before, held] = made[id];
        // Compares every field of Item. A field added there must be added here too, or a change to
        // it would go on publishing the old state.
        const bool same = before.name == item.name && before.parentID == item.parentID &&
                          before.password == item.password && before.login == item.login && before.note == item.note;
        // An id seen for the first time has a default Item and a null state in the map; testing
        // for null makes its state even if the item equals that default.
        if (!held || !same || remakeAll) {
            held = make();
            before = item;
        }
        // The cast is not checked. It holds because an id is requested with the same State type
        // each time.
        return std::static_pointer_cast<const State>(held);
    }

    // Publishes the maps as the new contents of vault 1. Credentials go through state and may be
    // the same objects as before, while folders are made anew each time. An id erased from its map
    // keeps its entry in made but is not published, since the loops follow the maps.
    void publish() {
        PersoVaultStateUnlocked::Contents c;
        for (const auto& [id, p] : places) c.folders.push_back(folder(id, p.name, p.parentID, p.isSharedVault));
        for (const auto& [id, a] : accounts)
            c.internetAccounts.push_back(state<InternetAccountState>(id, a, [&id = id, &a = a] {
                return InternetAccountState::make({.id = id,
                                                   .name = a.name,
                                                   .parentID = a.parentID,
                                                   .login = a.login,
                                                   .password = a.password,
                                                   .note = a.note});
            }));
        for (const auto& [id, s] : codes)
            c.secureCodes.push_back(state<SecureCodeState>(id, s, [&id = id, &s = s] {
                // The code's value is the same for all, so it needs no field in Item and no
                // comparison in state.
                return SecureCodeState::make({.id = id, .name = s.name, .parentID = s.parentID, .code = "1234"});
            }));
        for (const auto& [id, s] : connectors)
            c.connectorAccounts.push_back(
                state<ConnectorAccountState>(id, s, [&id = id, &s = s] { return connector(id, s.name, s.parentID); }));
        remakeAll = false;
        publishPerso(1, std::move(c));
    }

    void runTextJobs() {
        // The queue is emptied before anything runs, so a job that launches another one adds to a
        // new queue instead of growing the vector being looped over. Such a job waits for the next
        // call.
        auto jobs = std::move(textJobs);
        textJobs.clear();
        for (auto& job : jobs) job();
    }

    // Every view's rows against those of trees built from nothing over the same lists.
    void expectAsFresh(const char* step) {
        for (std::size_t v = 0; v < followers.size(); ++v) {
            const View& view = kViews[v];
            const FolderTreeStates& followed = *followers[v];
            // Created after the publication, so it has no earlier tree or text to start from.
            FolderTreeStates fresh(roots, *lists, reporter.reporter);
            // Both callbacks are dropped, so the fresh states never receive the result of a text
            // job.
            fresh.setTextLauncher([](auto, auto) {});
            fresh.setFilter(view.filter);
            fresh.setSearch(QString::fromUtf8(view.search));
            fresh.setFolderSearch(QStringLiteral("ba"));
            const QString search = QString::fromUtf8(view.search);
            // Work is folded in each comparison. This hides its content in the views without a
            // search text; with one, folding is ignored.
            const QStringList folded{"3"};
            EXPECT_EQ(rowsDump(credentialListRows(*followed.filteredCredentials.value(), search, folded)),
                      rowsDump(credentialListRows(*fresh.filteredCredentials.value(), search, folded)))
                << step << " / " << view.label;
            // The unfiltered tree is compared open and without a search, for each view, since a
            // filter must not reach it.
            EXPECT_EQ(rowsDump(credentialListRows(*followed.rootFolderTreeState.value(), "", {})),
                      rowsDump(credentialListRows(*fresh.rootFolderTreeState.value(), "", {})))
                << step << " / " << view.label;
            // The picker's rows are compared too, first complete and then narrowed by the folder
            // search.
            EXPECT_EQ(rowsDump(followed.flatFolderListState.value()), rowsDump(fresh.flatFolderListState.value()))
                << step << " / " << view.label;
            EXPECT_EQ(rowsDump(followed.flatFilteredFolderListState.value()),
                      rowsDump(fresh.flatFilteredFolderListState.value()))
                << step << " / " << view.label;
        }
    }
};

TEST(FolderTreeStatesFold, EveryFoldShowsWhatATreeBuiltFromNothingShows) {
    FoldFixture f;
    f.publish();
    f.roots.setCurrentVault(1, false);
    // The steps build on each other and their order matters. Account 14, for instance, is moved
    // into folder 4 by an early step, and deleting that folder in the last one leaves the account
    // with a parent that no longer exists.
    const struct {
        const char* step;
        std::function<void(FoldFixture&)> change;
    } steps[] = {
        {"nothing changed", [](FoldFixture&) {}},
        {"every state made anew, the same fields", [](FoldFixture& f) { f.remakeAll = true; }},
        {"an account renamed past its neighbours", [](FoldFixture& f) { f.accounts["10"].name = "Zmail"; }},
        {"an account moved", [](FoldFixture& f) { f.accounts["12"].parentID = "3"; }},
        {"a new folder, an account moved into it",
         [](FoldFixture& f) {
             // The folder and the account's move arrive in the same publication, so the account's
             // new parent is unknown to the trees held until then.
             f.places["4"] = {"Archive", "3"};
             f.accounts["14"].parentID = "4";
         }},
        {"a weak password made strong", [](FoldFixture& f) { f.accounts["11"].password = "longpassword2"; }},
        {"a strong password made weak", [](FoldFixture& f) { f.accounts["s1/15"].password = "ab"; }},
        {"a note changed", [](FoldFixture& f) { f.accounts["14"].note = QStringLiteral("me@home"); }},
        {"a login changed", [](FoldFixture& f) { f.accounts["10"].login = "other"; }},
        {"two accounts of a folder renamed, each past the other",
         [](FoldFixture& f) {
             // Both are in Work by now, Forum having been moved there. Forum and NoPass become
             // Zebra and Alpha, so their order is reversed in one publication.
             f.accounts["12"].name = "Zebra";
             f.accounts["13"].name = "Alpha";
         }},
        {"an account created, another deleted",
         [](FoldFixture& f) {
             // Within one publication Bank gains an account and Work loses one, so the counts of
             // both change.
             f.accounts["16"] = {"Mailbox", "2", "medium2", "me@box"};
             f.accounts.erase("13");
         }},
        {"an account renamed as the code beside it", [](FoldFixture& f) { f.accounts["12"].name = "Door"; }},
        {"the code renamed, two accounts now of one name",
         [](FoldFixture& f) {
             // The code "door" now differs from account 12, "Door", by letter case alone, and
             // account 16 takes the very name of account 11 in the same folder. Such ties must
             // come out in the same order in a followed tree as in a fresh one.
             f.codes["20"].name = "door";
             f.accounts["16"].name = "Bank site";
         }},
        {"a folder renamed", [](FoldFixture& f) { f.places["2"].name = "Ballots"; }},
        {"a folder moved", [](FoldFixture& f) { f.places["3"].parentID = "1"; }},
        {"a code renamed and a connector moved",
         [](FoldFixture& f) {
             f.codes["20"].name = "Back door";
             f.connectors["30"].parentID = "0_0";
         }},
        {"a folder deleted, its elements shown at the root", [](FoldFixture& f) { f.places.erase("4"); }},
    };
    // Texts and strengths are brought up to date first, so the steps start from followers that
    // have something to carry over.
    f.runTextJobs();
    f.weighStrengths();
    f.expectAsFresh("opened");
    for (const auto& s : steps) {
        std::vector<std::shared_ptr<const FolderTree>> shown;
        // Holding the pointers keeps the old trees alive, so no new tree can get the address of an
        // old one and pass for it in the comparison below.
        for (const auto& follower : f.followers) shown.push_back(follower->filteredCredentials.value());
        s.change(f);
        f.publish();
        // string_view compares the characters; comparing the two pointers would depend on how the
        // compiler stores equal literals.
        if (std::string_view(s.step) == "nothing changed") {
            // Nothing to build, and the screens see no change.
            for (std::size_t v = 0; v < shown.size(); ++v)
                EXPECT_EQ(f.followers[v]->filteredCredentials.value(), shown[v]) << kViews[v].label;
        }
        f.expectAsFresh(s.step);  // strengths still on their way for changed passwords
        f.runTextJobs();
        f.weighStrengths();
        // Compared again because the texts and strengths that arrived late have to land in the
        // tree of the present publication.
        f.expectAsFresh(s.step);
    }
    f.lock(1);
    f.expectAsFresh("locked");
    // The maps are unchanged since the last step, so the vault opens with the same credential
    // objects it had before the lock. Text jobs are not run again before the last comparison.
    f.publish();
    f.weighStrengths();
    f.expectAsFresh("opened again");
}

}  // namespace
}  // namespace kelvaro::testing
