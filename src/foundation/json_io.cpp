/*
 * Parses, checks, writes and compares JSON values on top of Boost.JSON. parse() hands the text to
 * tryParse and turns a failure into a JsonFormatError. The as functions check a value's type and
 * name the key when it is wrong; the read functions look the key up first and then rely on them.
 * Writing goes through writeTo, which formats doubles itself and refuses nesting beyond the
 * document limit. deepEqual and deepHash compare numbers by value across integer and real types,
 * and must be changed together.
 */
#include "foundation/json_io.h"

#include "foundation/json_exact_parse.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

namespace kelvaro {

// The base class is initialized first, so the message is built before the members move the key and
// the expectation away.
JsonFormatError::JsonFormatError(std::string key, std::string expected)
    : std::runtime_error("JSON key \"" + key + "\": expected " + expected),
      _key(std::move(key)),
      _expected(std::move(expected)) {}

JsonFormatError::JsonFormatError(std::string key, std::string expected, const std::string& detail)
    : std::runtime_error("JSON key \"" + key + "\": expected " + expected + ": " + detail),
      _key(std::move(key)),
      _expected(std::move(expected)) {}

// For failures that concern the whole text, where there is no key to name.
JsonFormatError::JsonFormatError(std::string message) : std::runtime_error(std::move(message)) {}

namespace json {

namespace {
[[noreturn]] void fail(std::string_view key, const char* expected) {
    throw JsonFormatError(std::string(key), expected);
}
}  // namespace

namespace {
// The deepest level below `start`, which stands at level `base`.
template <class Children>
std::size_t deepestBelow(std::size_t base, Children pushChildren) {
    // An explicit stack replaces recursion, so measuring a very deep value cannot exhaust the call
    // stack.
    std::vector<std::pair<const value*, std::size_t>> stack;
    pushChildren(stack);
    std::size_t deepest = base;
    while (!stack.empty()) {
        const auto [v, level] = stack.back();
        stack.pop_back();
        if (v->is_object()) {
            // Only containers add a level. For [[1]] the outer list gives 1 and the inner one 2,
            // and the number inside leaves it at 2.
            deepest = std::max(deepest, level + 1);
            for (const auto& kv : v->get_object()) stack.emplace_back(&kv.value(), level + 1);
        } else if (v->is_array()) {
            deepest = std::max(deepest, level + 1);
            for (const auto& e : v->get_array()) stack.emplace_back(&e, level + 1);
        }
    }
    return deepest;
}

std::string depthExpectation(std::size_t maxDepth) {
    return "at most " + std::to_string(maxDepth) + " levels of nesting";
}
}  // namespace

std::size_t depthOf(const value& v) {
    return deepestBelow(0, [&v](auto& stack) { stack.emplace_back(&v, 0); });
}

std::size_t depthOf(const object& o) {
    // The object itself is level 1, so an empty one has depth 1, the same as when it is measured
    // as a value.
    return deepestBelow(1, [&o](auto& stack) {
        for (const auto& kv : o) stack.emplace_back(&kv.value(), 1);
    });
}

std::size_t depthOf(const array& a) {
    return deepestBelow(1, [&a](auto& stack) {
        for (const auto& e : a) stack.emplace_back(&e, 1);
    });
}

void checkDepth(const value& v, std::size_t maxDepth, std::string_view key) {
    if (depthOf(v) > maxDepth) throw JsonFormatError(std::string(key), depthExpectation(maxDepth));
}

void checkDepth(const object& o, std::size_t maxDepth, std::string_view key) {
    if (depthOf(o) > maxDepth) throw JsonFormatError(std::string(key), depthExpectation(maxDepth));
}

void checkDepth(const array& a, std::size_t maxDepth, std::string_view key) {
    if (depthOf(a) > maxDepth) throw JsonFormatError(std::string(key), depthExpectation(maxDepth));
}

value parse(std::string_view text, std::size_t maxDepth) { return parse(text, boost::json::storage_ptr(), maxDepth); }

value parse(std::string_view text, boost::json::storage_ptr storage, std::size_t maxDepth) {
    boost::system::error_code ec;
    // The value is built in the given storage, and ec is filled in only when tryParse returns
    // none.
    auto v = tryParse(text, std::move(storage), maxDepth, &ec);
    // The error text of the parser never quotes the input.
    if (!v) throw JsonFormatError("invalid JSON: " + ec.message());
    return std::move(*v);
}

namespace {
// Doubles are written the way the program's peers write them: shortest round-trip digits,
// integral values with ".0", exponent form (e.g. "1e+21", "1.5e-7") outside [1e-6, 1e21).
void writeDouble(std::string& out, double d) {
    if (!std::isfinite(d)) {  // JSON has no such numbers
        out += "null";
        return;
    }
    char buf[64];
    // Without a precision, to_chars gives the shortest digits that read back to the same double.
    // The longest such text has 24 characters, so the buffer always suffices.
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    // sci: [-]d[.ddd]e[+-]xx
    bool neg = false;
    if (!sci.empty() && sci[0] == '-') {
        // The sign is set aside so that the layout below deals with digits alone, and is put back
        // at the end. Negative zero therefore comes out as "-0.0".
        neg = true;
        sci.erase(0, 1);
    }
    const auto ePos = sci.find('e');
    std::string digits = sci.substr(0, ePos);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exp10 = std::stoi(sci.substr(ePos + 1));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // The value is the k digits read as an integer, times ten to the power n - k. For 1500 the
    // scientific form 1.5e+03 gives digits "15", k = 2 and n = 4.
    const int k = int(digits.size());
    const int n = exp10 + 1;  // position of the decimal point
    std::string s;
    if (d == 0) {
        s = "0.0";
    } else if (k <= n && n <= 21) {
        // All digits stand before the point: 1500 gets two zeros and becomes "1500.0".
        s = digits + std::string(std::size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 12.5 has digits "125" and n = 2, which splits them
        // into "12" and "5".
        s = digits.substr(0, std::size_t(n)) + "." + digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        // Zeros go between the point and the digits: 0.00015 has digits "15" and n = -3, so three
        // zeros are inserted.
        s = "0." + std::string(std::size_t(-n), '0') + digits;
    } else {
        // For 1.5e-7, n is -6 and e is -7. The exponent is written without padding zeros, unlike
        // the "e-07" of to_chars.
        const int e = n - 1;
        s = digits.substr(0, 1);
        if (k > 1) s += "." + digits.substr(1);
        s += (e >= 0 ? "e+" : "e-") + std::to_string(e >= 0 ? e : -e);
    }
    if (neg) out += '-';
    out += s;
}

// `level` counts the containers around v; the limit keeps this recursion shallow.
void writeTo(std::string& out, const value& v, std::size_t level) {
    // The outermost container is at level 0, so a limit of N admits N nested containers and
    // refuses the next. Scalars open no level and pass at any depth.
    if (v.is_structured() && level >= kMaxDocumentDepth)
        throw JsonFormatError("<root>", depthExpectation(kMaxDocumentDepth));
    switch (v.kind()) {
        case boost::json::kind::null: out += "null"; break;
        case boost::json::kind::bool_: out += v.get_bool() ? "true" : "false"; break;
        // Integers get no ".0" while integral doubles do, so 5 and 5.0 keep their types when the
        // text is parsed again.
        case boost::json::kind::int64: out += std::to_string(v.get_int64()); break;
        case boost::json::kind::uint64: out += std::to_string(v.get_uint64()); break;
        case boost::json::kind::double_: writeDouble(out, v.get_double()); break;
        // Boost adds the quotes and escapes; the same is done for object keys below.
        case boost::json::kind::string: out += boost::json::serialize(v.get_string()); break;
        case boost::json::kind::array: {
            out += '[';
            bool first = true;
            for (const auto& e : v.get_array()) {
                if (!first) out += ',';
                first = false;
                writeTo(out, e, level + 1);
            }
            out += ']';
            break;
        }
        case boost::json::kind::object: {
            out += '{';
            bool first = true;
            for (const auto& kv : v.get_object()) {
                if (!first) out += ',';
                first = false;
                out += boost::json::serialize(kv.key());
                out += ':';
                writeTo(out, kv.value(), level + 1);
            }
            out += '}';
            break;
        }
    }
}
}  // namespace

std::string write(const value& v) {
    std::string out;
    writeTo(out, v, 0);
    return out;
}

QString writeQString(const value& v) { return QString::fromStdString(write(v)); }

QString toQString(boost::json::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

boost::json::string fromQString(const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    // The view carries its length, so embedded null characters are kept.
    return boost::json::string(boost::json::string_view(utf8.constData(), std::size_t(utf8.size())));
}

value stringValue(const QString& s) { return value(fromQString(s)); }

// The result refers into v and copies nothing, so it must not be used after v is changed or
// destroyed. The same holds for asArray.
const object& asObject(const value& v, std::string_view key) {
    if (!v.is_object()) fail(key, "an object");
    return v.get_object();
}

const array& asArray(const value& v, std::string_view key) {
    if (!v.is_array()) fail(key, "a list");
    return v.get_array();
}

QString asString(const value& v, std::string_view key) {
    if (!v.is_string()) fail(key, "a string");
    return toQString(v.get_string());
}

// Refuses every double, even an integral one: 5.0 fails here, while asTruncatedInt takes it.
std::int64_t asStrictInt(const value& v, std::string_view key) {
    if (v.is_int64()) return v.get_int64();
    if (v.is_uint64()) {
        // An unsigned value may exceed the signed range: 9223372036854775807 is accepted and
        // 9223372036854775808 refused.
        if (v.get_uint64() > std::uint64_t(INT64_MAX)) fail(key, "an integer within 64 bits");
        return std::int64_t(v.get_uint64());
    }
    fail(key, "an integer");
}

std::int64_t asTruncatedInt(const value& v, std::string_view key) {
    if (v.is_int64() || v.is_uint64()) return asStrictInt(v, key);
    if (v.is_double()) {
        // Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2.
        const double d = std::trunc(v.get_double());
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            fail(key, "a number within 64-bit integers");
        // The range check must come first, because converting a double that does not fit is
        // undefined behaviour. The lower bound, -2^63, does fit and is let through.
        return std::int64_t(d);
    }
    fail(key, "a number");
}

// Integers beyond 2^53 may be rounded to the nearest double.
double asReal(const value& v, std::string_view key) {
    if (v.is_double()) return v.get_double();
    if (v.is_int64()) return double(v.get_int64());
    if (v.is_uint64()) return double(v.get_uint64());
    fail(key, "a number");
}

bool asBool(const value& v, std::string_view key) {
    if (!v.is_bool()) fail(key, "a boolean");
    return v.get_bool();
}

bool has(const object& o, std::string_view key) { return find(o, key) != nullptr; }

// A member holding null counts as missing. has() and the read functions all build on this, so null
// and absent look the same to their callers.
const value* find(const object& o, std::string_view key) {
    const value* v = o.if_contains(key);
    if (v == nullptr || v->is_null()) return nullptr;
    return v;
}

// The reference points into o and is valid only while that member stays in place.
const value& readValue(const object& o, std::string_view key) {
    const value* v = find(o, key);
    if (v == nullptr) fail(key, "a value (missing or null)");
    return *v;
}

QString readString(const object& o, std::string_view key) { return asString(readValue(o, key), key); }
// None stands for a missing or null member only; a value of the wrong type still throws. The other
// optional readers follow the same rule.
std::optional<QString> readOptString(const object& o, std::string_view key) {
    const value* v = find(o, key);
    if (!v) return std::nullopt;
    return asString(*v, key);
}
std::int64_t readStrictInt(const object& o, std::string_view key) { return asStrictInt(readValue(o, key), key); }
std::optional<std::int64_t> readOptStrictInt(const object& o, std::string_view key) {
    const value* v = find(o, key);
    if (!v) return std::nullopt;
    return asStrictInt(*v, key);
}
std::int64_t readTruncatedInt(const object& o, std::string_view key) {
    return asTruncatedInt(readValue(o, key), key);
}
double readReal(const object& o, std::string_view key) { return asReal(readValue(o, key), key); }
bool readBool(const object& o, std::string_view key) { return asBool(readValue(o, key), key); }
std::optional<bool> readOptBool(const object& o, std::string_view key) {
    const value* v = find(o, key);
    if (!v) return std::nullopt;
    return asBool(*v, key);
}
const object& readObject(const object& o, std::string_view key) { return asObject(readValue(o, key), key); }
// Null when the member is missing or null, otherwise a pointer into o, which keeps ownership.
const object* readOptObject(const object& o, std::string_view key) {
    const value* v = find(o, key);
    if (!v) return nullptr;
    return &asObject(*v, key);
}
const array& readArray(const object& o, std::string_view key) { return asArray(readValue(o, key), key); }
const array* readOptArray(const object& o, std::string_view key) {
    const value* v = find(o, key);
    if (!v) return nullptr;
    return &asArray(*v, key);
}

namespace {
bool isNumber(const value& v) { return v.is_int64() || v.is_uint64() || v.is_double(); }

bool numbersEqual(const value& a, const value& b) {
    // One double is enough to compare both as doubles, which makes 1 equal to 1.0.
    if (a.is_double() || b.is_double()) return asReal(a) == asReal(b);
    if (a.is_int64() && b.is_int64()) return a.get_int64() == b.get_int64();
    if (a.is_uint64() && b.is_uint64()) return a.get_uint64() == b.get_uint64();
    const value& s = a.is_int64() ? a : b;
    const value& u = a.is_int64() ? b : a;
    // The sign is tested before the cast, since -1 would otherwise turn into the largest unsigned
    // value.
    return s.get_int64() >= 0 && std::uint64_t(s.get_int64()) == u.get_uint64();
}

// The seed and the new hash play different parts, so the order in which elements are combined
// matters.
std::size_t combine(std::size_t seed, std::size_t h) { return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }
}  // namespace

bool deepEqual(const value& a, const value& b) {
    // Numbers are handled before the kinds are compared, because equal numbers may be stored as
    // different kinds.
    if (isNumber(a) && isNumber(b)) return numbersEqual(a, b);
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case boost::json::kind::null: return true;
        case boost::json::kind::bool_: return a.get_bool() == b.get_bool();
        case boost::json::kind::string: return a.get_string() == b.get_string();
        case boost::json::kind::array: {
            const auto& x = a.get_array();
            const auto& y = b.get_array();
            if (x.size() != y.size()) return false;
            for (std::size_t i = 0; i < x.size(); ++i)
                if (!deepEqual(x[i], y[i])) return false;
            return true;
        }
        case boost::json::kind::object: {
            const auto& x = a.get_object();
            const auto& y = b.get_object();
            // Keys are unique within an object, so with equal sizes it is enough to look up each
            // entry of x in y. Order plays no part.
            if (x.size() != y.size()) return false;
            for (const auto& kv : x) {
                // if_contains is used instead of find, so a null member is kept apart from a
                // missing one.
                const value* other = y.if_contains(kv.key());
                if (!other || !deepEqual(kv.value(), *other)) return false;
            }
            return true;
        }
        default: return false;
    }
}

std::size_t deepHash(const value& v) {
    if (isNumber(v)) {
        // Each number is hashed as a double because deepEqual treats 1 and 1.0 as equal, and equal
        // values must have equal hashes.
        const double d = asReal(v);
        // 0.0 and -0.0 compare equal, so both are hashed as 0.0.
        return std::hash<double>{}(d == 0.0 ? 0.0 : d);
    }
    switch (v.kind()) {
        case boost::json::kind::null: return 0x51;
        case boost::json::kind::bool_: return v.get_bool() ? 0x71 : 0x72;
        case boost::json::kind::string:
            return std::hash<std::string_view>{}(std::string_view(v.get_string().data(), v.get_string().size()));
        case boost::json::kind::array: {
            std::size_t h = 0xa1;
            // List order counts in deepEqual, so the elements are mixed in one after another.
            for (const auto& e : v.get_array()) h = combine(h, deepHash(e));
            return h;
        }
        case boost::json::kind::object: {
            // Order-independent: sum the entry hashes.
            std::size_t h = 0x0b;
            // The key's hash is combined with its value's before adding, which ties each value to
            // its key.
            for (const auto& kv : v.get_object())
                h += combine(std::hash<std::string_view>{}(std::string_view(kv.key().data(), kv.key().size())),
                             deepHash(kv.value()));
            return h;
        }
        default: return 0;
    }
}

}  // namespace json
}  // namespace kelvaro
