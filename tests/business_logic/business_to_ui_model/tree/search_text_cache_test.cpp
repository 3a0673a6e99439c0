// The search texts carried from one layout to the next: whatever an element takes over from
// the former layout (by position, by address or by id, edited in place or shifted), a search
// over any fields must find it by what it holds now.

#include "business_logic/business_to_ui_model/tree/search_text_cache.h"
#include "foundation/background_threads.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kelvaro::testing {
namespace {

std::shared_ptr<const InternetAccountState> site(const QString& id, const QString& name, const QString& login) {
    return InternetAccountState::make({.id = id, .name = name, .login = login, .password = QStringLiteral("pw")});
}

// Lays the cache out for the elements, which it alone holds then (as the tree they hang in).
void layOut(SearchTextCache& texts, std::vector<std::shared_ptr<const CredentialElementState>> elements,
            const std::vector<std::size_t>& sameAs = {}) {
    std::vector<const CredentialElementState*> pointers;
    for (const auto& element : elements) pointers.push_back(element.get());
    texts.layOut(std::move(pointers), std::make_shared<const decltype(elements)>(std::move(elements)), sameAs);
}

// The positions whose texts hold the text.
std::vector<std::size_t> found(const SearchTextCache& texts, const char* text) {
    std::vector<std::size_t> positions;
    texts.forEachMatch(text, [&](std::size_t p) { positions.push_back(p); });
    return positions;
}

TEST(SearchTextCache, TextsTakenOverFindWhatEachElementHoldsNow) {
    const auto mail = site("1", "Mail", "me@mail");
    const auto bank = site("2", "Bank", "me@bank");
    const SearchTextCache::Fields namesOnly{.names = true, .origins = false};
    const SearchTextCache::Fields namesAndLogins{.names = true, .origins = false, .logins = true};
    SearchTextCache texts{std::make_shared<RecordingErrorReporter>()};
    layOut(texts, {mail, bank});
    texts.prepare(namesOnly);

    // Bank's login edited in place (a new object at the same place), Mail's very object kept.
    const auto bankEdited = site("2", "Bank", "you@bank");
    layOut(texts, {mail, bankEdited}, {0, SearchTextCache::kNotLaidOut});
    texts.prepare(namesAndLogins);
    EXPECT_EQ(found(texts, "me@"), std::vector<std::size_t>({0}));
    EXPECT_EQ(found(texts, "you@"), std::vector<std::size_t>({1}));

    // A creation shifts the rest, and the same id shows twice (two copies of Mail): both
    // copies keep their texts when the fields searched change again.
    const auto shop = site("0", "Shop", "shopper");
    const auto mailAgain = site("1", "Mail", "me@mail");
    layOut(texts, {shop, mail, mailAgain, bankEdited},
           {SearchTextCache::kNotLaidOut, 0, SearchTextCache::kNotLaidOut, 1});
    EXPECT_EQ(found(texts, "mail"), std::vector<std::size_t>({1, 2}));
    texts.prepare(namesOnly);
    EXPECT_EQ(found(texts, "mail"), std::vector<std::size_t>({1, 2}));
    EXPECT_EQ(found(texts, "shop"), std::vector<std::size_t>({0}));
    texts.prepare(namesAndLogins);
    EXPECT_EQ(found(texts, "me@mail"), std::vector<std::size_t>({1, 2}));
    EXPECT_EQ(found(texts, "bank"), std::vector<std::size_t>({3}));
}

// A layout whose texts follow later finds what one laid at once finds, once read: also when a
// second layout comes before the first is finished, and when the fields searched change meanwhile.
TEST(SearchTextCache, TextsLaidLaterFindWhatTextsLaidAtOnceFind) {
    const SearchTextCache::Fields namesAndLogins{.names = true, .origins = false, .logins = true};
    const auto mail = site("1", "Mail", "me@mail");
    const auto bank = site("2", "Bank", "me@bank");
    const auto shop = site("0", "Shop", "shopper");
    const auto bankRenamed = site("2", "Savings", "me@bank");
    // Most elements stay as they were: a layout of mostly new elements drops its texts instead.
    const auto mostly = [](std::vector<std::shared_ptr<const CredentialElementState>> changed) {
        for (int i = 0; i < 4; ++i)
            changed.push_back(site(QString::number(10 + i), QStringLiteral("Same %1").arg(i), QStringLiteral("x")));
        return changed;
    };
    using Layout = std::vector<std::shared_ptr<const CredentialElementState>>;
    const Layout first = mostly({mail, bank});
    constexpr std::size_t kNone = SearchTextCache::kNotLaidOut;
    const std::vector<std::pair<Layout, std::vector<std::size_t>>> layouts = {
        {first, {}},
        // A creation shifts the rest; an edit gives Bank new texts.
        {{shop, mail, bankRenamed, first[2], first[3], first[4], first[5]}, {kNone, 0, kNone, 2, 3, 4, 5}},
        // Shop deleted, Bank's old name back.
        {{mail, bank, first[2], first[3], first[4], first[5]}, {1, kNone, 3, 4, 5, 6}},
    };
    const char* const queries[] = {"mail", "bank", "savings", "shop", "me@", "shopper", "same"};
    struct Case {
        const char* name;
        bool finishEach;  // read after each layout, or only after the last
    };
    for (const Case& c : {Case{"each layout read", true}, Case{"layouts overtaking each other", false}}) {
        SCOPED_TRACE(c.name);
        const auto reporter = std::make_shared<RecordingErrorReporter>();
        SearchTextCache atOnce(reporter), later(reporter);
        layOut(atOnce, layouts[0].first);
        atOnce.prepare(namesAndLogins);
        layOut(later, layouts[0].first);
        later.prepare(namesAndLogins);
        for (std::size_t step = 1; step < layouts.size(); ++step) {
            layOut(atOnce, layouts[step].first, layouts[step].second);
            std::vector<const CredentialElementState*> pointers;
            for (const auto& element : layouts[step].first) pointers.push_back(element.get());
            later.layOut(std::move(pointers), std::make_shared<const Layout>(layouts[step].first), layouts[step].second,
                         true);
            EXPECT_FALSE(later.layoutFinished());
            if (c.finishEach || step + 1 == layouts.size()) later.prepare(namesAndLogins);
            if (!later.layoutFinished()) continue;
            for (const char* query : queries) EXPECT_EQ(found(later, query), found(atOnce, query)) << query;
        }
    }
}

}  // namespace
}  // namespace kelvaro::testing

namespace kelvaro::testing {
namespace {

// An account holding a text in every field a search may look at.
std::shared_ptr<const InternetAccountState> mailWithEveryText() {
    return InternetAccountState::make({.id = "1",
                                       .name = "Mail",
                                       .urls = {"https://mail.example"},
                                       .login = "me@mail",
                                       .password = "pw",
                                       .note = QString("note")});
}

// A copy that shares every searched text is taken over without a look at a character; one that
// holds a searched text anew, even the same characters, is read again.
TEST(SearchTextCache, OnlyCopiesSharingEverySearchedTextShareTheirTexts) {
    const auto mail = mailWithEveryText();
    const QString fresh = QString::fromUtf8("me@mail");  // the same characters, stored apart
    const struct {
        const char* what;
        std::shared_ptr<const CredentialElementState> copy;
        bool shares;
    } cases[] = {
        {"a copy that changes nothing", mail->copyWith({}), true},
        {"another password", mail->copyWith({.password = QString("other")}), true},
        {"another login", mail->copyWith({.login = QString("you@mail")}), false},
        {"the same login stored apart", mail->copyWith({.login = fresh}), false},
        {"no note", mail->copyWith({.note = std::make_optional(std::optional<QString>())}), false},
        {"another address", mail->copyWith({.urls = QStringList{"https://box.example"}}), false},
        {"a secure code of that id and name", SecureCodeState::make({.id = mail->id, .name = mail->name}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(SearchTextCache::sharesTexts(*mail, *c.copy), c.shares) << c.what;
}

}  // namespace
}  // namespace kelvaro::testing

namespace kelvaro::testing {
namespace {

// Elements made anew by a fold are compared with the former ones character by character: the
// same characters stored apart read the same, any searched text changed does not.
TEST(SearchTextCache, ElementsReadTheSameWhenEverySearchedTextHoldsTheSameCharacters) {
    const auto mail = mailWithEveryText();
    auto apart = [](const char* text) { return QString::fromUtf8(text); };  // not sharing storage
    const auto code = SecureCodeState::make({.id = "2", .name = "Door", .note = QString("1234")});
    const auto connector = ConnectorAccountState::make({.id = "3", .name = "Bank", .url = "https://bank.example"});
    const struct {
        const char* what;
        std::shared_ptr<const CredentialElementState> a, b;
        bool same;
    } cases[] = {
        {"the very same", mail, mail, true},
        {"every text stored apart",
         InternetAccountState::make({.id = apart("1"),
                                     .name = apart("Mail"),
                                     .urls = {apart("https://mail.example")},
                                     .login = apart("me@mail"),
                                     .password = apart("other"),
                                     .note = apart("note")}),
         mail, true},
        {"a copy that changes nothing", mail->copyWith({}), mail, true},
        {"another password", mail->copyWith({.password = QString("other")}), mail, true},
        {"another id", mail->copyWith({.id = QString("9")}), mail, false},
        {"another name", mail->copyWith({.name = QString("Box")}), mail, false},
        {"another login", mail->copyWith({.login = QString("you@mail")}), mail, false},
        {"no note", mail->copyWith({.note = std::make_optional(std::optional<QString>())}), mail, false},
        {"an empty note", mail->copyWith({.note = std::make_optional(std::optional<QString>(QString()))}),
         mail->copyWith({.note = std::make_optional(std::optional<QString>())}), false},
        {"another address", mail->copyWith({.urls = QStringList{"https://box.example"}}), mail, false},
        {"one more address", mail->copyWith({.urls = QStringList{"https://mail.example", "https://box.example"}}), mail,
         false},
        {"a secure code of that id and name", SecureCodeState::make({.id = mail->id, .name = mail->name}), mail, false},
        {"a secure code's note stored apart", SecureCodeState::make({.id = "2", .name = "Door", .note = apart("1234")}),
         code, true},
        {"a secure code's other note", SecureCodeState::make({.id = "2", .name = "Door", .note = QString("4321")}),
         code, false},
        {"a connector account's address stored apart",
         ConnectorAccountState::make({.id = "3", .name = "Bank", .url = apart("https://bank.example")}), connector,
         true},
        {"a connector account's other address",
         ConnectorAccountState::make({.id = "3", .name = "Bank", .url = "https://bank.test"}), connector, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchTextCache::sameTexts(*c.a, *c.b), c.same) << c.what;
        EXPECT_EQ(SearchTextCache::sameTexts(*c.b, *c.a), c.same) << c.what << ", the other way";
    }
}

// The cache reads the texts of the elements it is laid out for where they lie: it keeps them
// for as long as it serves them, whoever else lets them go, and those alone.
TEST(SearchTextCache, HoldsTheElementsLaidOutAndThoseAlone) {
    const SearchTextCache::Fields namesOnly{.names = true, .origins = false};
    const SearchTextCache::Fields namesAndLogins{.names = true, .origins = false, .logins = true};
    SearchTextCache texts{std::make_shared<RecordingErrorReporter>()};
    std::weak_ptr<const InternetAccountState> former;
    {
        const auto mail = site("1", "Mail", "me@mail");
        former = mail;
        layOut(texts, {mail, site("2", "Bank", "me@bank")});
        texts.prepare(namesOnly);
    }
    // Other fields are read from the elements themselves, held by the cache alone.
    texts.prepare(namesAndLogins);
    EXPECT_EQ(found(texts, "me@mail"), std::vector<std::size_t>({0}));
    EXPECT_EQ(found(texts, "me@"), std::vector<std::size_t>({0, 1}));

    // Laid out for new elements, the former ones go; the texts carried over still find them.
    const auto mailAgain = site("1", "Mail", "me@mail");
    const auto shop = site("3", "Shop", "shopper");
    layOut(texts, {shop, mailAgain});
    backgroundPool().waitForDone();  // where the former ones are let go
    EXPECT_TRUE(former.expired());
    EXPECT_EQ(found(texts, "me@mail"), std::vector<std::size_t>({1}));
    texts.prepare(namesOnly);
    EXPECT_EQ(found(texts, "shop"), std::vector<std::size_t>({0}));

    std::weak_ptr<const InternetAccountState> shown = shop;
    texts.clear();
    backgroundPool().waitForDone();
    EXPECT_EQ(texts.size(), 0u);
    EXPECT_EQ(shown.lock().use_count(), 2);  // shop and this lock: the cache let it go
}

}  // namespace
}  // namespace kelvaro::testing
