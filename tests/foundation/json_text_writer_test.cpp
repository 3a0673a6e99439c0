// The direct writer must give the bytes boost::json::serialize gives for the same values: stored
// vault texts and their hashes on the server depend on it.

#include "foundation/json_text_writer.h"
#include "foundation/json_io.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <limits>
#include <string>

namespace json = kelvaro::json;

namespace {

// Takes the length from the array and not from a terminator, so a stray zero byte would show in
// the comparison.
std::string text(const QByteArray& bytes) {
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

QString units(std::initializer_list<char16_t> list) {
    QString s;
    for (const char16_t u : list) s.append(QChar(u));
    return s;
}

TEST(JsonTextWriter, StringsAreEscapedAndEncodedAsBoostWritesThem) {
    QString everyControl;
    for (char16_t c = 0; c < 0x20; ++c) everyControl.append(QChar(c));
    const QString cases[] = {
        QString(),
        QStringLiteral("plain ascii"),
        QStringLiteral("quote \" backslash \\ slash / tab\t"),
        everyControl,
        QStringLiteral("del \x7f end"),
        QStringLiteral("\u00e9t\u00e9 \u00df \u07ff"),           // two-byte forms
        QStringLiteral("\u0800 \u20ac \uffff \ue000"),           // three-byte forms
        QStringLiteral("key \U0001F511 \U00010000 \U0010FFFF"),  // pairs
        units({u'a', 0xd83d}),                                   // a high surrogate last
        units({0xd83d, u'b'}),                                   // a high surrogate then a letter
        units({0xdd11, u'c'}),                                   // a low surrogate alone
        units({0xdd11, 0xd83d}),                                 // a pair in the wrong order
        units({u'"', 0xd83d, 0xdd11, 0xdc00, u'\n'}),
    };
    for (const QString& s : cases) {
        SCOPED_TRACE(s.toUtf8().toHex().toStdString());
        json::TextWriter writer(1);  // every string grows the buffer
        writer.string(s);
        // The expected text goes through json::stringValue, so that conversion decides what an
        // unpaired surrogate becomes, and the writer has to agree with it.
        EXPECT_EQ(text(writer.finish()), boost::json::serialize(json::stringValue(s)));
    }
}

// The calls name only containers, keys and values. Commas and colons are left to the writer, which
// must place them correctly after a scalar, an empty container or a whole inserted tree.
TEST(JsonTextWriter, ContainersKeysAndScalarsMatchTheSerialisedTree) {
    boost::json::object nested;
    nested["real"] = 2.5;
    nested["big"] = std::string(5000, 'x');  // more than one chunk of the serializer
    nested["list"] = boost::json::array{1, nullptr, "a\"b", boost::json::object{}};

    json::TextWriter writer(1);
    writer.beginObject();
    writer.key("min");
    // The smallest value has no positive counterpart in 64 bits, so code that negates before
    // printing digits would overflow here.
    writer.integer(std::numeric_limits<std::int64_t>::min());
    writer.key("max");
    writer.integer(std::numeric_limits<std::int64_t>::max());
    writer.key("zero");
    writer.integer(0);
    writer.key("odd \"key\"\n");
    writer.boolean(true);
    writer.key("f");
    writer.boolean(false);
    writer.key("n");
    writer.null();
    writer.key("empty");
    writer.beginArray();
    writer.endArray();
    writer.key("list");
    writer.beginArray();
    writer.beginObject();
    writer.endObject();
    // This overload takes UTF-8 bytes: the two bytes of é pass through, while 0x01 must be
    // escaped.
    writer.string(std::string_view("caf\xc3\xa9\x01"));
    // A finished tree placed among direct calls; the array that follows still needs its comma.
    writer.value(boost::json::value(nested));
    writer.beginArray();
    writer.integer(-1);
    writer.endArray();
    writer.endArray();
    writer.endObject();

    // boost::json::object keeps insertion order, so the keys must be added here in the order the
    // writer received them.
    boost::json::object expected;
    expected["min"] = std::numeric_limits<std::int64_t>::min();
    expected["max"] = std::numeric_limits<std::int64_t>::max();
    expected["zero"] = 0;
    expected["odd \"key\"\n"] = true;
    expected["f"] = false;
    expected["n"] = nullptr;
    expected["empty"] = boost::json::array{};
    expected["list"] = boost::json::array{boost::json::object{}, "caf\xc3\xa9\x01", nested, boost::json::array{-1}};
    EXPECT_EQ(text(writer.finish()), boost::json::serialize(expected));
}

}  // namespace
