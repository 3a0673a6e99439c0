/*
 * Checks the streamed object reader against json::parse, which serves as the reference. Collector
 * turns every callback into a line of text, and fromDocument derives the same lines from the
 * parsed tree, so equal lists mean the same values in the same order. The same documents are then
 * read again in pieces, which must change nothing. Further tests cover malformed text, an
 * exception thrown from a callback, and a long run of large values.
 */
#include "foundation/json_streamed_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace kelvaro;

// Every root container streamed; each piece handed over written back as text.
struct Collector final : json::StreamedObjectReader {
    // One line for each callback, in the order of the calls; fromDocument must build its lines in
    // exactly this format.
    std::vector<std::string> seen;
    bool streams(std::string_view, bool) override { return true; }
    void onStreamBegin(std::string_view key, bool isObject) override {
        seen.push_back(std::string(key) + (isObject ? " {" : " ["));
    }
    // Array elements arrive with an empty key and so give "  =value", the form fromDocument writes
    // for them.
    void onStreamedMember(std::string_view key, json::value& member) override {
        seen.push_back("  " + std::string(key) + "=" + json::write(member));
    }
    void onMember(std::string_view key, json::value& member) override {
        seen.push_back(std::string(key) + "=" + json::write(member));
    }
    void onOtherRoot(json::value& root) override { seen.push_back("root=" + json::write(root)); }
};

// What the same reading gives from the whole document.
std::vector<std::string> fromDocument(std::string_view text) {
    // Only the root's own containers are opened. With {"list":{"1":{"x":[]}}} the lines are "list
    // {" and "  1={"x":[]}": whatever lies deeper is written whole.
    const json::value document = json::parse(text);
    std::vector<std::string> seen;
    // A root that is not an object comes as one piece, even an array: "[1,2]" gives "root=[1,2]".
    if (!document.is_object()) return {"root=" + json::write(document)};
    for (const auto& [key, value] : document.get_object()) {
        const std::string name(key.data(), key.size());
        if (value.is_object()) {
            seen.push_back(name + " {");
            for (const auto& [inner, member] : value.get_object())
                seen.push_back("  " + std::string(inner.data(), inner.size()) + "=" + json::write(member));
        } else if (value.is_array()) {
            seen.push_back(name + " [");
            for (const auto& member : value.get_array()) seen.push_back("  =" + json::write(member));
        } else {
            seen.push_back(name + "=" + json::write(value));
        }
    }
    return seen;
}

std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Each piece is what the document reader makes of it, in text order, numbers read exactly,
// strings and keys with escapes and of any length.
TEST(JsonStreamedReader, HandsOverWhatTheDocumentReaderReads) {
    // Used as key, inner key and value alike, so that long text is tried in each of these places.
    const std::string longText(70'000, 'k');
    const std::vector<std::string> documents{
        "{}",
        R"({"a":1,"b":-2,"c":18446744073709551615,"d":0.1,"e":1.7976931348623157e308,"f":true,"g":null})",
        R"({"list":{"1":{"x":[1,2,{"y":"z"}]},"2":[],"3":"t","4":{}},"queue":[{"a":1},[2],3,"s",null],"m":{"k":1}})",
        R"({"s":"\u00e9\ud83d\ude00\n\"\\","e\u0301":{"\u00e9":"\u0000"}})",
        "{\"" + longText + "\":{\"" + longText + "\":\"" + longText + "\"}}",
        R"({"deep":)" + nested(100) + R"(,"after":[)" + nested(120) + "]}",
        R"({"n":123456789012345678901234567890e-10,"m":[4.35,0.30000000000000004]})",
        " \n{ \"spaced\" : [ 1 , { } ] }\t",
        "[1,2]",
        "\"text\"",
        "7",
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text.substr(0, 80));
        Collector collector;
        json::readStreamed(text, collector);
        EXPECT_EQ(collector.seen, fromDocument(text));
        // The same text in pieces, cut anywhere (within a key, a string, a number, a literal).
        const std::size_t step = text.size() < 300 ? 1 : 9'973;
        // Texts under 300 bytes are cut at every position, both ends included, so empty pieces
        // occur too. Each cut reads the whole text again, so the text of some 210,000 bytes takes
        // wide steps and is read in pieces 22 times.
        for (std::size_t cut = 0; cut <= text.size(); cut += step) {
            // The rest is halved: 10 bytes cut at 4 give second = 7 and pieces of 4, 3 and 3
            // bytes.
            const std::size_t second = cut + (text.size() - cut) / 2;
            const std::array<std::string_view, 3> pieces{std::string_view(text).substr(0, cut),
                                                         std::string_view(text).substr(cut, second - cut),
                                                         std::string_view(text).substr(second)};
            Collector inPieces;
            json::readStreamed(pieces, inPieces);
            EXPECT_EQ(inPieces.seen, collector.seen) << "cut at " << cut;
        }
    }
}

TEST(JsonStreamedReader, MalformedOrTooDeepTextFailsAsAParseDoes) {
    // In the last text the object adds a level to the kMaxDocumentDepth arrays, which puts it one
    // over the limit.
    for (const std::string& bad :
         {std::string(), std::string("{"), std::string(R"({"a":1,})"), std::string(R"({"a":[1,2})"),
          std::string(R"({"a":1} x)"), std::string(R"({"a":"\x"})"), std::string(R"({"n":1e400})"),
          std::string("{\"a\":") + nested(kelvaro::json::kMaxDocumentDepth) + "}"}) {
        SCOPED_TRACE(bad);
        Collector collector;
        EXPECT_THROW(json::readStreamed(bad, collector), JsonFormatError);
        EXPECT_THROW(json::parse(bad), JsonFormatError);
        for (std::size_t cut = 0; cut <= bad.size(); ++cut) {
            const std::array<std::string_view, 2> pieces{std::string_view(bad).substr(0, cut),
                                                         std::string_view(bad).substr(cut)};
            Collector inPieces;
            // Only the exception is checked, not what was collected, since members ahead of the
            // fault may already have been handed over.
            EXPECT_THROW(json::readStreamed(pieces, inPieces), JsonFormatError) << "cut at " << cut;
        }
    }
}

// What the reader throws reaches the caller as it is, and stops the reading.
TEST(JsonStreamedReader, TheReadersFailurePassesThrough) {
    struct Failing final : json::StreamedObjectReader {
        int members = 0;
        bool streams(std::string_view, bool) override { return true; }
        void onStreamBegin(std::string_view, bool) override {}
        void onStreamedMember(std::string_view, json::value&) override {
            // A type other than JsonFormatError, so that a reader which turned callback failures
            // into format errors would be noticed.
            if (++members == 2) throw std::out_of_range("second");
        }
        void onMember(std::string_view, json::value&) override {}
        void onOtherRoot(json::value&) override {}
    } failing;
    EXPECT_THROW(json::readStreamed(R"({"a":[1,2,3,4]})", failing), std::out_of_range);
    // Elements 3 and 4 must not be handed over after the throw.
    EXPECT_EQ(failing.members, 2);
}

// Each value is built in storage of its own: a thousand values larger than the first block, one
// after another, in a streamed container and at the root, are read as they are, not failing as
// the storage grew with each of them.
TEST(JsonStreamedReader, ReadsAThousandLargeValuesOneAfterAnother) {
    struct Counting final : json::StreamedObjectReader {
        std::size_t members = 0, characters = 0;
        // Only "queue" is streamed, so its elements come through onStreamedMember, while the
        // objects m0 to m19 reach onMember whole.
        bool streams(std::string_view key, bool) override { return key == "queue"; }
        void onStreamBegin(std::string_view, bool) override {}
        void onStreamedMember(std::string_view, json::value& member) override { count(member); }
        void onMember(std::string_view, json::value& member) override { count(member); }
        void onOtherRoot(json::value&) override {}
        // Both callbacks end here, so the totals cover the two paths together. at() and
        // as_object() throw if a value arrives in another shape.
        void count(const json::value& member) {
            ++members;
            characters += member.as_object().at("note").as_string().size();
        }
    } counting;
    // 100 KiB of text in each value, about 104 MB over all 1020 of them.
    const std::string value = R"({"note":")" + std::string(100 * 1024, 'n') + R"("})";
    std::string text = R"({"queue":[)";
    for (int i = 0; i < 1000; ++i) text += (i ? "," : "") + value;
    text += "]";
    for (int i = 0; i < 20; ++i) text += ",\"m" + std::to_string(i) + "\":" + value;
    text += "}";
    json::readStreamed(text, counting);
    EXPECT_EQ(counting.members, 1020u);
    // The number of members alone would not show a shortened string; the sum of the lengths does.
    EXPECT_EQ(counting.characters, 1020u * 100 * 1024);
}

}  // namespace
