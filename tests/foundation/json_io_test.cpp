/*
 * Exercises the JSON helpers from text to tree and back: typed reads of object members, compact
 * writing, equality with its hash, the nesting limit, and numbers at the edge of a double. Each
 * test parses literal text or builds a tree by hand, then compares the result or expects
 * JsonFormatError. The tests share no state, so their order does not matter. The nesting test runs
 * parse, depthOf and write over one text, so a change in how one of them counts levels shows
 * against the others.
 */
#include "foundation/json_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace json = kelvaro::json;
using kelvaro::JsonFormatError;

// Truncated reading drops the fraction toward zero, so -2.9 gives -2 where rounding down would
// give -3. Strict reading refuses a fraction outright.
TEST(JsonIo, IntegerRules) {
    auto o = json::asObject(json::parse(R"({"i":2,"r":2.9,"n":-2.9,"big":1e30,"s":"2","u":18446744073709551615})"));
    EXPECT_EQ(json::readStrictInt(o, "i"), 2);
    EXPECT_EQ(json::readTruncatedInt(o, "i"), 2);
    EXPECT_EQ(json::readTruncatedInt(o, "r"), 2);
    EXPECT_EQ(json::readTruncatedInt(o, "n"), -2);
    EXPECT_THROW(json::readStrictInt(o, "r"), JsonFormatError);
    // 1e30 lies beyond any 64-bit integer, and converting such a double is undefined in C++, so
    // the range has to be checked before the cast.
    EXPECT_THROW(json::readTruncatedInt(o, "big"), JsonFormatError);
    EXPECT_THROW(json::readTruncatedInt(o, "s"), JsonFormatError);
    // 2^64-1 parses as an unsigned integer but does not fit a signed one; wrapping it would yield
    // -1.
    EXPECT_THROW(json::readStrictInt(o, "u"), JsonFormatError);
    EXPECT_DOUBLE_EQ(json::readReal(o, "i"), 2.0);
}

TEST(JsonIo, MissingAndNullReadAsNoneForOptionalFields) {
    auto o = json::asObject(json::parse(R"({"a":null,"b":"x","c":true})"));
    EXPECT_FALSE(json::readOptString(o, "a"));
    EXPECT_FALSE(json::readOptString(o, "missing"));
    EXPECT_EQ(json::readOptString(o, "b"), QString("x"));
    EXPECT_THROW(json::readString(o, "a"), JsonFormatError);
    EXPECT_THROW(json::readString(o, "missing"), JsonFormatError);
    // None stands for missing or null only. A present value of the wrong kind is still an error,
    // even for an optional field.
    EXPECT_THROW(json::readOptBool(o, "b"), JsonFormatError);
    EXPECT_EQ(json::readOptBool(o, "c"), true);
    EXPECT_EQ(json::readOptObject(o, "a"), nullptr);
}

TEST(JsonIo, ErrorsNameTheKeyButNeverTheValue) {
    auto o = json::asObject(json::parse(R"({"pwd":"hunter2-secret"})"));
    try {
        json::readStrictInt(o, "pwd");
        // Without this, a read that wrongly succeeded would skip the catch block and the test
        // would pass.
        FAIL();
    } catch (const JsonFormatError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("pwd"), std::string::npos);
        EXPECT_NE(what.find("integer"), std::string::npos);
        EXPECT_EQ(what.find("hunter2"), std::string::npos);
    }
    try {
        // The text stops inside the string, so here the parser itself fails while it is reading
        // the value.
        json::parse(R"({"pwd":"hunter2-secret)");
        FAIL();
    } catch (const JsonFormatError& e) {
        EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos);
    }
}

TEST(JsonIo, WritesCompactInInsertionOrder) {
    json::object o;
    // The keys go in as z, a, m, so a writer that sorted them would be caught.
    o["z"] = 1;
    o["a"] = json::stringValue(QStringLiteral("é\"x"));
    o["m"] = json::array{true, nullptr, 1.5};
    EXPECT_EQ(json::write(o), R"({"z":1,"a":"é\"x","m":[true,null,1.5]})");
}

TEST(JsonIo, WritesRealsLikeThePeers) {
    struct Case {
        double in;
        // Whole reals keep ".0", which lets them read back as reals. The exponent form starts
        // between 1e20 and 1e21 at the top, and between 0.000001 and 1.5e-7 at the bottom.
        const char* out;
    } cases[] = {{2.0, "2.0"}, {1.5, "1.5"}, {-0.25, "-0.25"}, {0.1, "0.1"}, {1e21, "1e+21"}, {1.5e-7, "1.5e-7"},
                 {123456789012.5, "123456789012.5"}, {0.000001, "0.000001"}, {1e20, "100000000000000000000.0"}, {0.0, "0.0"}};
    for (const auto& c : cases) EXPECT_EQ(json::write(json::value(c.in)), c.out) << c.out;
}

TEST(JsonIo, DeepEqualityComparesNumbersByValueAndIgnoresKeyOrder) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {R"({"a":1,"b":[1,2]})", R"({"b":[1.0,2],"a":1.0})", true},
        {R"([1,2])", R"([2,1])", false},
        {R"({"a":1})", R"({"a":1,"b":null})", false},
        {R"({"a":"1"})", R"({"a":1})", false},
        {R"(18446744073709551615)", R"(18446744073709551615)", true},
        {R"(-1)", R"(18446744073709551615)", false},
    };
    for (const auto& c : cases) {
        auto a = json::parse(c.a);
        auto b = json::parse(c.b);
        EXPECT_EQ(json::deepEqual(a, b), c.equal) << c.a << " vs " << c.b;
        // Equal values must hash alike, as with 1 and 1.0 above. Unequal values may collide, so
        // nothing is asked of their hashes.
        if (c.equal) {
            EXPECT_EQ(json::deepHash(a), json::deepHash(b)) << c.a;
        }
    }
}

namespace {
// "[[[...]]]" with `depth` brackets, or "{"a":{"a":...}}" with `depth` objects.
std::string nestedText(std::size_t depth, bool objects) {
    // The innermost empty container adds a level to those of the loops: a depth of 2 gives
    // "[[[]]]", three levels.
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += objects ? "{\"a\":" : "[";
    text += objects ? "{}" : "[]";
    for (std::size_t i = 0; i < depth; ++i) text += objects ? "}" : "]";
    return text;
}
}  // namespace

// Documents read exactly as deep as the writer writes: the extreme round-trips, one level
// more fails on both sides with a format error.
TEST(JsonIo, DocumentDepthLimitIsTheSameForReaderAndWriter) {
    using kelvaro::json::kMaxDocumentDepth;
    for (const bool objects : {false, true}) {
        const std::string deepest = nestedText(kMaxDocumentDepth - 1, objects);
        const auto v = json::parse(deepest);
        EXPECT_EQ(json::depthOf(v), kMaxDocumentDepth);
        EXPECT_EQ(json::write(v), deepest);

        EXPECT_THROW(json::parse(nestedText(kMaxDocumentDepth, objects)), JsonFormatError);
        // The parser refuses text this deep, so the tree is deepened by hand: the loop follows the
        // first child down to the innermost empty container.
        json::value tooDeep = v;
        json::value* inner = &tooDeep;
        for (;;) {
            if (inner->is_array() && !inner->get_array().empty())
                inner = &inner->get_array().front();
            else if (inner->is_object() && !inner->get_object().empty())
                inner = &inner->get_object().begin()->value();
            else
                break;
        }
        // This is "[[]]", two levels put in place of one, which makes the tree exactly one level
        // too deep.
        json::array oneLevelMore;
        oneLevelMore.emplace_back(json::array());
        *inner = std::move(oneLevelMore);
        EXPECT_EQ(json::depthOf(tooDeep), kMaxDocumentDepth + 1);
        EXPECT_THROW(json::write(tooDeep), JsonFormatError);
    }
    // A smaller limit for a part read alone.
    EXPECT_NO_THROW(json::parse(nestedText(63, false), kelvaro::json::kMaxPartDepth));
    // With the innermost container counted, 63 gives 64 levels and passes, while 64 gives 65 and
    // is refused.
    EXPECT_THROW(json::parse(nestedText(64, false), kelvaro::json::kMaxPartDepth), JsonFormatError);
    EXPECT_EQ(json::depthOf(json::parse("1")), 0u);
    // The longest branch counts: object, array, object, array make 4, while the branch through "c"
    // reaches only 2.
    EXPECT_EQ(json::depthOf(json::parse(R"({"a":[1,{"b":[]}],"c":{}})")), 4u);
}

// Numbers whose exponent lies outside a double's range: a zero mantissa is zero (the stock
// parser made NaN of it), and a value beyond the largest double is refused, because it could
// only be written back as another value.
TEST(JsonIo, ExponentsBeyondTheRangeOfADouble) {
    struct Case {
        const char* text;
        std::optional<double> value;  // none: refused
    };
    const Case cases[] = {
        {R"({"n":0e666662})", 0.0},     {R"({"n":0.0e9999})", 0.0}, {R"({"n":-0e400})", -0.0},
        {R"({"n":1e-400})", 0.0},       {R"({"n":1e309})", std::nullopt},
        {R"({"n":-2e400})", std::nullopt}, {R"({"n":123456789e300})", 1.23456789e308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (!c.value) {
            EXPECT_THROW(json::parse(c.text), JsonFormatError);
            continue;
        }
        const boost::json::value v = json::parse(c.text);
        EXPECT_EQ(v.at("n").as_double(), *c.value);
        // -0.0 == 0.0 holds, so the comparison above cannot see a lost sign.
        EXPECT_EQ(std::signbit(v.at("n").as_double()), std::signbit(*c.value));
    }
}
