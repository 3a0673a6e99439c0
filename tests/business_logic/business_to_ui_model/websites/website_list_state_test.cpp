/*
 * Checks the websites suggested for a new entry: the built-in list, the filter on a typed title,
 * and the state that holds the list for the current vault. That state is driven by changing the
 * current vault in the fixture's roots and then running initWWebsiteList(), which takes either the
 * built-in list or the answer of getUrlList. The tests replace getUrlList with answers that
 * succeed, fail or wait, and look at the list kept, the errors reported and the notifications
 * sent.
 */
#include "business_logic/business_to_ui_model/websites/website_list_state.h"

#include "../fakes/pending_answer.h"
#include "../fakes/vault_fixture.h"
#include "foundation/exceptions/exceptions.h"
#include "support/run_task.h"

#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

std::vector<QString> namesOf(const std::vector<WebsiteConfig>& websites) {
    std::vector<QString> names;
    for (const auto& w : websites) names.push_back(w.name);
    return names;
}

// A list of one site, told apart by its name alone since the address is the same for all.
std::vector<WebsiteConfig> companySites(const char* name) {
    return {WebsiteConfig{QString::fromLatin1(name), QStringLiteral("https://intranet.corp.example/login")}};
}

}  // namespace

TEST(PersoWebsites, TheBuiltInListWithALoginPageForEachSite) {
    const auto& sites = *persoWebsites();
    // Stops the test on another size, because the checks below index the list up to its last
    // entry.
    ASSERT_EQ(sites.size(), 185u);
    // Compares the pointers and not the lists, so an equal copy would not pass.
    EXPECT_EQ(persoWebsites(), persoWebsites());  // built once

    QSet<QString> names;
    for (const auto& site : sites) {
        names.insert(site.name);
        const QUrl url(site.url, QUrl::StrictMode);
        EXPECT_TRUE(url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty())
            << site.name.toStdString() << " " << site.url.toStdString();
    }
    EXPECT_EQ(names.size(), 185);  // "PayPal" and "Paypal" are two entries

    // Names are kept exactly, typographic characters and typos included.
    const struct {
        std::size_t position;  // counting from 1
        const char16_t* name;
    } spots[] = {
        {1, u"Fnac"},
        {19, u"Google (Youtube, Gmail, \u2026)"},
        {44, u"msn"},
        {46, u"Comment\u00c7aMarche"},
        {50, u"L\u2019\u00c9quipe"},
        {58, u"Twitch TV"},
        {60, u"iCloud"},
        {72, u"Caissse d\u2019\u00c9pargne"},
        {102, u"Doodle"},
        {104, u"airbnb"},
        {112, u"n\u2019py (nouvelles pyr\u00e9n\u00e9es)"},
        {149, u"MAC Comestics"},
        {185, u"Cr\u00e9dit du Nord"},
    };
    // The positions count from 1 and the vector from 0, so 185 reads sites[184], the last one.
    for (const auto& spot : spots)
        EXPECT_EQ(sites[spot.position - 1].name, QString::fromUtf16(spot.name)) << spot.position;

    // The three sites named by the implementer: two web domains and a name with an at sign.
    EXPECT_TRUE(sites[44].name.contains(QLatin1Char('.')));
    // These are indexes and not positions: sites[58] is the 59th site, the one after "Twitch TV",
    // and sites[102] the one after "Doodle".
    EXPECT_TRUE(sites[58].name.contains(QLatin1Char('.')));
    EXPECT_TRUE(sites[102].name.contains(QLatin1Char('@')));
}

TEST(PersoWebsites, SuggestionsMatchTheTypedTitleIgnoringCaseInListOrder) {
    const auto& sites = *persoWebsites();
    EXPECT_EQ(matchingWebsites(sites, QString()).size(), 185u);
    // The text may stand anywhere in the name and in either case. "Kiss Kiss Bank Bank" holds it
    // twice and is still listed once.
    EXPECT_EQ(namesOf(matchingWebsites(sites, QStringLiteral("bank"))),
              (std::vector<QString>{"Kiss Kiss Bank Bank", "B For Bank", "Hello bank!", "Orange bank"}));
    EXPECT_TRUE(matchingWebsites({}, QStringLiteral("a")).empty());
}

TEST(WebsiteListState, FollowsTheVaultOpenedLastAndAFailingProListKeepsThePreviousOne) {
    VaultFixture f;
    bool failing = false;
    // The lambda reads failing by reference, so setting the flag later changes the answers of a
    // state that is already built.
    f.services->getUrlList = [&](std::int64_t vaultIndex) {
        return failing ? failingAnswer<std::vector<WebsiteConfig>>(std::make_exception_ptr(TimeOutAPIException()))
                       : readyAnswer(companySites(vaultIndex == 4 ? "Corp Four" : "Corp Five"));
    };
    WebsiteListState state(f.roots, f.services, f.reporter.reporter);
    int notified = 0;
    auto subscription = state.websiteListState.subscribe([&] { ++notified; });

    // Without a vault the list is empty but not null, so it can be read before a vault is opened.
    runTask(state.initWWebsiteList());  // no vault opened yet
    EXPECT_TRUE(state.websiteListState.value()->empty());

    f.roots.setCurrentVault(1, false);
    runTask(state.initWWebsiteList());
    EXPECT_EQ(state.websiteListState.value(), persoWebsites());

    f.roots.setCurrentVault(4, true);
    runTask(state.initWWebsiteList());
    EXPECT_EQ(namesOf(*state.websiteListState.value()), std::vector<QString>{"Corp Four"});

    failing = true;
    f.roots.setCurrentVault(5, true);
    runTask(state.initWWebsiteList());
    EXPECT_EQ(namesOf(*state.websiteListState.value()), std::vector<QString>{"Corp Four"});
    // Exactly one report: the failed request is told once, and the earlier runs, the one without a
    // vault included, told nothing.
    ASSERT_EQ(f.reporter->reports.size(), 1u);
    EXPECT_EQ(f.reporter->reports[0].storyName, QStringLiteral("initWebsiteList"));

    f.roots.currentVault.setValue(std::nullopt);  // locked: the list stays
    runTask(state.initWWebsiteList());
    EXPECT_EQ(namesOf(*state.websiteListState.value()), std::vector<QString>{"Corp Four"});
    // One notification for the built-in list and one for "Corp Four". The runs that left the list
    // as it was, by failure, lock or lack of a vault, sent none.
    EXPECT_EQ(notified, 2);
}

TEST(WebsiteListState, ASlowCompanyListDoesNotReplaceTheListOfAVaultOpenedAfterIt) {
    VaultFixture f;
    PendingAnswer<std::vector<WebsiteConfig>> slow;
    f.services->getUrlList = [&](std::int64_t) { return slow.wait(); };
    WebsiteListState state(f.roots, f.services, f.reporter.reporter);

    // The order is the point: vault 4 is asked first, vault 1 is opened and finished meanwhile,
    // and the answer for vault 4 comes last. A state that stored whatever arrives would end with
    // "Corp Four".
    f.roots.setCurrentVault(4, true);
    auto proInit = state.initWWebsiteList();
    f.roots.setCurrentVault(1, false);
    runTask(state.initWWebsiteList());
    slow.resolve(companySites("Corp Four"));
    EXPECT_EQ(state.websiteListState.value(), persoWebsites());
}
