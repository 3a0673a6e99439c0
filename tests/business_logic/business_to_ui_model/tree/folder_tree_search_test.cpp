/*
 * Checks which folders and credentials remain after a search text is applied to a folder tree.
 * Each case builds a tree, narrows it with formatAndApplySearch and compares its text with the
 * expected one. The cases cover plain texts, paths with slashes, the filter switches that choose
 * the searched fields, and names in several scripts. A last test searches a tree that a filter has
 * already reduced.
 */
#include "sample_vault.h"
#include "tree_text.h"

#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// In this notation a folder's content stands in parentheses, credentials before subfolders, and an
// empty folder shows as "Empty()".
const char* const kWhole =
    "Mail, Orphan, Empty(), Perso(Forum, Partner, Bank(Bank site, Loan)), Team(Docs(Wiki)), "
    "Work(Door code, NoPass, Nested share(Intranet))";

struct SearchCase {
    const char* search;
    // Laid over CredentialFilter::none(), so {} searches with the default fields and a case names
    // just the switches it alters.
    CredentialFilterChange filter;
    const char* expected;
};

TEST(FolderTreeSearch, NarrowsTheTree) {
    const SearchCase cases[] = {
        {"", {}, kWhole},
        {" !? ", {}, kWhole},  // normalises to nothing
        {"/", {}, kWhole},
        // A folder whose name matches keeps everything in it.
        {"bank", {}, "Perso(Bank(Bank site, Loan))"},
        {"BANK site", {}, "Perso(Bank(Bank site))"},
        {"wiki", {}, "Team(Docs(Wiki))"},
        {"Wïki", {}, "Team(Docs(Wiki))"},
        // "a/b": b directly inside any folder named like a, at any depth.
        {"perso/bank", {}, "Perso(Bank(Bank site, Loan))"},
        {"work/door", {}, "Work(Door code)"},
        {"work/intranet", {}, ""},  // not directly in Work
        {"docs/wiki", {}, "Team(Docs(Wiki))"},
        // "/a": only the root's own credentials and top-level folders, whole.
        {"/work", {}, "Work(Door code, NoPass, Nested share(Intranet))"},
        {"/bank", {}, ""},
        {"/mail", {}, "Mail"},
        {"/work/nested", {}, "Work(Nested share(Intranet))"},
        {"/work/", {}, "Work(Door code, NoPass, Nested share(Intranet))"},
        // "a/": the whole content of folders named like a.
        {"perso/", {}, "Perso(Forum, Partner, Bank(Bank site, Loan))"},
        {"a//wiki", {}, "Team(Docs(Wiki))"},
        // Internet accounts match on the origin of their urls only; connector accounts on the whole url.
        {"mail.example.com", {}, "Mail"},
        {"inbox", {}, ""},
        {"app", {}, "Perso(Partner)"},
        {"app", {.searchInUrlOrigins = false}, ""},
        {"me@mail", {}, ""},
        {"me@mail", {.searchInLogins = true}, "Mail"},
        {"resume", {}, ""},
        {"resume", {.searchInNotes = true}, "Perso(Forum)"},
        // Folder names are always searched.
        {"wiki", {.searchInCredentialNames = false}, ""},
        {"docs", {.searchInFolderNames = false, .searchInCredentialNames = false}, "Team(Docs(Wiki))"},
    };
    const SampleVault vault;
    for (const auto& c : cases) {
        // The same filter goes to the build and to the search, since it decides both which
        // elements are in the tree and which of their fields are searched.
        const CredentialFilter filter = applyFilterChange(CredentialFilter::none(), c.filter);
        // formatAndApplySearch narrows the tree in place, so each case needs a new one; otherwise
        // it would search what the previous case had left.
        auto tree = vault.build(filter);
        tree->formatAndApplySearch(QString::fromUtf8(c.search), filter, std::make_shared<RecordingErrorReporter>());
        EXPECT_EQ(treeText(*tree), QString::fromUtf8(c.expected)) << "search: " << c.search;
    }
}

TEST(FolderTreeSearch, FindsNamesInEveryScript) {
    const std::vector<std::shared_ptr<const FolderState>> folders{
        FolderState::make("1", QString::fromUtf8("Банк"), "0_0"),
        FolderState::make("2", QString::fromUtf8("銀行"), "0_0"), FolderState::make("3", "Bank", "0_0")};
    const InternetAccountList accounts{
        weighedAccount("10", QString::fromUtf8("Пароль почты"), "1", AggStrength::green),
        weighedAccount("11", QString::fromUtf8("三菱UFJ銀行"), "2", AggStrength::green),
        weighedAccount("12", "Mail", "3", AggStrength::green),
        weighedAccount("13", QString::fromUtf8("Ελληνική Τράπεζα"), "0_0", AggStrength::green)};
    // Case and accents are folded beyond Latin too: "ПАРОЛЬ" finds "Пароль почты" and "τραπεζα"
    // finds "Τράπεζα". "ufj" is found in the middle of a name without spaces. "почта" finds
    // nothing, because the account's name has "почты" and word forms are not matched.
    const struct {
        const char* search;
        const char* expected;
    } cases[] = {
        {"пароль", "Банк(Пароль почты)"},      {"ПАРОЛЬ", "Банк(Пароль почты)"}, {"банк", "Банк(Пароль почты)"},
        {"банк/пароль", "Банк(Пароль почты)"}, {"銀行", "銀行(三菱UFJ銀行)"},    {"ufj", "銀行(三菱UFJ銀行)"},
        {"τραπεζα", "Ελληνική Τράπεζα"},       {"bank", "Bank(Mail)"},           {"почта", ""},
    };
    for (const auto& c : cases) {
        auto tree = buildFilteredFolderTree({}, CredentialFilter::none(), folders, accounts, {});
        tree->formatAndApplySearch(QString::fromUtf8(c.search), CredentialFilter::none(),
                                   std::make_shared<RecordingErrorReporter>());
        EXPECT_EQ(treeText(*tree), QString::fromUtf8(c.expected)) << "search: " << c.search;
    }
}

TEST(FolderTreeSearch, SearchesTheFilteredTree) {
    const SampleVault vault;
    // The fields are set directly, without applyFilterChange, so nothing switches accounts on for
    // the strength filter and both have to be set here.
    CredentialFilter filter;
    filter.showVeryWeakPasswords = true;
    filter.showInternetAccounts = true;
    auto tree = vault.build(filter);
    tree->formatAndApplySearch(QStringLiteral("perso"), filter, std::make_shared<RecordingErrorReporter>());
    // Perso matches by name and keeps everything in it, but that means what the filter left: Forum
    // and Loan were gone before the search and do not come back.
    EXPECT_EQ(treeText(*tree), "Perso(Partner, Bank(Bank site))");
}

}  // namespace
}  // namespace kelvaro::testing
