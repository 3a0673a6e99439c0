#include "foundation/json_plain_scan.h"

#include "foundation/json_io.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace kelvaro;

std::optional<std::string> scannedAlone(const std::string& text, bool* ascii) {
    json::plain::Cursor at{text.data(), text.data() + text.size()};
    std::string_view bytes;
    if (!json::plain::scanString(at, bytes, ascii)) return std::nullopt;
    return std::string(bytes) + "|" + std::string(at.p, at.end);
}

// The string scanned at the end of the text and with more text after it (a scan reads ahead
// when enough text follows): both must agree.
std::optional<std::string> scanned(const std::string& text, bool* ascii = nullptr) {
    const std::string more(40, 'x');
    bool asciiFollowed = false;
    const std::optional<std::string> followed = scannedAlone(text + more, &asciiFollowed);
    const std::optional<std::string> alone = scannedAlone(text, ascii);
    EXPECT_EQ(followed, alone ? std::optional(*alone + more) : std::nullopt);
    if (alone && ascii != nullptr) {
        EXPECT_EQ(asciiFollowed, *ascii);
    }
    return alone;
}

// Whatever the place of a byte the scan must not take (a quote ends the string), the scan
// sees it: strings are scanned several bytes at a time.
TEST(JsonPlainScan, StringsTakeOnlyPlainBytesWhereverTheyStand) {
    for (std::size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47}) {
        for (std::size_t at = 0; at <= length; ++at) {
            SCOPED_TRACE(std::to_string(length) + " " + std::to_string(at));
            const std::string before(at, 'a'), after(length - at, 'b');
            EXPECT_EQ(scanned('"' + before + after + "\",1"), before + after + "|,1");
            EXPECT_EQ(scanned('"' + before + "\"" + after + "\""), before + "|" + after + "\"");
            EXPECT_EQ(scanned('"' + before + "\\n" + after + "\""), std::nullopt);
            EXPECT_EQ(scanned('"' + before + "\t" + after + "\""), std::nullopt);
            EXPECT_EQ(scanned('"' + before + "\x1f" + after + "\""), std::nullopt);
            EXPECT_EQ(scanned('"' + before + "\xff" + after + "\""), std::nullopt);
            EXPECT_EQ(scanned('"' + before + "\xed\xa0\x80" + after + "\""), std::nullopt);
            bool ascii = true;
            EXPECT_EQ(scanned('"' + before + "\xc3\xa9" + after + "\"", &ascii), before + "\xc3\xa9" + after + "|");
            EXPECT_FALSE(ascii);
            EXPECT_EQ(scanned('"' + before + "\x7f" + after + "\"", &ascii), before + "\x7f" + after + "|");
            EXPECT_TRUE(ascii);
            EXPECT_EQ(scanned('"' + before + after), std::nullopt);
        }
    }
}

// An integer is taken only where the parser reads the same integer.
TEST(JsonPlainScan, IntegersTable) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases{
        {"0", 0},
        {"7,", 7},
        {"-12}", -12},
        {"123456789012345678", 123456789012345678},
        {"1234567890123456789", std::nullopt},
        {"-0", std::nullopt},
        {"007", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"1E3", std::nullopt},
        {"-", std::nullopt},
        {"+1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        json::plain::Cursor at{text.data(), text.data() + text.size()};
        std::int64_t number = -1;
        const bool taken = json::plain::scanInteger(at, number);
        EXPECT_EQ(taken ? std::optional(number) : std::nullopt, expected);
        if (taken) {
            EXPECT_EQ(json::parse(text.substr(0, std::size_t(at.p - text.data()))).as_int64(), number);
        }
    }
}

// Skipping passes one whole value, escaped quotes and brackets within strings included.
TEST(JsonPlainScan, SkipPassesOneValue) {
    for (const std::string value :
         {R"({"a":[1,{"b":"}]\"\\"}],"c":null})", R"("x\"]}")", "[[],[[]]]", "-1.5e3", "true", "null"}) {
        SCOPED_TRACE(value);
        const std::string text = value + R"(,"next":1})";
        json::plain::Cursor at{text.data(), text.data() + text.size()};
        ASSERT_TRUE(json::plain::skipValue(at));
        EXPECT_EQ(std::string(at.p, at.end), R"(,"next":1})");
    }
    const std::string cut = R"({"a":"b)";
    json::plain::Cursor at{cut.data(), cut.data() + cut.size()};
    EXPECT_FALSE(json::plain::skipValue(at));
}

}  // namespace
