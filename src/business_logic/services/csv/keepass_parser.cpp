#include "business_logic/services/csv/keepass_parser.h"

#include "business_logic/external_models/totp/totp_url_descriptor.h"
#include "business_logic/services/csv/import_errors.h"
#include "foundation/exceptions/export_exceptions.h"

#include <QHash>

#include <pugixml.hpp>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvaro {

namespace {

bool named(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

pugi::xml_node firstChild(const pugi::xml_node& parent, const char* name) {
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling())
        if (named(node, name)) return node;
    return {};
}

// Every text and CDATA node under the element, in document order, walked without recursion.
QString textUnder(const pugi::xml_node& element) {
    QByteArray utf8;
    pugi::xml_node node = element.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) utf8 += node.value();
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != element && !node.next_sibling()) node = node.parent();
        if (!node || node == element) break;
        node = node.next_sibling();
    }
    return QString::fromUtf8(utf8);
}

CSVParseResult entryRow(const pugi::xml_node& entry, const QString& path) {
    QHash<QString, QString> strings;
    for (pugi::xml_node string = entry.first_child(); string; string = string.next_sibling()) {
        if (!named(string, "String")) continue;
        const pugi::xml_node key = firstChild(string, "Key");
        const pugi::xml_node value = firstChild(string, "Value");
        if (!key) refuseImportFile(ImportFileProblem::damaged, "a KeePass entry has a String without Key");
        if (!value) refuseImportFile(ImportFileProblem::damaged, "a KeePass entry has a String without Value");
        strings.insert(textUnder(key), textUnder(value));
    }
    const auto get = [&strings](const char* key) { return strings.value(QString::fromLatin1(key)); };
    const auto optional = [&strings](const char* key) -> std::optional<QString> {
        const auto found = strings.constFind(QString::fromLatin1(key));
        if (found == strings.constEnd()) return std::nullopt;
        return *found;
    };

    CSVParseResultInternetAccount row;
    row.folder = path;
    row.note = get("Notes");
    row.name = get("Title");
    const QString url = get("URL");
    if (!url.isEmpty()) row.urls = QStringList{url};
    row.username = get("UserName");
    row.password = get("Password");
    // KeePass keeps the settings in "TimeOtp-" strings; other programs of its family keep the
    // whole otpauth address in one "otp" string.
    if (const auto secret = optional("TimeOtp-Secret-Base32")) {
        row.totp = TotpUrlDescriptor::fromKeepass(optional("TimeOtp-Algorithm"), optional("TimeOtp-Length"),
                                                  optional("TimeOtp-Period"), secret)
                       .toOtpauthUrl();
    } else {
        row.totp = get("otp");
    }
    return row;
}

// The entries under the element and under its groups, in document order, each in the folder
// path of its groups. Groups nest as deep as the file says: the walk keeps its own stack rather
// than recursing, and one path that each group extends while it is visited (a copy per level
// would grow with the square of the depth).
void _recursivelyParseGroup(const pugi::xml_node& element, std::vector<CSVParseResult>& results, QString path) {
    struct Level {
        pugi::xml_node next;   // the next child to visit
        qsizetype pathLength;  // the path's length before this level's group extended it
    };
    std::vector<Level> stack{{element.first_child(), path.size()}};
    while (!stack.empty()) {
        if (!stack.back().next) {
            path.truncate(stack.back().pathLength);
            stack.pop_back();
            continue;
        }
        const pugi::xml_node node = stack.back().next;
        stack.back().next = node.next_sibling();
        if (named(node, "Group")) {
            const qsizetype before = path.size();
            if (const pugi::xml_node name = firstChild(node, "Name")) {
                QString levelName = textUnder(name);
                levelName.replace(QLatin1Char('/'), QLatin1Char('\\'));
                if (!path.isEmpty()) path += QLatin1Char('/');
                path += levelName;
            }
            stack.push_back({node.first_child(), before});
        } else if (named(node, "Entry")) {
            results.push_back(entryRow(node, path));
        }
    }
}

}  // namespace

std::vector<CSVParseResult> parseKeepassXML(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    pugi::xml_document document;
    // With the document type parsed, its presence can be refused: a KeePass export has none, and
    // one would only serve to declare entities (external ones, or nested ones that multiply).
    const pugi::xml_parse_result parsed = document.load_buffer(
        utf8.constData(), std::size_t(utf8.size()), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
    if (!parsed)
        refuseImportFile(ImportFileProblem::damaged,
                         std::string("the file is not well-formed XML (") + parsed.description() + ")");
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_doctype)
            refuseImportFile(ImportFileProblem::damaged,
                             "the XML file declares a document type, which a KeePass export never does");

    const pugi::xml_node top = document.document_element();
    if (!named(top, "KeePassFile")) throw NotKeepassFileException();

    std::vector<CSVParseResult> results;
    const pugi::xml_node root = firstChild(top, "Root");
    if (!root) return results;

    _recursivelyParseGroup(root, results, QString());
    return results;
}

}  // namespace kelvaro
