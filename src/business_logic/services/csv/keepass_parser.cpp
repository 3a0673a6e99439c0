#include "business_logic/services/csv/keepass_parser.h"

#include "business_logic/external_models/elements/element_id.h"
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
// than recursing. Each level holds its group's path once, which the entries directly in it share;
// past the deepest level a path takes, a group shares its parent's.
void _recursivelyParseGroup(const pugi::xml_node& element, std::vector<CSVParseResult>& results,
                            const ImportLimits& limits) {
    struct Level {
        pugi::xml_node next;  // the next child to visit
        QString path;
        std::size_t depth;  // the levels of the path
    };
    std::int64_t pathText = 0;
    std::vector<Level> stack{{element.first_child(), QString(), 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (!level.next) {
            stack.pop_back();
            continue;
        }
        const pugi::xml_node node = level.next;
        level.next = node.next_sibling();
        if (named(node, "Group")) {
            Level group{node.first_child(), level.path, level.depth};
            if (level.depth <= kMaxFolderDepth) {
                if (const pugi::xml_node name = firstChild(node, "Name")) {
                    QString levelName = textUnder(name);
                    if (!levelName.isEmpty()) {
                        levelName.replace(QLatin1Char('/'), QLatin1Char('\\'));
                        group.path = level.path.isEmpty() ? levelName : level.path + QLatin1Char('/') + levelName;
                        ++group.depth;
                        pathText += group.path.size();
                        if (pathText > limits.maxRepeatedText)
                            refuseImportFile(ImportFileProblem::tooLarge,
                                             "the folder paths of the KeePass groups give more than " +
                                                 std::to_string(limits.maxRepeatedText) + " characters of text");
                    }
                }
            }
            stack.push_back(std::move(group));  // `level` is not used after this
        } else if (named(node, "Entry")) {
            addEntry(results, entryRow(node, level.path), limits);
        }
    }
}

}  // namespace

std::vector<CSVParseResult> parseKeepassXML(const QString& text, const ImportLimits& limits) {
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

    _recursivelyParseGroup(root, results, limits);
    return results;
}

}  // namespace kelvaro
