#include "foundation/json_streamed_reader.h"

#include "foundation/json_exact_parse.h"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/value_stack.hpp>

#include <exception>
#include <optional>
#include <string>

namespace kelvaro::json {

namespace {

using boost::json::string_view;
using boost::system::error_code;

// Where the value being built ends: the whole root, a member of the root, or a member of the
// streamed container.
enum class Level { root = 0, rootMember = 1, streamedMember = 2 };

class StreamedHandler {
public:
    static constexpr std::size_t max_object_size = boost::json::object::max_size();
    static constexpr std::size_t max_array_size = boost::json::array::max_size();
    static constexpr std::size_t max_key_size = boost::json::string::max_size();
    static constexpr std::size_t max_string_size = boost::json::string::max_size();

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }

    bool on_object_begin(error_code& ec) { return _begin(true, ec); }
    bool on_object_end(std::size_t n, error_code& ec) {
        return _end(ec, [&] { _stack.push_object(n); });
    }
    bool on_array_begin(error_code& ec) { return _begin(false, ec); }
    bool on_array_end(std::size_t n, error_code& ec) {
        return _end(ec, [&] { _stack.push_array(n); });
    }

    bool on_key_part(string_view s, std::size_t, error_code&) {
        if (_building)
            _stack.push_chars(s);
        else
            _key.append(s.data(), s.size());
        return true;
    }
    bool on_key(string_view s, std::size_t, error_code&) {
        if (_building) {
            _stack.push_key(s);
        } else {
            _key.append(s.data(), s.size());
            _keyDone = true;
        }
        return true;
    }

    bool on_string_part(string_view s, std::size_t, error_code&) {
        _startScalar();
        _stack.push_chars(s);
        return true;
    }
    bool on_string(string_view s, std::size_t, error_code& ec) {
        return _scalar(ec, [&] { _stack.push_string(s); });
    }
    bool on_number_part(string_view s, error_code&) {
        _number.append(s.data(), s.size());
        return true;
    }
    bool on_int64(std::int64_t i, string_view, error_code& ec) {
        _number.clear();
        return _scalar(ec, [&] { _stack.push_int64(i); });
    }
    bool on_uint64(std::uint64_t u, string_view, error_code& ec) {
        _number.clear();
        return _scalar(ec, [&] { _stack.push_uint64(u); });
    }
    bool on_double(double d, string_view s, error_code& ec) {
        _number.append(s.data(), s.size());
        const bool read = detail::readExactDouble(_number, d, ec);
        _number.clear();
        if (!read) return false;
        return _scalar(ec, [&] { _stack.push_double(d); });
    }
    bool on_bool(bool b, error_code& ec) {
        return _scalar(ec, [&] { _stack.push_bool(b); });
    }
    bool on_null(error_code& ec) {
        return _scalar(ec, [&] { _stack.push_null(); });
    }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

    std::exception_ptr failure;

    StreamedObjectReader* reader = nullptr;

private:
    // Containers open, the root included.
    std::size_t _depth = 0;
    bool _building = false;
    Level _buildLevel = Level::root;
    // The key of the root member being read, and of the streamed member being read.
    std::string _rootKey;
    std::string _key;
    bool _keyDone = false;
    std::string _number;
    // The storage of the value being built: a resource of its own for each value, starting from
    // the same small first block. A released monotonic resource would keep the doubled size of
    // its next block, so each large value would double the next allocation until one failed.
    unsigned char _firstBlock[16 * 1024];
    std::optional<boost::json::monotonic_resource> _resource;
    unsigned char _stackBlock[4 * 1024];
    boost::json::value_stack _stack{boost::json::storage_ptr(), _stackBlock, sizeof _stackBlock};

    // A key just read at the root is the root member's.
    void _takeRootKey() {
        if (_keyDone && _depth == 1) {
            _rootKey = std::move(_key);
            _key.clear();
            _keyDone = false;
        }
    }

    void _startBuilding(Level level) {
        _building = true;
        _buildLevel = level;
        _resource.emplace(_firstBlock, sizeof _firstBlock);
        _stack.reset(boost::json::storage_ptr(&*_resource));
    }

    // Where a value starting now ends, when it is not inside one being built: any container
    // below the root that is not streamed is built whole.
    Level _levelHere() const {
        if (_depth == 0) return Level::root;
        if (_depth == 1) return Level::rootMember;
        return Level::streamedMember;
    }

    template <class F>
    bool _guarded(error_code& ec, F&& f) {
        try {
            f();
            return true;
        } catch (...) {
            failure = std::current_exception();
            ec = boost::json::error::syntax;
            return false;
        }
    }

    bool _begin(bool isObject, error_code& ec) {
        if (_building) {
            ++_depth;
            return true;
        }
        _takeRootKey();
        return _guarded(ec, [&] {
            if (_depth == 0 && isObject) {
                // The root object: its members are read one by one.
            } else if (_depth == 1 && reader->streams(_rootKey, isObject)) {
                reader->onStreamBegin(_rootKey, isObject);
            } else {
                _startBuilding(_levelHere());
            }
            ++_depth;
        });
    }

    template <class Push>
    bool _end(error_code& ec, Push&& push) {
        --_depth;
        if (!_building) {
            _key.clear();
            _keyDone = false;
            return true;
        }
        push();
        if (_depth != std::size_t(_buildLevel)) return true;
        return _finish(ec);
    }

    void _startScalar() {
        if (_building) return;
        _takeRootKey();
        _startBuilding(_levelHere());
    }

    template <class Push>
    bool _scalar(error_code& ec, Push&& push) {
        _startScalar();
        push();
        if (_depth != std::size_t(_buildLevel)) return true;
        return _finish(ec);
    }

    // The value built is complete: handed over, then its storage emptied.
    bool _finish(error_code& ec) {
        _building = false;
        const bool handed = _guarded(ec, [&] {
            boost::json::value built = _stack.release();
            switch (_buildLevel) {
                case Level::root:
                    reader->onOtherRoot(built);
                    break;
                case Level::rootMember:
                    reader->onMember(_rootKey, built);
                    break;
                case Level::streamedMember:
                    reader->onStreamedMember(_key, built);
                    break;
            }
        });
        _key.clear();
        _keyDone = false;
        _stack.reset();
        _resource.reset();
        return handed;
    }
};

}  // namespace

void readStreamed(std::string_view text, StreamedObjectReader& reader, std::size_t maxDepth) {
    readStreamed(std::span<const std::string_view>(&text, 1), reader, maxDepth);
}

void readStreamed(std::span<const std::string_view> pieces, StreamedObjectReader& reader, std::size_t maxDepth) {
    boost::json::parse_options options;
    options.max_depth = maxDepth;
    boost::json::basic_parser<StreamedHandler> parser(options);
    parser.handler().reader = &reader;
    error_code ec;
    for (std::size_t i = 0; i < pieces.size() && !ec; ++i) {
        const bool last = i + 1 == pieces.size();
        const std::size_t used = parser.write_some(!last, pieces[i].data(), pieces[i].size(), ec);
        if (parser.handler().failure) std::rethrow_exception(parser.handler().failure);
        if (!ec && used < pieces[i].size()) ec = boost::json::error::extra_data;
    }
    if (pieces.empty()) parser.write_some(false, "", 0, ec);
    if (!ec && !parser.done()) ec = boost::json::error::incomplete;
    // The error text of the parser never quotes the input.
    if (ec) throw JsonFormatError("invalid JSON: " + ec.message());
}

}  // namespace kelvaro::json
