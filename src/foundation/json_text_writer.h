#pragma once
// Compact JSON text written straight into one buffer, byte for byte as boost::json::serialize
// writes the same values: for documents too big to build as a tree before writing them.

#include <boost/json/fwd.hpp>

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelvaro::json {

// Commas and colons are placed by the writer; the caller opens and closes containers in order
// and gives every member of an object its key first.
class TextWriter {
public:
    // The buffer grows by doubling from the expected size; memory not written is never touched.
    explicit TextWriter(std::size_t expectedSize = 4096);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);

    // The text's UTF-8 as QString::toUtf8 gives it (a lone surrogate included), escaped.
    void string(const QString& text);
    void string(std::string_view utf8);
    void null();
    void boolean(bool b);
    void integer(std::int64_t i);
    // Any value, written by boost's own serializer.
    void value(const boost::json::value& v);
    // A value already written as compact JSON text (json::write), copied as it stands.
    void raw(std::string_view json) { _literal(json); }

    // The UTF-8 text written; the writer is left empty.
    QByteArray finish();

private:
    // Room for n more bytes at the end of the text.
    char* _room(std::size_t n) {
        if (std::size_t(_buffer.size()) - _length < n) _grow(n);
        return _buffer.data() + _length;
    }
    void _grow(std::size_t n);
    void _commit(const char* end) { _length = std::size_t(end - _buffer.constData()); }
    void _punctuation(char c);
    void _beforeValue() {
        if (_needsComma) _punctuation(',');
        _needsComma = true;
    }
    void _escapedUtf8(std::string_view utf8);
    void _literal(std::string_view text);

    QByteArray _buffer;
    std::size_t _length = 0;
    bool _needsComma = false;
};

}  // namespace kelvaro::json
