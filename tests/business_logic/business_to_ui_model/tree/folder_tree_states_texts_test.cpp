// The search texts prepared on a worker while the list shows without a search: whenever they
// arrive (before a keystroke, after it, after the vault changed or locked), a search must show
// what the vault holds now.

#include "../lists/list_fixture.h"
#include "tree_text.h"

#include <gtest/gtest.h>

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
    f.publish();
    f.roots.setCurrentVault(1, false);
    ASSERT_EQ(f.jobs.size(), 1u);
    // The vault changes while the worker prepares the texts of the former state.
    f.sites["10"] = {"Post", "https://post.example"};
    f.sites.erase("13");
    f.sites["14"] = {"Mailroom", "https://room.example"};
    f.publish();
    f.prepareTexts();
    f.prepareTexts();  // whatever the arrival sent again
    EXPECT_EQ(f.search("mail"), "Mailbox, Mailroom");
    EXPECT_EQ(f.search("post"), "Post");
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
