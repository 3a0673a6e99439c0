// The search texts made in pieces, by any number of threads: a search must find exactly what
// the elements' own texts hold, whoever made which piece, and with the fields changed after.

#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/business_state/element_states/folder_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/business_to_ui_model/tree/search_text_cache.h"
#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/services/helpers/search.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace kelvaro {
namespace {

using Fields = SearchTextCache::Fields;

// Every kind, texts beyond ASCII, addresses of the plain form and others (international,
// user info, numeric, without a scheme), several addresses where one is not plain, notes or none.
std::vector<std::shared_ptr<const CredentialElementState>> sampleElements() {
    // The arrays run in step: urls[i] and names[i] make the account i of a round. Entry 5 has no
    // address at all, so that account is left with no origin text to find.
    const QStringList urls[] = {
        {"https://mail.example.com/login"},
        {"https://bücher.example/shop"},
        {"https://site.example:8443/a", "HTTPS://User:pw@Shop.Example.com/x"},
        {"http://127.1/admin", "https://plain.example"},
        {"example.org:8080/x", "https://[2001:db8::1]:443/"},
        {},
        {"ftp://files.example.net", "  https://Spaced.Example.COM/p?q=1  "},
        {"https://exa%41mple.com/"},
    };
    const char* names[] = {"Mail", "Crème Brûlée", "Банк", "銀行 口座", "Shop", "Œuvre", "Files", "Odd"};
    std::vector<std::shared_ptr<const CredentialElementState>> elements;
    for (int round = 0; round < 3; ++round) {
        // One round gives eight accounts, a folder, a secure code and a connector account, so
        // three rounds make 33 elements. The round number goes into the ids and names, which keeps
        // them distinct while the addresses and logins repeat from round to round.
        for (int i = 0; i < 8; ++i) {
            const QString id = QStringLiteral("%1_%2").arg(round).arg(i);
            const QString name = QString::fromUtf8(names[i]) + QString::number(round);
            std::optional<QString> note;
            // The accounts with a note shift from round to round: i = 0, 3 and 6 in round 0, 2 and
            // 5 in round 1, then 1, 4 and 7 in round 2. The same addresses are thus seen both with
            // and without a note.
            if ((i + round) % 3 == 0) note = QString::fromUtf8("Nöte %1 Secret").arg(i);
            elements.push_back(InternetAccountState::make({.id = id,
                                                           .name = name,
                                                           .urls = urls[i],
                                                           .login = QStringLiteral("User%1@Mail.example").arg(i),
                                                           .note = note}));
        }
        elements.push_back(FolderState::make(QStringLiteral("f%1").arg(round),
                                             QString::fromUtf8("Dossier é%1").arg(round), QStringLiteral("0_0")));
        // Of the three codes only the one of round 1 has a note, so this kind too is searched in
        // both forms. Its code "1234" is not among the expected texts.
        elements.push_back(
            SecureCodeState::make({.id = QStringLiteral("s%1").arg(round),
                                   .name = QStringLiteral("Door %1").arg(round),
                                   .code = "1234",
                                   .note = round == 1 ? std::optional<QString>("Porte Bleue") : std::nullopt}));
        elements.push_back(ConnectorAccountState::make({.id = QStringLiteral("c%1").arg(round),
                                                        .name = QStringLiteral("Partner %1").arg(round),
                                                        .url = "https://Partner.example/Path/To",
                                                        .login = "me",
                                                        .note = QStringLiteral("Contrat")}));
    }
    return elements;
}

// What a search over those fields looks at in the element, made from the element alone.
QStringList expectedTexts(const CredentialElementState& element, const Fields& fields) {
    QStringList texts;
    // The name is taken before the cast because all the kinds have one. A folder matches none of
    // the casts below and so is expected to be found by its name alone.
    if (fields.names) texts.append(prepareForSearchMatch(element.name));
    std::optional<QString> note;
    if (const auto* account = dynamic_cast<const InternetAccountState*>(&element)) {
        // An account gives one text per address, reduced to its safe origin, so a path such as
        // "/login" is not expected to match.
        if (fields.origins)
            for (const QString& url : account->urls)
                texts.append(prepareForSearchMatch(getSafeOrigin(parseUnsafeUri(url))));
        if (fields.logins) texts.append(prepareForSearchMatch(account->login));
        note = account->note;
    } else if (const auto* code = dynamic_cast<const SecureCodeState*>(&element)) {
        note = code->note;
    } else if (const auto* connector = dynamic_cast<const ConnectorAccountState*>(&element)) {
        // A connector's address is expected whole, without going through getSafeOrigin(), so its
        // path can be searched too. Its login is left out even when logins are asked for.
        if (fields.origins) texts.append(prepareForSearchMatch(connector->url));
        note = connector->note;
    }
    if (fields.notes && note) texts.append(prepareForSearchMatch(*note));
    return texts;
}

// Searches made of pieces of every expected text, and some that run across two texts.
QStringList queriesFor(const std::vector<QStringList>& texts) {
    // The fixed queries don't depend on the elements, so something is searched even if the texts
    // came out empty.
    QStringList queries{"zzz", "e", "example", "mailexample"};
    for (const QStringList& element : texts) {
        for (const QString& text : element) {
            queries.append(text);
            // Three characters from the third on make a match that begins inside the text:
            // "abcdef" gives "cde". The size test keeps the piece at its full three characters and
            // shorter than the text.
            if (text.size() > 4) queries.append(text.mid(2, 3));
        }
        // The end of one text joined to the start of the next: "abcd" and "efgh" give "cdef". A
        // cache that let a match run over the border between two texts would find it, while the
        // expected answer comes from the texts taken one by one.
        if (element.size() > 1) queries.append(element[0].right(2) + element[1].left(2));
    }
    // An empty query is held by any text, so it would say nothing about the search. The second
    // call drops the repeats, as the rounds share logins and addresses.
    queries.removeAll(QString());
    queries.removeDuplicates();
    return queries;
}

// Compares both ways of searching with a plain contains() over the expected texts. Position i in
// elements must be position i in the cache, which holds as LaidOut lays the elements out in this
// same order.
void expectFinds(const SearchTextCache& cache,
                 const std::vector<std::shared_ptr<const CredentialElementState>>& elements, const Fields& fields,
                 const char* how) {
    std::vector<QStringList> texts;
    for (const auto& element : elements) texts.push_back(expectedTexts(*element, fields));
    for (const QString& query : queriesFor(texts)) {
        std::vector<std::size_t> expected, found;
        const std::string utf8 = query.toStdString();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const bool holds =
                std::any_of(texts[i].begin(), texts[i].end(), [&](const QString& t) { return t.contains(query); });
            if (holds) expected.push_back(i);
            EXPECT_EQ(cache.matches(i, utf8), holds) << how << " " << query.toStdString() << " at " << i;
        }
        // The positions are compared as a list, so forEachMatch() must give an element once even
        // when several of its texts match, and in rising order.
        cache.forEachMatch(utf8, [&](std::size_t i) { found.push_back(i); });
        EXPECT_EQ(found, expected) << how << " " << query.toStdString();
    }
}

// Elements laid out in a cache whose texts are not made yet. The order of the members matters: the
// cache gets bare pointers, and as the last member it is destroyed before the elements that own
// what they point to.
struct LaidOut {
    std::vector<std::shared_ptr<const CredentialElementState>> elements = sampleElements();
    std::vector<const CredentialElementState*> pointers;
    SearchTextCache cache{std::make_shared<testing::RecordingErrorReporter>()};
    LaidOut() {
        for (const auto& element : elements) pointers.push_back(element.get());
        cache.layOut(pointers, nullptr);  // the elements live as long as the cache
    }
};

TEST(SearchTextCache, TextsMadeInPiecesFindWhatTheElementsHold) {
    // The first set leaves out logins and notes, so the later move to the second one has texts to
    // add.
    const Fields some{.names = true, .origins = true};
    const Fields all{.names = true, .origins = true, .logins = true, .notes = true};
    enum class Others { none, helpFirst, helpOnThreads, makeAllOnThreads };
    const struct {
        const char* how;
        // With 33 elements, pieces of three divide them evenly, while pieces of seven leave a last
        // one of five and pieces of two a last one of a single element.
        std::size_t pieceSize;
        Others others;
        int madeBefore;  // pieces made by others before the one who cannot wait comes
    } cases[] = {
        {"one piece", 1000, Others::none, 0},
        {"pieces of one", 1, Others::none, 0},
        {"pieces of three, two made before", 3, Others::helpFirst, 2},
        {"pieces of seven, all made before", 7, Others::helpFirst, 100},
        {"pieces of two, three threads helping", 2, Others::helpOnThreads, 0},
        // Every piece made by several at once: the first made is kept.
        {"pieces of two, three threads making all", 2, Others::makeAllOnThreads, 0},
    };
    for (const auto& c : cases) {
        LaidOut laid;
        SearchTextPreparation preparation(laid.pointers, some, c.pieceSize);
        // The case with 100 goes far beyond the number of pieces, so helpOnce() is also called
        // when nothing is left to make.
        for (int i = 0; i < c.madeBefore; ++i) preparation.helpOnce();
        std::vector<std::thread> others;
        if (c.others == Others::helpOnThreads || c.others == Others::makeAllOnThreads)
            for (int i = 0; i < 3; ++i)
                others.emplace_back([&preparation, &c] {
                    if (c.others == Others::helpOnThreads)
                        preparation.help();
                    else
                        preparation.makeRest();
                });
        // This thread can't count on the helpers: makeRest() must come back with the whole made,
        // including pieces that another thread had begun.
        preparation.makeRest();
        EXPECT_TRUE(preparation.made()) << c.how;
        ASSERT_TRUE(preparation.layInto(laid.cache)) << c.how;
        // The join comes after layInto(), so the pieces are laid while helpers may still be
        // running. It has to come before the end of the round, since the threads use preparation
        // and c by reference.
        for (std::thread& other : others) other.join();
        ASSERT_TRUE(laid.cache.preparedFor(some)) << c.how;
        EXPECT_FALSE(preparation.layInto(laid.cache)) << c.how;  // once
        expectFinds(laid.cache, laid.elements, some, c.how);
        // Other fields afterwards.
        laid.cache.prepare(all);
        // Expected texts and queries are built anew for the wider fields, so logins and notes are
        // searched here for the first time in this case.
        expectFinds(laid.cache, laid.elements, all, c.how);
    }
    // The same without pieces.
    LaidOut laid;
    // Here prepare() makes all the texts by itself. A failure in this check as well points to the
    // texts or the search and not to the pieces.
    laid.cache.prepare(all);
    expectFinds(laid.cache, laid.elements, all, "whole");
}

// Matches are given as positions, so texts laid into a cache with another order or another number
// of elements would name the wrong ones. The reversed list has the right size and the wrong order;
// the other lacks the first element, which moves the rest by one.
TEST(SearchTextCache, PiecesGoOnlyIntoACacheLaidOutForTheirElements) {
    LaidOut laid;
    const Fields fields{.names = true, .origins = true};
    std::vector<const CredentialElementState*> reversed(laid.pointers.rbegin(), laid.pointers.rend());
    for (auto elements :
         {reversed, std::vector<const CredentialElementState*>(laid.pointers.begin() + 1, laid.pointers.end())}) {
        SearchTextPreparation preparation(elements, fields, 4);
        preparation.makeRest();
        EXPECT_FALSE(preparation.layInto(laid.cache));
        // A refusal must leave the cache as it was, which also lets the second list be tried on
        // the same one.
        EXPECT_FALSE(laid.cache.preparedFor(fields));
    }
}

TEST(SearchTextCache, ACancelledPreparationLeavesTheCacheUnprepared) {
    LaidOut laid;
    const Fields fields{.names = true, .origins = true};
    SearchTextPreparation preparation(laid.pointers, fields, 4);
    // One piece of four elements is made first, so the cancellation meets a preparation that is
    // begun but far from complete.
    ASSERT_TRUE(preparation.helpOnce());
    preparation.cancel();
    EXPECT_FALSE(preparation.helpOnce());
    preparation.makeRest();
    preparation.waitMade();  // returns: nothing more will be made
    EXPECT_FALSE(preparation.made());
    EXPECT_FALSE(preparation.layInto(laid.cache));
    EXPECT_FALSE(laid.cache.preparedFor(fields));
    // The cache isn't tied to the cancelled preparation: it can still make its texts by itself and
    // must then find everything.
    laid.cache.prepare(fields);
    expectFinds(laid.cache, laid.elements, fields, "after a cancellation");
}

}  // namespace
}  // namespace kelvaro
