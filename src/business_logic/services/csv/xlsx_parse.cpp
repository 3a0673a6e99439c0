#include "business_logic/services/csv/xlsx_parse.h"

#include "business_logic/services/csv/csv_parse.h"
#include "business_logic/services/csv/import_columns.h"
#include "business_logic/services/csv/import_errors.h"
#include "business_logic/services/csv/xlsx_encode.h"
#include "business_logic/services/csv/zip_archive_reader.h"

#include <QHash>
#include <QStringList>

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace kelvaro {

namespace {

// Workbooks name their parts through relationships of these types (the namespace differs between
// the transitional and the strict schema, the last segment does not).
bool relationshipTypeIs(const char* type, const char* lastSegment) {
    const char* slash = std::strrchr(type, '/');
    return slash && std::strcmp(slash + 1, lastSegment) == 0;
}

// The local name of an element (workbooks may prefix the main namespace).
const char* localName(const pugi::xml_node& node) {
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool named(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(localName(node), name) == 0;
}

pugi::xml_node child(const pugi::xml_node& parent, const char* name) {
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling())
        if (named(node, name)) return node;
    return {};
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

// Workbook text writes the characters XML cannot hold (a CR, a tab, ...) as "_xHHHH_", and a
// text that looks like one with its "_" so written ("_x005F_x000D_"); spreadsheets show the
// characters.
QString unescapedCellText(QString t) {
    qsizetype at = t.indexOf(QLatin1String("_x"));
    if (at < 0) return t;
    QString result;
    result.reserve(t.size());
    qsizetype from = 0;
    for (; at >= 0 && at + 7 <= t.size(); at = t.indexOf(QLatin1String("_x"), at)) {
        int code = 0;
        bool escape = t[at + 6] == QLatin1Char('_');
        for (qsizetype k = at + 2; escape && k < at + 6; ++k) {
            const int digit = hexValue(t[k]);
            escape = digit >= 0;
            code = code * 16 + digit;
        }
        if (!escape) {
            ++at;
            continue;
        }
        result += QStringView(t).mid(from, at - from);
        result += QChar(char16_t(code));
        at += 7;
        from = at;
    }
    result += QStringView(t).mid(from);
    return result;
}

pugi::xml_document parsePart(const QByteArray& content, const std::string& what) {
    pugi::xml_document document;
    // No document type, no entities beyond the predefined ones: pugixml never loads anything.
    const pugi::xml_parse_result parsed =
        document.load_buffer(content.constData(), std::size_t(content.size()),
                             pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_utf8);
    if (!parsed)
        refuseImportFile(ImportFileProblem::damaged, what + " is not well-formed XML (" + parsed.description() + ")");
    return document;
}

// The text of a string item or inline string: its own text, or its runs of rich text, without
// the phonetic guides.
QString stringItemText(const pugi::xml_node& item) {
    if (const pugi::xml_node t = child(item, "t")) return unescapedCellText(text(t.text().get()));
    QString result;
    for (pugi::xml_node run = item.first_child(); run; run = run.next_sibling()) {
        if (!named(run, "r")) continue;
        if (const pugi::xml_node t = child(run, "t")) result += text(t.text().get());
    }
    return unescapedCellText(result);
}

// "A1" → column 0; none for a reference without letters or past the widest sheet.
std::optional<std::size_t> columnOfReference(const char* reference) {
    std::size_t column = 0;
    std::size_t letters = 0;
    for (const char* c = reference; *c >= 'A' && *c <= 'Z'; ++c) {
        column = column * 26 + std::size_t(*c - 'A' + 1);
        if (++letters > 3) return std::nullopt;
    }
    if (letters == 0) return std::nullopt;
    return column - 1;
}

struct Workbook {
    ZipArchiveReader archive;
    ImportLimits limits;
    // Each cut to the longest value handed on: a reference copies no text.
    QStringList sharedStrings;
    // The text handed on so far, each use of a shared string counted.
    std::int64_t textRead = 0;

    Workbook(const QByteArray& bytes, const ImportLimits& limits) : archive(bytes, kMaxWorkbookSize), limits(limits) {}

    // Absent, a part the workbook cannot do without means the file is no workbook (main) or a
    // damaged one.
    enum class Need { optional, main, sheet };
    pugi::xml_document part(const QString& name, Need need) {
        const std::optional<QByteArray> content = archive.read(name, kMaxWorkbookPartSize);
        if (!content) {
            if (need == Need::main)
                refuseImportFile(ImportFileProblem::notAWorkbook, "the archive has no part " + name.toStdString());
            if (need == Need::sheet)
                refuseImportFile(ImportFileProblem::damaged, "the workbook has no part " + name.toStdString());
            return {};
        }
        return parsePart(*content, "workbook part " + name.toStdString());
    }

    // A fresh copy when cut: the long text is freed, not kept as spare capacity.
    QString cut(QString value) const {
        if (value.size() > limits.maxValueLength) return value.first(limits.maxValueLength + 1);
        return value;
    }

    // The value as it is handed on, counted against the workbook's text before anything works
    // on it.
    QString handOn(QString value) {
        value = cut(std::move(value));
        textRead += value.size();
        if (textRead > limits.maxRepeatedText)
            refuseImportFile(ImportFileProblem::tooLarge,
                             "the cells of the workbook give more than " + std::to_string(limits.maxRepeatedText) +
                                 " characters of text, each use of a shared string counted");
        return value;
    }
};

// A part named by a relationship of the workbook: relative to the workbook's folder, or from the
// archive's root when it starts with "/".
QString partPath(const char* target) {
    const QString path = text(target);
    if (path.startsWith(QLatin1Char('/'))) return path.mid(1);
    return QStringLiteral("xl/") + path;
}

QString cellText(const pugi::xml_node& cell, const Workbook& workbook) {
    const char* type = cell.attribute("t").as_string("n");
    if (std::strcmp(type, "inlineStr") == 0) {
        const pugi::xml_node is = child(cell, "is");
        return is ? stringItemText(is) : QString();
    }
    const pugi::xml_node v = child(cell, "v");
    if (!v) return {};
    const char* value = v.text().get();
    if (std::strcmp(type, "s") == 0) {
        char* end = nullptr;
        const unsigned long index = std::strtoul(value, &end, 10);
        if (end == value || *end != '\0' || index >= static_cast<unsigned long>(workbook.sharedStrings.size()))
            refuseImportFile(ImportFileProblem::damaged, "a cell refers to a shared string the workbook does not have");
        return workbook.sharedStrings[qsizetype(index)];
    }
    if (std::strcmp(type, "b") == 0)
        return std::strcmp(value, "0") == 0 ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
    return text(value);
}

// The value of a cell as text, cut and counted.
QString cellValue(const pugi::xml_node& cell, Workbook& workbook) {
    return workbook.handOn(cellText(cell, workbook));
}

bool isTextCell(const pugi::xml_node& cell) {
    const char* type = cell.attribute("t").as_string("n");
    return std::strcmp(type, "s") == 0 || std::strcmp(type, "inlineStr") == 0 || std::strcmp(type, "str") == 0;
}

// The cells of one row by column; a cell without reference follows the previous one.
std::map<std::size_t, pugi::xml_node> cellsOf(const pugi::xml_node& row) {
    std::map<std::size_t, pugi::xml_node> cells;
    std::size_t next = 0;
    for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
        if (!named(cell, "c")) continue;
        std::size_t column = next;
        if (const pugi::xml_attribute reference = cell.attribute("r")) {
            const auto parsed = columnOfReference(reference.value());
            if (!parsed)
                refuseImportFile(ImportFileProblem::damaged, "a cell reference of the workbook cannot be read");
            column = *parsed;
        }
        if (column >= std::size_t(kMaxImportColumns))
            refuseImportFile(ImportFileProblem::damaged,
                             "a sheet is wider than " + std::to_string(kMaxImportColumns) + " columns");
        cells[column] = cell;
        next = column + 1;
    }
    return cells;
}

void readSheet(const pugi::xml_node& sheetData, Workbook& workbook, std::vector<CSVParseResult>& results) {
    std::optional<ImportColumns> columns;
    // Our own export joins the addresses of a cell with line feeds alone (an address holding a
    // comma stays whole), and tells its kinds of row apart its own way.
    bool ownExport = false;
    std::size_t nextRow = 1;
    for (pugi::xml_node row = sheetData.first_child(); row; row = row.next_sibling()) {
        if (!named(row, "row")) continue;
        const std::size_t number = row.attribute("r").as_ullong(nextRow);
        nextRow = number + 1;
        const auto cells = cellsOf(row);
        if (!columns) {
            // The first row of the sheet is its header; a sheet whose first row is missing has
            // no named column.
            if (number == 1) {
                const std::size_t width = cells.empty() ? 0 : cells.rbegin()->first + 1;
                const auto headerCell = [&cells, &workbook](std::size_t j) -> std::optional<QString> {
                    const auto found = cells.find(j);
                    if (found == cells.end() || !isTextCell(found->second)) return std::nullopt;
                    return cellValue(found->second, workbook);
                };
                columns = ImportColumns::fromHeader(width, headerCell);
                ownExport = width == kExportXlsxHeader.size();
                for (std::size_t j = 0; ownExport && j < width; ++j)
                    ownExport = headerCell(j) == QLatin1String(kExportXlsxHeader[j]);
                continue;
            }
            columns = ImportColumns();
        }
        if (!columns->any()) return;
        ImportRowTexts texts;
        for (std::size_t f = 0; f < kImportFieldCount; ++f) {
            const auto& column = columns->columnOf(static_cast<ImportField>(f));
            if (!column) continue;
            if (const auto found = cells.find(*column); found != cells.end())
                texts[f] = cellValue(found->second, workbook);
        }
        if (ownExport)
            addEntry(results, classifyOwnExportRow(std::move(texts), kExportXlsxUrlSeparator), workbook.limits);
        else if (auto parsed = classifyImportRow(std::move(texts)))
            addEntry(results, std::move(*parsed), workbook.limits);
    }
}

}  // namespace

std::vector<CSVParseResult> parseXlsx(const QByteArray& bytes, const ImportLimits& limits) {
    Workbook workbook(bytes, limits);

    const pugi::xml_document book = workbook.part(QStringLiteral("xl/workbook.xml"), Workbook::Need::main);
    const pugi::xml_document relationships =
        workbook.part(QStringLiteral("xl/_rels/workbook.xml.rels"), Workbook::Need::main);

    QHash<QString, QString> targets;
    for (pugi::xml_node relationship = child(relationships, "Relationships").first_child(); relationship;
         relationship = relationship.next_sibling()) {
        if (!named(relationship, "Relationship")) continue;
        const char* type = relationship.attribute("Type").value();
        const QString target = partPath(relationship.attribute("Target").value());
        if (relationshipTypeIs(type, "sharedStrings")) {
            const pugi::xml_document strings = workbook.part(target, Workbook::Need::optional);
            for (pugi::xml_node item = child(strings, "sst").first_child(); item; item = item.next_sibling())
                if (named(item, "si")) workbook.sharedStrings.append(workbook.cut(stringItemText(item)));
        } else if (relationshipTypeIs(type, "worksheet")) {
            targets.insert(text(relationship.attribute("Id").value()), target);
        }
    }

    std::vector<CSVParseResult> results;
    const pugi::xml_node sheets = child(child(book, "workbook"), "sheets");
    for (pugi::xml_node sheet = sheets.first_child(); sheet; sheet = sheet.next_sibling()) {
        if (!named(sheet, "sheet")) continue;
        // The relationship id is in the relationships namespace, whatever its prefix.
        QString id;
        for (pugi::xml_attribute attribute = sheet.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const char* name = attribute.name();
            const char* colon = std::strchr(name, ':');
            if (colon && std::strcmp(colon + 1, "id") == 0) id = text(attribute.value());
        }
        // Chart sheets and dialog sheets hold no cells.
        const auto target = targets.constFind(id);
        if (target == targets.constEnd()) continue;
        const pugi::xml_document worksheet = workbook.part(*target, Workbook::Need::sheet);
        readSheet(child(child(worksheet, "worksheet"), "sheetData"), workbook, results);
    }
    return results;
}

}  // namespace kelvaro
