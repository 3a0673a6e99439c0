#pragma once
// Documents with several readers (server answers, vault contents): the first byte of the
// input picks the reader, the rest is the body.

#include "foundation/exceptions/kelvaro_exception.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/json_input.h"

#include <boost/json/object.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace kelvaro::fuzz {

struct AnswerReader {
    const char* name;
    void (*read)(const boost::json::object& body);
};

// A record read and written reads again and writes the same document. Contents whose
// repeated ids are repaired at reading settle one reading later (the password history of
// a moved account is filled in then), and must not change after that.
template <class Record>
void readWriteRead(const boost::json::object& body) {
    const boost::json::object written = Record::fromJson(body).toJson();
    const boost::json::object rewritten = Record::fromJson(written).toJson();
    if (json::deepEqual(rewritten, written)) return;
    KELVARO_FUZZ_CHECK(json::deepEqual(Record::fromJson(rewritten).toJson(), rewritten));
}

// Readers refuse a malformed answer with a typed error (JsonFormatError and the other
// runtime errors of the records, or one of the program's exceptions); anything else escapes.
inline int readAnswer(std::span<const AnswerReader> readers, const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const AnswerReader& reader = readers[data[0] % readers.size()];
    const auto body = jsonObjectOf(asText(data + 1, size - 1));
    if (!body) return 0;
    try {
        reader.read(*body);
    } catch (const std::runtime_error&) {
    } catch (const KelvaroException&) {
    }
    return 0;
}

}  // namespace kelvaro::fuzz
