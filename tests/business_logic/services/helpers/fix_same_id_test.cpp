#include "business_logic/external_models/elements/fix_same_id.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

ElementIdGenerator counterFrom(int first) {
    return [next = first]() mutable { return QString::number(next++); };
}

InternetAccountDTO account(const QString& id, QStringList urls, const QString& note = "n") {
    return InternetAccountDTO{id, "0_0", "Mail", std::move(urls), "ann", "pw", note, std::nullopt};
}

QStringList idsOf(const auto& list) {
    QStringList ids;
    for (const auto& e : list) ids.append(e.id);
    return ids;
}

TEST(FixSameIdTest, InternetAccounts) {
    const InternetAccountDTO a = account("1", {"https://a.example", "https://b.example"});
    const struct {
        const char* name;
        std::vector<InternetAccountDTO> input;
        QStringList expectedIds;
    } cases[] = {
        {"distinct ids stay", {a, account("2", {})}, {"1", "2"}},
        {"an exact copy is dropped", {a, a}, {"1"}},
        {"urls in another order are the same", {a, account("1", {"https://b.example", "https://a.example"})}, {"1"}},
        {"another note keeps both, the second renamed", {a, account("1", a.urls, "other")}, {"1", "100"}},
        {"same urls as a set but not as a multiset",
         {account("3", {"x", "x", "y"}), account("3", {"x", "y", "y"})},
         {"3", "100"}},
        {"the first of an id is the reference",
         {a, account("1", a.urls, "x"), account("1", a.urls, "x"), a},
         {"1", "100", "101"}},
        {"an empty list", {}, {}},
        // A counter below the ids present: "101" and "103" are taken further on.
        {"ids already present are never handed out",
         {account("100", {}, "x"), account("100", {}, "y"), account("101", {}), account("103", {}),
          account("100", {}, "z")},
         {"100", "102", "101", "103", "104"}},
    };
    for (const auto& c : cases) {
        const auto result = fixSameIdInInternetAccountList(c.input, counterFrom(100));
        EXPECT_EQ(idsOf(result).join(',').toStdString(), c.expectedIds.join(',').toStdString()) << c.name;
    }

    // A renamed account keeps everything but its id.
    InternetAccountDTO other = account("1", a.urls, "other");
    other.totpV2 = TotpUrlDescriptor::fromSecret("JBSWY3DP");
    const auto result = fixSameIdInInternetAccountList({a, other}, counterFrom(7));
    ASSERT_EQ(result.size(), 2u);
    InternetAccountDTO expected = other;
    expected.id = "7";
    EXPECT_EQ(result[1], expected);
}

TEST(FixSameIdTest, SecureCodes) {
    const SecureCodeDTO code{"5", "0_0", "Door", "1234", std::nullopt};
    SecureCodeDTO moved = code;
    moved.parentID = "9";  // the parent takes no part in the comparison
    SecureCodeDTO otherCode = code;
    otherCode.code = "9999";
    SecureCodeDTO withNote = code;
    withNote.note = "";

    const auto result = fixSameIdInSecureCodeList({code, moved, otherCode, withNote}, counterFrom(40));
    EXPECT_EQ(idsOf(result).join(',').toStdString(), "5,40,41");
    EXPECT_EQ(result[1].code.toStdString(), "9999");
    EXPECT_EQ(result[2].note, QString(""));

    // Counter 3 below the ids [2, 2, 4]: the repaired element must not become a second "4".
    SecureCodeDTO two{"2", "0_0", "A", "1", std::nullopt};
    SecureCodeDTO otherTwo = two;
    otherTwo.name = "B";
    SecureCodeDTO four = two;
    four.id = "4";
    four.name = "C";
    EXPECT_EQ(idsOf(fixSameIdInSecureCodeList({two, otherTwo, four}, counterFrom(3))).join(',').toStdString(), "2,3,4");
    EXPECT_EQ(idsOf(fixSameIdInSecureCodeList({two, otherTwo, four}, counterFrom(4))).join(',').toStdString(), "2,5,4");
}

}  // namespace
}  // namespace kelvaro
