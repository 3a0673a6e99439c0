#include "business_logic/services/csv/xlsx_parse.h"

#include "business_logic/services/csv/csv_parse.h"
#include "business_logic/services/csv/import_columns.h"
#include "business_logic/services/csv/import_errors.h"
#include "business_logic/services/csv/xlsx_encode.h"
#include "business_logic/services/csv/xml_stream_reader.h"
#include "business_logic/services/csv/zip_archive_reader.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvaro {

namespace {

// Workbooks name their parts through relationships of these types (the namespace differs between
// the transitional and the strict schema, the last segment does not).
bool relationshipTypeIs(const char* type, const char* lastSegment) {
    const char* slash = std::strrchr(type, '/');
    return slash && std::strcmp(slash + 1, lastSegment) == 0;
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

// A part named by a relationship of the workbook: relative to the workbook's folder, or from the
// archive's root when it starts with "/".
QString partPath(const char* target) {
    const QString path = QString::fromUtf8(target);
    if (path.startsWith(QLatin1Char('/'))) return path.mid(1);
    return QStringLiteral("xl/") + path;
}

// The character data of an element, kept up to what can give one character more than the longest
// value once unescaped (an escape of seven bytes, "_xHHHH_", gives one character): a longer text
// still reads as too long, and the rest of it is never held.
class TextGatherer {
public:
    explicit TextGatherer(qsizetype maxValueLength)
        : _maxBytes(maxValueLength >= std::numeric_limits<qsizetype>::max() / 8 ? std::numeric_limits<qsizetype>::max()
                                                                                : 7 * (maxValueLength + 1)) {}
    void add(std::string_view piece) {
        const qsizetype room = _maxBytes - _utf8.size();
        if (room > 0) _utf8.append(piece.data(), std::min<qsizetype>(room, qsizetype(piece.size())));
    }
    QString text() const { return QString::fromUtf8(_utf8); }
    void clear() { _utf8.clear(); }

private:
    qsizetype _maxBytes;
    QByteArray _utf8;
};

// The text of a string item (a shared string, an inline string), gathered as the item is read:
// its own text, or its runs of rich text, without the phonetic guides.
class StringItem {
public:
    explicit StringItem(qsizetype maxValueLength) : _plain(maxValueLength), _runs(maxValueLength) {}

    void clear() {
        _plain.clear();
        _runs.clear();
        _hasPlain = _plainDone = _inRun = false;
        _into = nullptr;
    }
    // An element of the item starts, `depth` levels below it (1: a child of the item).
    void start(std::string_view name, int depth) {
        if (depth == 1 && name == "t") {
            _hasPlain = true;
            // The item's first text only.
            if (!_plainDone) _into = &_plain;
        } else if (depth == 1 && name == "r") {
            _inRun = true;
        } else if (depth == 2 && _inRun && name == "t") {
            _into = &_runs;
        }
    }
    void end(std::string_view name, int depth) {
        if (depth == 1 && name == "t") _plainDone = true;
        if (depth == 1 && name == "r") _inRun = false;
        _into = nullptr;
    }
    void text(std::string_view piece) {
        if (_into) _into->add(piece);
    }
    QString value() const { return unescapedCellText(_hasPlain ? _plain.text() : _runs.text()); }

private:
    TextGatherer _plain, _runs;
    bool _hasPlain = false, _plainDone = false, _inRun = false;
    TextGatherer* _into = nullptr;
};

struct Workbook {
    ZipArchiveReader archive;
    ImportLimits limits;
    // Each cut to the longest value handed on: a reference copies no text.
    QStringList sharedStrings;
    // The text handed on so far, each use of a shared string counted.
    std::int64_t textRead = 0;

    Workbook(const QByteArray& bytes, const ImportLimits& limits) : archive(bytes, kMaxWorkbookSize), limits(limits) {}

    // A fresh copy when cut: the long text is freed, not kept as spare capacity. A value already
    // cut (a shared string) is handed on as it is, with no copy for each use.
    QString cut(QString value) const {
        if (value.size() > limits.maxValueLength + 1) return value.first(limits.maxValueLength + 1);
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

    // Reads a part through the reader, as it inflates; false when the archive has no such part.
    bool read(const QString& name, XmlStreamReader& reader) {
        const bool found =
            archive.read(name, kMaxWorkbookPartSize, [&reader](std::string_view piece) { return reader.feed(piece); });
        if (found) reader.finish();
        return found;
    }
};

std::string partName(const QString& path) {
    return "workbook part " + path.toStdString();
}

// The relationship ids of the sheets, in the workbook's order.
class BookReader final : public XmlStreamReader {
public:
    BookReader() : XmlStreamReader(partName(QStringLiteral("xl/workbook.xml"))) {}
    QStringList sheetIds;

protected:
    void onStart(std::string_view name, const char* const* attributes) override {
        ++_depth;
        _names.push_back(std::string(name));
        if (_depth != 3 || name != "sheet" || _names[0] != "workbook" || _names[1] != "sheets") return;
        // The relationship id is in the relationships namespace, whatever its prefix.
        QString id;
        for (const char* const* a = attributes; a[0]; a += 2) {
            const char* colon = std::strchr(a[0], ':');
            if (colon && std::strcmp(colon + 1, "id") == 0) id = QString::fromUtf8(a[1]);
        }
        sheetIds << id;
    }
    void onEnd(std::string_view) override {
        --_depth;
        _names.pop_back();
    }
    void onText(std::string_view) override {}

private:
    int _depth = 0;
    std::vector<std::string> _names;
};

// The parts the workbook's relationships name: its sheets by relationship id, its shared strings.
class RelationshipsReader final : public XmlStreamReader {
public:
    RelationshipsReader() : XmlStreamReader(partName(QStringLiteral("xl/_rels/workbook.xml.rels"))) {}
    QHash<QString, QString> sheets;
    std::optional<QString> sharedStrings;

protected:
    void onStart(std::string_view name, const char* const* attributes) override {
        ++_depth;
        if (_depth == 1) _inRelationships = name == "Relationships";
        if (_depth != 2 || !_inRelationships || name != "Relationship") return;
        const char* type = attribute(attributes, "Type");
        const char* target = attribute(attributes, "Target");
        const char* id = attribute(attributes, "Id");
        if (!type) return;
        if (relationshipTypeIs(type, "sharedStrings")) {
            if (!sharedStrings) sharedStrings = partPath(target ? target : "");
        } else if (relationshipTypeIs(type, "worksheet")) {
            const QString key = QString::fromUtf8(id ? id : "");
            if (!sheets.contains(key)) sheets.insert(key, partPath(target ? target : ""));
        }
    }
    void onEnd(std::string_view) override { --_depth; }
    void onText(std::string_view) override {}

private:
    int _depth = 0;
    bool _inRelationships = false;
};

// The shared strings, each cut to one character past the longest value.
class SharedStringsReader final : public XmlStreamReader {
public:
    SharedStringsReader(const QString& path, Workbook& workbook)
        : XmlStreamReader(partName(path)), _workbook(workbook), _item(workbook.limits.maxValueLength) {}

protected:
    void onStart(std::string_view name, const char* const*) override {
        ++_depth;
        if (_depth == 1) _inTable = name == "sst";
        if (_depth == 2 && _inTable && name == "si") {
            _inItem = true;
            _item.clear();
        } else if (_inItem) {
            _item.start(name, _depth - 2);
        }
    }
    void onEnd(std::string_view name) override {
        if (_inItem && _depth == 2) {
            _inItem = false;
            _workbook.sharedStrings.append(_workbook.cut(_item.value()));
        } else if (_inItem) {
            _item.end(name, _depth - 2);
        }
        --_depth;
    }
    void onText(std::string_view text) override {
        if (_inItem) _item.text(text);
    }

private:
    Workbook& _workbook;
    StringItem _item;
    int _depth = 0;
    bool _inTable = false;
    bool _inItem = false;
};

bool isTextType(std::string_view type) {
    return type == "s" || type == "inlineStr" || type == "str";
}

// One sheet, row by row as it inflates: its first row names the columns, every later row becomes
// a parsed row at its end. Only the cells of named columns are kept; a sheet without any stops
// being read at its first row.
class SheetReader final : public XmlStreamReader {
public:
    SheetReader(const QString& path, Workbook& workbook, std::vector<CSVParseResult>& results)
        : XmlStreamReader(partName(path)),
          _workbook(workbook),
          _results(results),
          _value(workbook.limits.maxValueLength),
          _inline(workbook.limits.maxValueLength) {}

protected:
    // worksheet (1) > sheetData (2) > row (3) > c (4) > v or is (5) > t or r (6) > t (7)
    void onStart(std::string_view name, const char* const* attributes) override {
        ++_depth;
        switch (_depth) {
            case 1:
                _inSheet = name == "worksheet";
                return;
            case 2:
                _inData = _inSheet && !_dataSeen && name == "sheetData";
                if (_inData) _dataSeen = true;
                return;
            case 3:
                if (_inData && name == "row") _startRow(attributes);
                return;
            case 4:
                if (_inRow && name == "c") _startCell(attributes);
                return;
            case 5:
                if (!_cell) return;
                _inValue = name == "v";
                _inInline = name == "is";
                return;
            default:
                if (_inInline) _inline.start(name, _depth - 5);
                return;
        }
    }

    void onEnd(std::string_view name) override {
        switch (_depth) {
            case 3:
                if (_inRow) _endRow();
                break;
            case 4:
                if (_cell) _endCell();
                break;
            case 5:
                _inValue = _inInline = false;
                break;
            default:
                if (_depth > 5 && _inInline) _inline.end(name, _depth - 5);
                break;
        }
        --_depth;
    }

    void onText(std::string_view text) override {
        if (_inValue)
            _value.add(text);
        else if (_inInline)
            _inline.text(text);
    }

private:
    struct Cell {
        std::size_t column;
        std::string type;
    };

    void _startRow(const char* const* attributes) {
        _inRow = true;
        const char* reference = attribute(attributes, "r");
        _rowNumber = reference ? std::strtoull(reference, nullptr, 10) : _nextRow;
        _nextRow = _rowNumber + 1;
        _nextColumn = 0;
        _header.clear();
        _texts = ImportRowTexts{};
    }

    void _startCell(const char* const* attributes) {
        std::size_t column = _nextColumn;
        if (const char* reference = attribute(attributes, "r")) {
            const auto parsed = columnOfReference(reference);
            if (!parsed)
                refuseImportFile(ImportFileProblem::damaged, "a cell reference of the workbook cannot be read");
            column = *parsed;
        }
        if (column >= std::size_t(kMaxImportColumns))
            refuseImportFile(ImportFileProblem::damaged,
                             "a sheet is wider than " + std::to_string(kMaxImportColumns) + " columns");
        _nextColumn = column + 1;
        // Past the header, only the cells of named columns are read.
        if (_columns && _fieldOfColumn(column) < 0) return;
        const char* type = attribute(attributes, "t");
        _cell = Cell{column, type ? type : "n"};
        _value.clear();
        _inline.clear();
    }

    // The cell's value as text: a string's text, booleans as TRUE or FALSE, anything else as
    // written.
    QString _cellText(const Cell& cell) const {
        const std::string& type = cell.type;
        if (type == "inlineStr") return _inline.value();
        const QString value = _value.text();
        if (type == "s") {
            bool ok = false;
            const qsizetype index = value.toLongLong(&ok);
            if (!ok || index < 0 || index >= _workbook.sharedStrings.size())
                refuseImportFile(ImportFileProblem::damaged,
                                 "a cell refers to a shared string the workbook does not have");
            return _workbook.sharedStrings[index];
        }
        if (type == "b") return value == QLatin1String("0") ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
        return value;
    }

    void _endCell() {
        const Cell cell = *std::exchange(_cell, std::nullopt);
        if (!_columns) {
            // A header cell that is not text names no column.
            if (isTextType(cell.type))
                _header[cell.column] = _workbook.handOn(_cellText(cell));
            else
                _header[cell.column] = std::nullopt;
            return;
        }
        _texts[std::size_t(_fieldOfColumn(cell.column))] = _workbook.handOn(_cellText(cell));
    }

    void _endRow() {
        _inRow = false;
        if (!_columns) {
            // The first row of the sheet is its header; a sheet whose first row is missing has
            // no named column.
            if (_rowNumber != 1) return stop();
            const std::size_t width = _header.empty() ? 0 : _header.rbegin()->first + 1;
            const auto headerCell = [this](std::size_t j) -> std::optional<QString> {
                const auto found = _header.find(j);
                return found == _header.end() ? std::nullopt : found->second;
            };
            _columns = ImportColumns::fromHeader(width, headerCell);
            if (!_columns->any()) return stop();
            // Our own export joins the addresses of a cell with line feeds alone (an address
            // holding a comma stays whole), and tells its kinds of row apart its own way.
            _ownExport = width == kExportXlsxHeader.size();
            for (std::size_t j = 0; _ownExport && j < width; ++j)
                _ownExport = headerCell(j) == QLatin1String(kExportXlsxHeader[j]);
            for (std::size_t f = 0; f < kImportFieldCount; ++f)
                if (const auto& column = _columns->columnOf(static_cast<ImportField>(f))) _fields[*column] = int(f);
            return;
        }
        if (_ownExport)
            addEntry(_results, classifyOwnExportRow(std::move(_texts), kExportXlsxUrlSeparator), _workbook.limits);
        else if (auto parsed = classifyImportRow(std::move(_texts)))
            addEntry(_results, std::move(*parsed), _workbook.limits);
    }

    int _fieldOfColumn(std::size_t column) const {
        const auto found = _fields.find(column);
        return found == _fields.end() ? -1 : found->second;
    }

    Workbook& _workbook;
    std::vector<CSVParseResult>& _results;
    int _depth = 0;
    bool _inSheet = false, _inData = false, _dataSeen = false, _inRow = false;
    bool _inValue = false, _inInline = false;
    std::uint64_t _rowNumber = 0, _nextRow = 1;
    std::size_t _nextColumn = 0;
    std::optional<Cell> _cell;
    TextGatherer _value;
    StringItem _inline;
    // The header row's cells by column (none for a cell that is not text), until it ends.
    std::map<std::size_t, std::optional<QString>> _header;
    std::optional<ImportColumns> _columns;
    std::map<std::size_t, int> _fields;  // the field each named column holds
    bool _ownExport = false;
    ImportRowTexts _texts;
};

}  // namespace

std::vector<CSVParseResult> parseXlsx(const QByteArray& bytes, const ImportLimits& limits) {
    Workbook workbook(bytes, limits);

    BookReader book;
    if (!workbook.read(QStringLiteral("xl/workbook.xml"), book))
        refuseImportFile(ImportFileProblem::notAWorkbook, "the archive has no part xl/workbook.xml");
    RelationshipsReader relationships;
    if (!workbook.read(QStringLiteral("xl/_rels/workbook.xml.rels"), relationships))
        refuseImportFile(ImportFileProblem::notAWorkbook, "the archive has no part xl/_rels/workbook.xml.rels");

    // Every part to read is known before the first is: a workbook whose parts are too large
    // together is refused at once, and a part is read once.
    QStringList sheets;
    QSet<QString> listed;
    std::int64_t size = 0;
    const auto count = [&](const QString& path, std::int64_t declared) {
        if (declared > kMaxWorkbookPartSize)
            refuseImportFile(ImportFileProblem::tooLarge, partName(path) + " inflates past " +
                                                              std::to_string(kMaxWorkbookPartSize / (1024 * 1024)) +
                                                              " MB: the workbook is refused");
        size += declared;
    };
    const std::optional<std::int64_t> stringsSize =
        relationships.sharedStrings ? workbook.archive.declaredSize(*relationships.sharedStrings) : std::nullopt;
    if (stringsSize) count(*relationships.sharedStrings, *stringsSize);
    for (const QString& id : book.sheetIds) {
        // Chart sheets and dialog sheets hold no cells.
        const auto target = relationships.sheets.constFind(id);
        if (target == relationships.sheets.constEnd()) continue;
        if (listed.contains(*target))
            refuseImportFile(ImportFileProblem::damaged,
                             "two sheets of the workbook are its one part " + target->toStdString());
        listed.insert(*target);
        const std::optional<std::int64_t> declared = workbook.archive.declaredSize(*target);
        if (!declared)
            refuseImportFile(ImportFileProblem::damaged, "the workbook has no part " + target->toStdString());
        count(*target, *declared);
        sheets << *target;
    }
    if (size > workbook.archive.left())
        refuseImportFile(ImportFileProblem::tooLarge, "the workbook's parts inflate past " +
                                                          std::to_string(kMaxWorkbookSize / (1024 * 1024)) +
                                                          " MB together: the workbook is refused");

    if (stringsSize) {
        SharedStringsReader strings(*relationships.sharedStrings, workbook);
        workbook.read(*relationships.sharedStrings, strings);
    }
    std::vector<CSVParseResult> results;
    for (const QString& path : sheets) {
        SheetReader sheet(path, workbook, results);
        workbook.read(path, sheet);
    }
    return results;
}

}  // namespace kelvaro
