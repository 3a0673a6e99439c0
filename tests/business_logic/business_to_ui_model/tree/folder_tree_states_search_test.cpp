// The credential list's search as a user types while the vault changes: what one keystroke
// keeps for the next (texts of unchanged elements, the previous matches of a narrowing text)
// must never outlive a fold that changed them.

#include "../lists/list_fixture.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace kelvaro::testing {
namespace {

// An account as plain data, keyed by its id. An empty url becomes an empty url list when
// published, not a list with one empty entry.
struct Site {
    QString name;
    QString parentID = QStringLiteral("0_0");
    QString url{};
    QString login{};
    std::optional<QString> note{};
};

// The vault as plain data; every publication makes all its states anew, as a fold does.
struct TypingFixture : ListFixture {
    std::vector<std::shared_ptr<const FolderState>> folders{folder("1", "Bank"), folder("2", "Work"),
                                                            folder("3", "Mail archive")};
    // The accounts differ in what a search can find them by: Mail by name and url, Mailbox also by
    // login, Notes by its note, and Old just through the name of its folder.
    std::map<QString, Site> sites{
        {"10", {"Mail", "0_0", "https://mail.example.com"}},
        {"11", {"Bank site", "1", "https://bank.example"}},
        {"12", {"Mailbox", "2", {}, "me@work"}},
        {"13", {"Maildrop", "2"}},
        {"15", {"Old", "3"}},
        {"16", {"Notes", "2", {}, {}, QStringLiteral("resume")}},
    };

    // No state object is used twice, so an unchanged account cannot be recognised by its address,
    // only by its fields.
    void publish() {
        PersoVaultStateUnlocked::Contents c;
        for (const auto& f : folders) c.folders.push_back(folder(f->id, f->name, f->parentID));
        for (const auto& [id, site] : sites)
            c.internetAccounts.push_back(InternetAccountState::make(
                {.id = id,
                 .name = site.name,
                 .parentID = site.parentID,
                 .urls = site.url.isEmpty() ? QStringList{} : QStringList{site.url},
                 .login = site.login,
                 .password = QStringLiteral("pw"),
                 .note = site.note}));
        publishPerso(1, std::move(c));
    }
    QString shown() const { return treeText(*trees->filteredCredentials.value()); }
};

TEST(FolderTreeStatesSearch, KeystrokesAndFoldsShowWhatTheVaultHoldsNow) {
    TypingFixture f;
    f.publish();
    f.roots.setCurrentVault(1, false);
    // The returned function keeps the pointer and not a copy of the text, which is fine for the
    // string literals passed here because they last as long as the program.
    auto type = [](const char* text) {
        return [text](TypingFixture& f) { f.trees->setSearch(QString::fromUtf8(text)); };
    };
    // Publishes after the change and leaves the typed text alone, so the shown tree has to follow
    // from the publication by itself.
    auto fold = [](std::function<void(TypingFixture&)> change) {
        return [change](TypingFixture& f) {
            change(f);
            f.publish();
        };
    };
    // Each step starts from the text, filter and vault the previous one left. The order matters: a
    // narrowing step such as "mail" after "mai" tests the kept matches only because the shorter
    // text came just before.
    const struct {
        const char* step;
        std::function<void(TypingFixture&)> act;
        const char* shown;
    } steps[] = {
        {"mai", type("mai"), "Mail, Mail archive(Old), Work(Mailbox, Maildrop)"},
        {"fold: Maildrop deleted, Mail renamed and moved to another site",
         fold([](TypingFixture& f) {
             // Account 10 loses "mai" from its name and its url at once; with either left it would
             // still match.
             f.sites.erase("13");
             f.sites["10"].name = "Post";
             f.sites["10"].url = "https://post.example";
         }),
         "Mail archive(Old), Work(Mailbox)"},
        {"narrowing to mail after that fold", type("mail"), "Mail archive(Old), Work(Mailbox)"},
        // The folder matched "mail" and was kept whole; it does not match "mailb".
        {"narrowing to mailb", type("mailb"), "Work(Mailbox)"},
        {"fold: Mailbag created, Mailbox moved", fold([](TypingFixture& f) {
             // Mailbag did not exist when "mailb" was typed, so it cannot be among the matches
             // kept from that keystroke and must be found by the fold.
             f.sites["14"] = {"Mailbag", "1"};
             f.sites["12"].parentID = "1";
         }),
         "Bank(Mailbag, Mailbox)"},
        {"back to mail", type("mail"), "Bank(Mailbag, Mailbox), Mail archive(Old)"},
        {"a login, logins not searched", type("me@"), ""},
        {"logins searched", [](TypingFixture& f) { f.trees->setFilter({.searchInLogins = true}); }, "Bank(Mailbox)"},
        {"narrowing to me@w", type("me@w"), "Bank(Mailbox)"},
        {"fold: the login changed", fold([](TypingFixture& f) { f.sites["12"].login = "me@home"; }), ""},
        {"back to me@", type("me@"), "Bank(Mailbox)"},
        {"notes searched",
         [](TypingFixture& f) {
             // Logins go off and notes come on together, so the text "resu" can match the note
             // "resume" alone; no name or url contains it.
             f.trees->setFilter({.searchInLogins = false, .searchInNotes = true});
             f.trees->setSearch("resu");
         },
         "Work(Notes)"},
        {"fold: the note changed", fold([](TypingFixture& f) { f.sites["16"].note = "other"; }), ""},
        {"narrowing to resum", type("resum"), ""},
        {"fold: a site's address changed", fold([](TypingFixture& f) { f.sites["11"].url = "https://newbank.example"; }),
         ""},
        {"the new address", type("newbank"), "Bank(Bank site)"},
    };
    // The tree is read after each step, so a stale match shows at the step that left it. At the
    // end, the url changes while "resum" is typed and nothing shows; "newbank" then finds the
    // account by its new url, as its name is still "Bank site".
    for (const auto& s : steps) {
        s.act(f);
        EXPECT_EQ(f.shown(), QString::fromUtf8(s.shown)) << s.step;
    }
}

}  // namespace
}  // namespace kelvaro::testing
