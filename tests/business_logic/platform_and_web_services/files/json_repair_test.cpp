#include "business_logic/platform_and_web_services/files/json_repair.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <string>

namespace kelvaro::testing {
namespace {

// The rule as stated: drop the last character until a prefix of more than 2 characters parses.
std::optional<boost::json::value> referenceRepair(std::string text) {
    while (text.size() > 2) {
        boost::system::error_code ec;
        auto v = boost::json::parse(text, ec);
        if (!ec) return v;
        text.pop_back();
    }
    return std::nullopt;
}

TEST(JsonRepair, AgreesWithDroppingCharactersOneByOne) {
    const std::string cases[] = {
        R"({"a":1}xyz)",
        R"({"a":1}  
 }})",
        R"({"a":[1,2,{"b":"c"}]})",
        R"({"a":"unterminated)",
        R"({"a":1,"b":)",
        R"({}})",
        R"({ })",
        R"([1,2]])",
        R"("text"tail)",
        R"(true!)",
        R"(null null)",
        R"(123abc)",
        R"(1.5e)",
        R"(-12.5e+3 x)",
        "  {\"a\":1}\t\n\x01",
        std::string("{\"a\":1}\0\0\0", 10),
        R"(x{"a":1})",
        "",
        "{}",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const auto repaired = parseJsonWithRepair(text);
        const auto expected = referenceRepair(text);
        ASSERT_EQ(repaired.value.has_value(), expected.has_value());
        if (expected) {
            EXPECT_EQ(boost::json::serialize(*repaired.value), boost::json::serialize(*expected));
        }
        boost::system::error_code ec;
        boost::json::parse(text, ec);
        EXPECT_EQ(repaired.repaired, text.size() > 2 && bool(ec));
    }
}

TEST(JsonRepair, LongDamagedTailIsCutInOnePass) {
    // A write cut by a crash can leave megabytes of zeros; dropping them one by one and
    // re-parsing each prefix would stall the start for hours.
    std::string text = R"({"nextVaultIndex":3,"persoVaultList":[],"proVaultList":[]})";
    text.append(std::size_t(4) << 20, '\0');
    const auto repaired = parseJsonWithRepair(text);
    ASSERT_TRUE(repaired.value);
    EXPECT_TRUE(repaired.repaired);
    EXPECT_EQ(repaired.value->as_object().at("nextVaultIndex").as_int64(), 3);

    std::string cut(std::size_t(4) << 20, '[');
    EXPECT_FALSE(parseJsonWithRepair(cut).value);
}

}  // namespace
}  // namespace kelvaro::testing

namespace kelvaro::testing {
namespace {

// A settings or vault-list file holds what our writer accepts: a value nested 100 levels deep
// must read back whole, damaged tail or not.
TEST(JsonRepair, ReadsAsDeepAsTheWriterWrites) {
    std::string nested = "1";
    for (int i = 0; i < 100; ++i) nested = "[" + nested + "]";
    const std::string document = R"({"KEY":)" + nested + "}";
    for (const std::string& text : {document, document + "}}garbage"}) {
        const RepairedJson read = parseJsonWithRepair(text);
        ASSERT_TRUE(read.value.has_value()) << text.size();
        EXPECT_EQ(boost::json::serialize(*read.value), document);
    }
}

}  // namespace
}  // namespace kelvaro::testing
