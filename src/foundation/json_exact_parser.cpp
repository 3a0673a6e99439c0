// The document reader: Boost.JSON's parser with every real number read exactly. Boost 1.81
// rounds a long mantissa or a large exponent through double arithmetic, so a value it reads,
// written back with the shortest digits, could read as another value; std::from_chars rounds
// correctly, and the shortest digits of a correctly read value read back to it.
#include "foundation/json_exact_parse.h"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/value_stack.hpp>

#include <charconv>
#include <cmath>
#include <string>

namespace kelvaro::json {

namespace {

using boost::json::string_view;
using boost::system::error_code;

// Builds the value as Boost's own parser does, keeping the text of each number.
struct ExactHandler {
    static constexpr std::size_t max_object_size = boost::json::object::max_size();
    static constexpr std::size_t max_array_size = boost::json::array::max_size();
    static constexpr std::size_t max_key_size = boost::json::string::max_size();
    static constexpr std::size_t max_string_size = boost::json::string::max_size();

    explicit ExactHandler(boost::json::storage_ptr storage) : st(std::move(storage)) {}

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_object_begin(error_code&) { return true; }
    bool on_object_end(std::size_t n, error_code&) {
        st.push_object(n);
        return true;
    }
    bool on_array_begin(error_code&) { return true; }
    bool on_array_end(std::size_t n, error_code&) {
        st.push_array(n);
        return true;
    }
    bool on_key_part(string_view s, std::size_t, error_code&) {
        st.push_chars(s);
        return true;
    }
    bool on_key(string_view s, std::size_t, error_code&) {
        st.push_key(s);
        return true;
    }
    bool on_string_part(string_view s, std::size_t, error_code&) {
        st.push_chars(s);
        return true;
    }
    bool on_string(string_view s, std::size_t, error_code&) {
        st.push_string(s);
        return true;
    }
    bool on_number_part(string_view s, error_code&) {
        number.append(s.data(), s.size());
        return true;
    }
    bool on_int64(std::int64_t i, string_view, error_code&) {
        number.clear();
        st.push_int64(i);
        return true;
    }
    bool on_uint64(std::uint64_t u, string_view, error_code&) {
        number.clear();
        st.push_uint64(u);
        return true;
    }
    bool on_double(double d, string_view s, error_code& ec) {
        number.append(s.data(), s.size());
        const bool read = detail::readExactDouble(number, d, ec);
        number.clear();
        if (!read) return false;
        st.push_double(d);
        return true;
    }
    bool on_bool(bool b, error_code&) {
        st.push_bool(b);
        return true;
    }
    bool on_null(error_code&) {
        st.push_null();
        return true;
    }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

    boost::json::value_stack st;
    std::string number;
};

}  // namespace

bool detail::readExactDouble(const std::string& digits, double& d, error_code& ec) {
    double exact = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), exact);
    // Out of range: Boost's value (an infinity or a zero) stands.
    if (error == std::errc() && end == digits.data() + digits.size()) d = exact;
    // JSON has no infinities: a number beyond the range of a double could not be written
    // back as itself, so the document is refused rather than read as another value.
    if (!std::isfinite(d)) {
        ec = boost::json::error::exponent_overflow;
        return false;
    }
    return true;
}

std::optional<value> tryParse(std::string_view text, boost::json::storage_ptr storage, std::size_t maxDepth,
                              boost::system::error_code* failure) {
    boost::json::parse_options options;
    options.max_depth = maxDepth;
    boost::json::basic_parser<ExactHandler> parser(options, boost::json::storage_ptr());
    parser.handler().st.reset(std::move(storage));
    error_code ec;
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    if (!ec && used < text.size()) ec = boost::json::error::extra_data;
    if (!ec && !parser.done()) ec = boost::json::error::incomplete;
    if (ec) {
        if (failure) *failure = ec;
        return std::nullopt;
    }
    return parser.handler().st.release();
}

}  // namespace kelvaro::json
