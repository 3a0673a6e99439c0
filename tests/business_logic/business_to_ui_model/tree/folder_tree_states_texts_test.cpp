// The search texts prepared on a worker while the list shows without a search: whenever they
// arrive (before a keystroke, after it, after the vault changed or locked), a search must show
// what the vault holds now.

#include "../lists/list_fixture.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace kelvaro::testing {
namespace {

struct TextsFixture : ListFixture {
    std::map<QString, std::pair<QString, QString>> sites{
        {"10", {"Mail", "https://mail.example.com"}},
        {"11", {"Bank site", "https://bank.example"}},
        {"12", {"Mailbox", "https://box.example"}},
        {"13", {"Shop", "https://mailorder.example"}},
    };
    // Texts sent to the worker, prepared when a test says so.
    std::vector<std::pair<std::function<void()>, std::function<void()>>> jobs;

    TextsFixture() {
        trees->setTextLauncher([this](auto work, auto done) { jobs.emplace_back(std::move(work), std::move(done)); });
    }
    void publish() {
        PersoVaultStateUnlocked::Contents c;
        for (const auto& [id, site] : sites)
            c.internetAccounts.push_back(InternetAccountState::make(
                {.id = id, .name = site.first, .urls = QStringList{site.second}, .password = QStringLiteral("pw")}));
        publishPerso(1, std::move(c));
    }
    // Prepares the texts on their way, then hands them back.
    void prepareTexts() {
        auto pending = std::move(jobs);
        jobs.clear();
        for (auto& [work, done] : pending) {
            work();
            done();
        }
    }
    // The vault shows, then changes while the job for its first state waits for a worker.
    void changeWhileTheJobWaits() {
        publish();
        roots.setCurrentVault(1, false);
        ASSERT_EQ(jobs.size(), 1u);
        sites["10"] = {"Post", "https://post.example"};
        sites.erase("13");
        sites["14"] = {"Mailroom", "https://room.example"};
        publish();
    }
    QString search(const char* text) {
        trees->setSearch(QString::fromUtf8(text));
        return treeText(*trees->filteredCredentials.value());
    }
};

TEST(FolderTreeStatesTexts, AKeystrokeBeforeOrAfterTheWorkersTextsShowsTheSameRows) {
    for (const bool arrivedFirst : {true, false}) {
        TextsFixture f;
        f.publish();
        f.roots.setCurrentVault(1, false);
        ASSERT_EQ(f.jobs.size(), 1u);
        if (arrivedFirst) {
            f.prepareTexts();
            EXPECT_EQ(f.trees->searchTextCount(), 4u);
        }
        EXPECT_EQ(f.search("mail"), "Mail, Mailbox, Shop") << arrivedFirst;
        f.prepareTexts();  // late: the keystroke's own texts stay
        EXPECT_EQ(f.search("mailb"), "Mailbox") << arrivedFirst;
        EXPECT_EQ(f.search("bank"), "Bank site") << arrivedFirst;
    }
}

TEST(FolderTreeStatesTexts, TextsOfAReplacedStateNeverShowForTheNewOne) {
    TextsFixture f;
    f.changeWhileTheJobWaits();
    f.prepareTexts();
    f.prepareTexts();  // whatever the arrival sent again
    EXPECT_EQ(f.search("mail"), "Mailbox, Mailroom");
    EXPECT_EQ(f.search("post"), "Post");
}

TEST(FolderTreeStatesTexts, AKeystrokeAfterAChangeWhileTheJobWaitsShowsTheNewState) {
    TextsFixture f;
    f.changeWhileTheJobWaits();
    // The keystroke ends the job of the former state itself.
    EXPECT_EQ(f.search("mail"), "Mailbox, Mailroom");
    EXPECT_EQ(f.search("post"), "Post");
    f.prepareTexts();  // the job's own run and arrival, late
    EXPECT_EQ(f.search("mail"), "Mailbox, Mailroom");
    EXPECT_EQ(f.search("room"), "Mailroom");
}

// A vault large enough for the job to be cut in pieces, searched at once: whichever pieces the
// workers made and whichever the keystroke made, the rows are those of a search that made all.
TEST(FolderTreeStatesTexts, WorkersAndTheKeystrokeTogetherShowTheSameRows) {
    auto contents = [] {
        PersoVaultStateUnlocked::Contents c;
        for (int i = 0; i < 5; ++i)
            c.folders.push_back(folder(QStringLiteral("f%1").arg(i), QStringLiteral("Folder %1").arg(i)));
        for (int i = 0; i < 700; ++i)
            c.internetAccounts.push_back(InternetAccountState::make(
                {.id = QStringLiteral("a%1").arg(i),
                 .name = i % 7 == 0 ? QString::fromUtf8("Café %1").arg(i) : QStringLiteral("Site %1").arg(i),
                 .parentID = i % 3 == 0 ? QStringLiteral("0_0") : QStringLiteral("f%1").arg(i % 5),
                 .urls = QStringList{i % 11 == 0 ? QStringLiteral("site%1.example.com:8080").arg(i)
                                                 : QStringLiteral("https://site%1.example.com/login").arg(i)},
                 .password = QStringLiteral("pw")}));
        return c;
    };
    const char* searches[] = {"site12", "cafe", "examplecom8080", "folder 2/site", "site1"};
    TextsFixture all;  // its job never runs: the keystroke makes every piece
    all.publishPerso(1, contents());
    all.roots.setCurrentVault(1, false);
    std::vector<QString> expected;
    for (const char* text : searches) expected.push_back(all.search(text));
    // site12 and site120 to site129, one of them named otherwise.
    EXPECT_EQ(expected[0].count(QStringLiteral("Site")), 10) << expected[0].toStdString();
    EXPECT_TRUE(expected[0].contains(QString::fromUtf8("Café 126"))) << expected[0].toStdString();
    for (int round = 0; round < 5; ++round) {
        ListFixture f;  // the workers of the program
        f.publishPerso(1, contents());
        f.roots.setCurrentVault(1, false);
        for (std::size_t i = 0; i < std::size(searches); ++i) {
            f.trees->setSearch(QString::fromUtf8(searches[i]));
            EXPECT_EQ(treeText(*f.trees->filteredCredentials.value()), expected[i]) << round << " " << searches[i];
        }
    }
}

// The texts were made for the tree shown before the strengths arrived, which leave it as it is
// (and, the second time, before a site was renamed, which makes another tree): they serve the
// tree shown now, and a search finds what it holds.
TEST(FolderTreeStatesTexts, TextsMadeBeforeStrengthsArrivedServeTheTreeShownNow) {
    for (const bool renamed : {false, true}) {
        TextsFixture f;
        f.publish();
        f.roots.setCurrentVault(1, false);
        ASSERT_EQ(f.jobs.size(), 1u);
        const auto shownFirst = f.trees->filteredCredentials.value();
        if (renamed) {
            f.sites["12"] = {"Parcels", "https://box.example"};
            f.publish();
        }
        f.weighStrengths();
        ASSERT_EQ(f.trees->filteredCredentials.value() == shownFirst, !renamed);
        f.prepareTexts();
        f.prepareTexts();  // another round, if the arrival asked for one
        EXPECT_EQ(f.trees->searchTextCount(), 4u) << renamed;
        EXPECT_EQ(f.search("mail"), renamed ? "Mail, Shop" : "Mail, Mailbox, Shop") << renamed;
        EXPECT_EQ(f.search("parcel"), renamed ? "Parcels" : "") << renamed;
        EXPECT_EQ(f.search("bankexample"), "Bank site") << renamed;
    }
}

TEST(FolderTreeStatesTexts, TextsArrivingAfterTheLockAreDropped) {
    TextsFixture f;
    f.publish();
    f.roots.setCurrentVault(1, false);
    ASSERT_EQ(f.jobs.size(), 1u);
    std::weak_ptr<const FolderTree> shown = f.trees->filteredCredentials.value();
    f.lock(1);
    EXPECT_TRUE(shown.expired());  // the job on its way no longer holds the vault's tree
    f.prepareTexts();
    EXPECT_EQ(f.trees->searchTextCount(), 0u);
}

}  // namespace
}  // namespace kelvaro::testing

namespace kelvaro::testing {
namespace {

// Strengths arriving republish the accounts; the tree keeps its order and shows the new
// states, and a change of what it sorts by still moves an account.
TEST(FolderTreeStatesTexts, StrengthArrivalsShowInTheTreeWhichKeepsItsOrder) {
    ListFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.folders = {folder("1", "Bank")};
    c.internetAccounts = {account("10", "Zed", "0_0", "longpassword"), account("11", "Alpha", "1", "ab"),
                          account("12", "Mid", "0_0", "medium1")};
    f.publishPerso(1, c);
    f.roots.setCurrentVault(1, false);
    EXPECT_EQ(treeText(*f.trees->filteredCredentials.value()), "Mid, Zed, Bank(Alpha)");
    f.weighStrengths();
    for (const auto* state : {&f.trees->filteredCredentials, &f.trees->rootFolderTreeState}) {
        const FolderTree& tree = *state->value();
        EXPECT_EQ(treeText(tree), "Mid, Zed, Bank(Alpha)");
        const CredentialList all = tree.allElementsWhere([](const CredentialElementState&) { return true; });
        ASSERT_EQ(all.size(), 3u);
        for (const auto& element : all) {
            const auto* accountState = dynamic_cast<const InternetAccountState*>(element.get());
            ASSERT_NE(accountState, nullptr);
            // The element the list holds now, its strength arrived.
            const auto& current = f.lists->internetAccountListState.value();
            const auto shown = std::find_if(current.begin(), current.end(),
                                            [&](const ShownInternetAccount& a) { return a.account == element; });
            ASSERT_NE(shown, current.end()) << element->name.toStdString();
            EXPECT_TRUE(shown->strength.has_value()) << element->name.toStdString();
        }
    }
    // The weak-password filter reads the strengths that arrived.
    f.trees->setFilter({.showVeryWeakPasswords = true});
    EXPECT_EQ(treeText(*f.trees->filteredCredentials.value()), "Bank(Alpha)");
    f.trees->resetFilter();
    // A rename moves the account.
    c.internetAccounts[0] = account("10", "Aaa", "0_0", "longpassword");
    f.publishPerso(1, c);
    f.weighStrengths();
    EXPECT_EQ(treeText(*f.trees->filteredCredentials.value()), "Aaa, Mid, Bank(Alpha)");
}

}  // namespace
}  // namespace kelvaro::testing
