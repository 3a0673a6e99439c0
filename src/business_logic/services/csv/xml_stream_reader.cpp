/*
 * Drives expat over XML that arrives in pieces and hands elements and text to the virtual handlers
 * of a derived reader. An exception must not unwind through expat's C code, so the static
 * callbacks keep it in _failure and stop the parser, and _parsed() throws it again once XML_Parse
 * has returned. After a stop, feed() returns false and finish() does nothing.
 */
#include "business_logic/services/csv/xml_stream_reader.h"

#include "business_logic/services/csv/import_errors.h"

#include <expat.h>

#include <new>
#include <utility>

namespace kelvaro {

// The parser is created without namespace handling, so prefixes arrive in the names: "x:row" gives
// "row", "row" stays as it is.
std::string_view localName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

XmlStreamReader::XmlStreamReader(std::string what) : _parser(XML_ParserCreate(nullptr)), _what(std::move(what)) {
    if (!_parser) throw std::bad_alloc();
    XML_SetUserData(_parser, this);
    XML_SetElementHandler(_parser, &XmlStreamReader::_start, &XmlStreamReader::_end);
    XML_SetCharacterDataHandler(_parser, &XmlStreamReader::_text);
    XML_SetStartDoctypeDeclHandler(_parser, &XmlStreamReader::_doctype);
}

XmlStreamReader::~XmlStreamReader() {
    XML_ParserFree(_parser);
}

bool XmlStreamReader::feed(std::string_view piece) {
    if (_stopped) return false;
    return _parsed(XML_Parse(_parser, piece.data(), int(piece.size()), XML_FALSE));
}

// The empty last piece tells expat that the input has ended; without it, a part cut off inside an
// element would pass as complete.
void XmlStreamReader::finish() {
    if (_stopped) return;
    _parsed(XML_Parse(_parser, nullptr, 0, XML_TRUE));
}

// XML_Parse also reports an error after stop(), so the kept exception, the document type and the
// wanted stop are looked at before the status; otherwise a reader that stops early would be
// refused as malformed XML.
bool XmlStreamReader::_parsed(int status) {
    if (_failure) std::rethrow_exception(std::exchange(_failure, nullptr));
    if (_declaresDoctype)
        refuseImportFile(ImportFileProblem::damaged, _what + " declares a document type, which a workbook never does");
    if (_stopped) return false;
    if (status == XML_STATUS_ERROR)
        refuseImportFile(ImportFileProblem::damaged,
                         _what + " is not well-formed XML (" + XML_ErrorString(XML_GetErrorCode(_parser)) + ")");
    return true;
}

void XmlStreamReader::stop() {
    if (_stopped) return;
    _stopped = true;
    XML_StopParser(_parser, XML_FALSE);
}

const char* XmlStreamReader::attribute(const char* const* attributes, std::string_view name) {
    // Names and values alternate, and a null name ends the array.
    for (const char* const* a = attributes; a[0]; a += 2)
        if (localName(a[0]) == name) return a[1];
    return nullptr;
}

void XmlStreamReader::_start(void* self, const char* name, const char** attributes) {
    auto* reader = static_cast<XmlStreamReader*>(self);
    try {
        reader->onStart(localName(name), attributes);
    } catch (...) {
        reader->_failure = std::current_exception();
        reader->stop();
    }
}

void XmlStreamReader::_end(void* self, const char* name) {
    auto* reader = static_cast<XmlStreamReader*>(self);
    try {
        reader->onEnd(localName(name));
    } catch (...) {
        reader->_failure = std::current_exception();
        reader->stop();
    }
}

void XmlStreamReader::_text(void* self, const char* text, int length) {
    auto* reader = static_cast<XmlStreamReader*>(self);
    try {
        reader->onText(std::string_view(text, std::size_t(length)));
    } catch (...) {
        reader->_failure = std::current_exception();
        reader->stop();
    }
}

void XmlStreamReader::_doctype(void* self, const char*, const char*, const char*, int) {
    auto* reader = static_cast<XmlStreamReader*>(self);
    reader->_declaresDoctype = true;
    reader->stop();
}

}  // namespace kelvaro
