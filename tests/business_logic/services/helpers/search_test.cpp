#include "business_logic/services/helpers/search.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

TEST(SearchTest, PrepareForSearchMatch) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Crème Brûlée", "cremebrulee"},
        {"ÀÂªÆÁÄÃÅĀ àâªæáäãåā", "aaaaaaaaaaaaaaaaaa"},
        {"ÉÈÊËĘĖĒ éèêëęėē", "eeeeeeeeeeeeee"},
        {"ÎÏÌÍĮĪ îïìíįī", "iiiiiiiiiiii"},
        {"ÔŒºÖÒÓÕØŌ ôœºöòóõøō", "oooooooooooooooooo"},
        {"ÛÙÜÚŪ ûùüúū", "uuuuuuuuuu"},
        {"Ÿÿ", "yy"},
        {"ÇĆČ çćč", "cccccc"},
        {"ÑŃ ñń", "nnnn"},
        {"Œuvre", "ouvre"},  // ligatures become one letter
        {"Æsir", "asir"},
        {"Jean-Pierre O'Brien", "jeanpierreobrien"},
        {"ann@Example.COM", "ann@examplecom"},
        {"https://www.example.com:8443/", "httpswwwexamplecom8443"},
        {"", ""},
        {"!?/: -_", ""},
        // Beyond the program's own table: other accents fold too, compatibility forms
        // become plain letters and digits, letters without a Latin base are dropped.
        {"Şahin Žofie Łódź", "sahinzofieodz"},
        {"ﬁle ＡＢＣ ①", "fileabc1"},
        {"Straße", "strae"},
        {"Привет 123", "123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prepareForSearchMatch(QString::fromUtf8(c.text)).toStdString(), c.expected) << c.text;
}

TEST(SearchTest, ATypedSearchMeetsTheStoredName) {
    const QString stored = prepareForSearchMatch(QString::fromUtf8("Société Générale – Espace Client"));
    EXPECT_TRUE(stored.contains(prepareForSearchMatch("generale espace")));
    EXPECT_TRUE(stored.contains(prepareForSearchMatch(QString::fromUtf8("SOCIÉTÉ"))));
}

}  // namespace
}  // namespace kelvaro
