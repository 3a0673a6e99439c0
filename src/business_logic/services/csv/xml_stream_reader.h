#pragma once
// An XML part of an import file read as it comes, element by element (expat): no tree of it is
// ever built, so a part of tens of megabytes costs little more than its reading, and a reader that
// has what it wants stops there.

#include <exception>
#include <string>
#include <string_view>

struct XML_ParserStruct;

namespace kelvaro {

class XmlStreamReader {
public:
    // `what` names the part in the failures' texts.
    explicit XmlStreamReader(std::string what);
    virtual ~XmlStreamReader();
    XmlStreamReader(const XmlStreamReader&) = delete;
    XmlStreamReader& operator=(const XmlStreamReader&) = delete;

    // Reads the next piece of the part; false once the reader wants no more of it. What the
    // handlers throw comes out here. ImportFileRefusedException (damaged) for text that is not
    // well-formed XML, or that declares a document type: no part of a workbook has one, and its
    // declarations would decide what the cells say.
    bool feed(std::string_view piece);
    // The part has ended: the same failures for what was left unfinished.
    void finish();

protected:
    // Element names and attribute names are given without their namespace prefix.
    virtual void onStart(std::string_view name, const char* const* attributes) = 0;
    virtual void onEnd(std::string_view name) = 0;
    // Character data of the element open, in pieces (UTF-8).
    virtual void onText(std::string_view text) = 0;
    // Nothing more of the part is wanted.
    void stop();

    // The value of the attribute of that local name, or null.
    static const char* attribute(const char* const* attributes, std::string_view name);

private:
    static void _start(void* self, const char* name, const char** attributes);
    static void _end(void* self, const char* name);
    static void _text(void* self, const char* text, int length);
    static void _doctype(void* self, const char*, const char*, const char*, int);
    bool _parsed(int status);

    XML_ParserStruct* _parser;
    std::string _what;
    // A handler's failure, thrown again once the parser has returned: nothing is thrown through it.
    std::exception_ptr _failure;
    bool _stopped = false;
    bool _declaresDoctype = false;
};

// The local part of an XML name ("x:row" → "row").
std::string_view localName(std::string_view name);

}  // namespace kelvaro
