#pragma once
// Typed reading and writing of JSON documents (Boost.JSON).
//
// Readers take an object and a key. "Required" readers fail on a missing key or a
// null; "optional" readers return std::nullopt for both. Integers come in two rules:
// strict (only a JSON integer is accepted) and truncating (any JSON number, toward
// zero, failing outside int64). Failures throw JsonFormatError, whose text names the
// key and the expected type but never the value.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value.hpp>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvaro {

class JsonFormatError : public std::runtime_error {
public:
    JsonFormatError(std::string key, std::string expected);
    // The same, with what was wrong about the value appended to the text.
    JsonFormatError(std::string key, std::string expected, const std::string& detail);
    explicit JsonFormatError(std::string message);
    const std::string& key() const { return _key; }
    const std::string& expected() const { return _expected; }

private:
    std::string _key;
    std::string _expected;
};

namespace json {

using boost::json::array;
using boost::json::object;
using boost::json::value;

// Nesting depth: a scalar is 0, [] and {} are 1, [[1]] is 2.
//
// One policy for every document: a part that is read on its own as well as inside a larger
// document (an event, a connector account's data) holds at most kMaxPartDepth levels, and a
// document at most kMaxDocumentDepth, room for any part and the levels that carry it. Every
// writer refuses what its reader would refuse, so what is written can be read back.
inline constexpr std::size_t kMaxPartDepth = 64;
inline constexpr std::size_t kMaxDocumentDepth = 128;

// Walked without recursion, whatever the depth.
std::size_t depthOf(const value& v);
std::size_t depthOf(const object& o);
std::size_t depthOf(const array& a);
// JsonFormatError(key, "at most N levels of nesting") when deeper than maxDepth.
void checkDepth(const value& v, std::size_t maxDepth, std::string_view key);
void checkDepth(const object& o, std::size_t maxDepth, std::string_view key);
void checkDepth(const array& a, std::size_t maxDepth, std::string_view key);

// Parsing and writing.
// Throws JsonFormatError("invalid JSON ...") on malformed text or nesting beyond maxDepth.
value parse(std::string_view text, std::size_t maxDepth = kMaxDocumentDepth);
// The same into the given storage (a monotonic resource makes big documents cheap to build
// and drop).
value parse(std::string_view text, boost::json::storage_ptr storage, std::size_t maxDepth = kMaxDocumentDepth);
// Compact, keys in insertion order. Throws JsonFormatError beyond kMaxDocumentDepth.
std::string write(const value& v);
QString writeQString(const value& v);

// Conversions between QString and JSON strings (UTF-8).
QString toQString(boost::json::string_view s);
boost::json::string fromQString(const QString& s);
value stringValue(const QString& s);

// Shape checks on a value (the key names the place for the error text).
const object& asObject(const value& v, std::string_view key = "<root>");
const array& asArray(const value& v, std::string_view key = "<root>");
QString asString(const value& v, std::string_view key = "<root>");
std::int64_t asStrictInt(const value& v, std::string_view key = "<root>");
std::int64_t asTruncatedInt(const value& v, std::string_view key = "<root>");
double asReal(const value& v, std::string_view key = "<root>");
bool asBool(const value& v, std::string_view key = "<root>");

// Present and not null.
bool has(const object& o, std::string_view key);
// The value under key, or nullptr when missing or null.
const value* find(const object& o, std::string_view key);

QString readString(const object& o, std::string_view key);
std::optional<QString> readOptString(const object& o, std::string_view key);
std::int64_t readStrictInt(const object& o, std::string_view key);
std::optional<std::int64_t> readOptStrictInt(const object& o, std::string_view key);
std::int64_t readTruncatedInt(const object& o, std::string_view key);
double readReal(const object& o, std::string_view key);
bool readBool(const object& o, std::string_view key);
std::optional<bool> readOptBool(const object& o, std::string_view key);
const object& readObject(const object& o, std::string_view key);
const object* readOptObject(const object& o, std::string_view key);
const array& readArray(const object& o, std::string_view key);
const array* readOptArray(const object& o, std::string_view key);
// Any value under a required key (null refused).
const value& readValue(const object& o, std::string_view key);

// Deep equality and hash that compare numbers by value (1 == 1.0) and objects
// regardless of key order.
bool deepEqual(const value& a, const value& b);
std::size_t deepHash(const value& v);

}  // namespace json
}  // namespace kelvaro
