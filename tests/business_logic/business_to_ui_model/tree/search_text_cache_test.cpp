// The search texts carried from one layout to the next: whatever an element takes over from
// the former layout (by position, by address or by id, edited in place or shifted), a search
// over any fields must find it by what it holds now.

#include "business_logic/business_to_ui_model/tree/search_text_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kelvaro::testing {
namespace {

std::shared_ptr<const InternetAccountState> site(const QString& id, const QString& name, const QString& login) {
    return InternetAccountState::make({.id = id, .name = name, .login = login, .password = QStringLiteral("pw")});
}

// The positions whose texts hold the text.
std::vector<std::size_t> found(const SearchTextCache& texts, const char* text) {
    std::vector<std::size_t> positions;
    texts.forEachMatch(QString::fromUtf8(text), [&](std::size_t p) { positions.push_back(p); });
    return positions;
}

TEST(SearchTextCache, TextsTakenOverFindWhatEachElementHoldsNow) {
    const auto mail = site("1", "Mail", "me@mail");
    const auto bank = site("2", "Bank", "me@bank");
    const SearchTextCache::Fields namesOnly{.names = true, .origins = false};
    const SearchTextCache::Fields namesAndLogins{.names = true, .origins = false, .logins = true};
    SearchTextCache texts;
    texts.layOut({mail.get(), bank.get()});
    texts.prepare(namesOnly);

    // Bank's login edited in place (a new object at the same place), Mail's very object kept.
    const auto bankEdited = site("2", "Bank", "you@bank");
    texts.layOut({mail.get(), bankEdited.get()}, {0, SearchTextCache::kNotLaidOut});
    texts.prepare(namesAndLogins);
    EXPECT_EQ(found(texts, "me@"), std::vector<std::size_t>({0}));
    EXPECT_EQ(found(texts, "you@"), std::vector<std::size_t>({1}));

    // A creation shifts the rest, and the same id shows twice (two copies of Mail): both
    // copies keep their texts when the fields searched change again.
    const auto shop = site("0", "Shop", "shopper");
    const auto mailAgain = site("1", "Mail", "me@mail");
    texts.layOut({shop.get(), mail.get(), mailAgain.get(), bankEdited.get()},
                 {SearchTextCache::kNotLaidOut, 0, SearchTextCache::kNotLaidOut, 1});
    EXPECT_EQ(found(texts, "mail"), std::vector<std::size_t>({1, 2}));
    texts.prepare(namesOnly);
    EXPECT_EQ(found(texts, "mail"), std::vector<std::size_t>({1, 2}));
    EXPECT_EQ(found(texts, "shop"), std::vector<std::size_t>({0}));
    texts.prepare(namesAndLogins);
    EXPECT_EQ(found(texts, "me@mail"), std::vector<std::size_t>({1, 2}));
    EXPECT_EQ(found(texts, "bank"), std::vector<std::size_t>({3}));
}

}  // namespace
}  // namespace kelvaro::testing

namespace kelvaro::testing {
namespace {

// A copy that shares every searched text is taken over without a look at a character; one that
// holds a searched text anew, even the same characters, is read again.
TEST(SearchTextCache, OnlyCopiesSharingEverySearchedTextShareTheirTexts) {
    const auto mail = InternetAccountState::make({.id = "1",
                                                  .name = "Mail",
                                                  .urls = {"https://mail.example"},
                                                  .login = "me@mail",
                                                  .password = "pw",
                                                  .note = QString("note")});
    const QString fresh = QString::fromUtf8("me@mail");  // the same characters, stored apart
    const struct {
        const char* what;
        std::shared_ptr<const CredentialElementState> copy;
        bool shares;
    } cases[] = {
        {"a strength arrived", mail->copyWith({.strength = DetailedStrength::unknown()}), true},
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
