#include "business_logic/services/csv/pdf_text_map.h"

#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLine>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace kelvaro {

namespace pdf_text_map {

// The code points of a text: a surrogate pair is one.
std::vector<QStringView> codePointsOf(QStringView text) {
    std::vector<QStringView> points;
    points.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        points.push_back(text.mid(i, length));
        i += length;
    }
    return points;
}

QString reversed(const QString& text) {
    QString out;
    out.reserve(text.size());
    const std::vector<QStringView> points = codePointsOf(text);
    for (auto it = points.rbegin(); it != points.rend(); ++it) out += *it;
    return out;
}

// A glyph where a line draws it: its font, its index and its place.
using PlacedGlyph = std::tuple<int, std::uint32_t, qint64, qint64>;

qint64 placeOf(qreal coordinate) {
    return qint64(std::llround(coordinate * 1024));
}

// --- reading the document Qt's writer made ---
// Written by hand: no packaged library rewrites a PDF's objects, and the writer's output is plain
// (one cross-reference table, one flat list of pages, fonts named after their objects).

class Document {
public:
    explicit Document(const QByteArray& bytes) : _bytes(bytes) {}

    bool readCrossReferences() {
        const qsizetype at = _bytes.lastIndexOf("startxref");
        if (at < 0) return false;
        bool ok = false;
        _xref = QByteArray(_bytes.mid(at + 9, 32)).split('\n').value(1).trimmed().toLongLong(&ok);
        if (!ok || _xref <= 0 || _xref >= _bytes.size() || !_bytes.mid(_xref).startsWith("xref")) return false;
        // Subsections "first count", then 20-byte entries.
        qsizetype pos = _bytes.indexOf('\n', _xref) + 1;
        for (;;) {
            const qsizetype lineEnd = _bytes.indexOf('\n', pos);
            if (lineEnd < 0) return false;
            const QList<QByteArray> head = _bytes.mid(pos, lineEnd - pos).trimmed().split(' ');
            if (head.value(0) == "trailer") {
                const qsizetype end = _bytes.indexOf(">>", lineEnd);
                if (end < 0) return false;
                _trailer = _bytes.mid(lineEnd, end - lineEnd);
                return true;
            }
            bool firstOk = false, countOk = false;
            const int first = head.value(0).toInt(&firstOk);
            const int count = head.value(1).toInt(&countOk);
            if (head.size() != 2 || !firstOk || !countOk || count < 0) return false;
            pos = lineEnd + 1;
            for (int i = 0; i < count; ++i, pos += 20) {
                const QByteArray entry = _bytes.mid(pos, 20);
                if (entry.size() != 20) return false;
                if (entry[17] == 'n') _offsets.insert(first + i, entry.left(10).toLongLong());
            }
        }
    }

    // The dictionary of an object (up to its stream, if it has one).
    QByteArray dictionary(int object) const {
        const qsizetype start = _bodyStart(object);
        if (start < 0) return {};
        const qsizetype end = _bytes.indexOf("endobj", start);
        const qsizetype stream = _bytes.indexOf("stream", start);
        return _bytes.mid(start, (stream >= 0 && stream < end ? stream : end) - start);
    }

    std::optional<QByteArray> streamData(int object) const {
        const QByteArray dict = dictionary(object);
        const qsizetype start = _bodyStart(object);
        std::optional<qsizetype> length;
        const auto direct =
            QRegularExpression(QStringLiteral(R"(/Length\s+(\d+)(\s+\d+\s+R)?)")).match(QString::fromLatin1(dict));
        if (!direct.hasMatch()) return std::nullopt;
        if (direct.capturedLength(2) > 0) {
            bool ok = false;
            const qsizetype value = dictionary(direct.captured(1).toInt()).trimmed().toLongLong(&ok);
            if (ok) length = value;
        } else {
            length = direct.captured(1).toLongLong();
        }
        qsizetype data = start + dict.size() + 6;  // past "stream"
        if (_bytes.mid(data, 2) == "\r\n")
            data += 2;
        else if (_bytes.mid(data, 1) == "\n")
            data += 1;
        if (!length || *length < 0 || data + *length > _bytes.size()) return std::nullopt;
        QByteArray content = _bytes.mid(data, *length);
        if (!dict.contains("/FlateDecode")) return content;
        // qUncompress wants the size first; it grows its buffer when the hint is short.
        QByteArray framed(4, '\0');
        const quint32 hint = quint32(std::min<qsizetype>(content.size() * 16 + 64, 1 << 30));
        for (int i = 0; i < 4; ++i) framed[i] = char((hint >> (24 - 8 * i)) & 0xFF);
        framed += content;
        QByteArray inflated = qUncompress(framed);
        if (inflated.isEmpty() && !content.isEmpty()) return std::nullopt;
        return inflated;
    }

    std::optional<int> reference(const QByteArray& dict, const char* key) const {
        const auto match = QRegularExpression(QStringLiteral("/%1\\s+(\\d+)\\s+\\d+\\s+R").arg(QLatin1String(key)))
                               .match(QString::fromLatin1(dict));
        if (!match.hasMatch()) return std::nullopt;
        return match.captured(1).toInt();
    }

    // The objects a dictionary's array or inner dictionary refers to, in order, by name when
    // named ("/F7 7 0 R").
    static std::vector<std::pair<QString, int>> references(const QByteArray& text) {
        std::vector<std::pair<QString, int>> found;
        static const QRegularExpression pattern(QStringLiteral(R"((/[^\s/<>\[\]()]+)?\s*(\d+)\s+\d+\s+R)"));
        for (auto it = pattern.globalMatch(QString::fromLatin1(text)); it.hasNext();) {
            const auto match = it.next();
            found.emplace_back(match.captured(1), match.captured(2).toInt());
        }
        return found;
    }

    // The text between "/key" and the matching close of what follows it ("[...]" or "<<...>>").
    static QByteArray entry(const QByteArray& dict, const char* key) {
        const qsizetype at = dict.indexOf(QByteArray("/") + key);
        if (at < 0) return {};
        qsizetype pos = at + qsizetype(qstrlen(key)) + 1;
        while (pos < dict.size() && QChar::isSpace(uchar(dict[pos]))) ++pos;
        if (dict.mid(pos, 2) == "<<") {
            const qsizetype end = dict.indexOf(">>", pos);
            return end < 0 ? QByteArray() : dict.mid(pos + 2, end - pos - 2);
        }
        if (dict.mid(pos, 1) == "[") {
            const qsizetype end = dict.indexOf(']', pos);
            return end < 0 ? QByteArray() : dict.mid(pos + 1, end - pos - 1);
        }
        return {};
    }

    const QByteArray& trailer() const { return _trailer; }
    qsizetype crossReferences() const { return _xref; }

private:
    qsizetype _bodyStart(int object) const {
        const auto offset = _offsets.constFind(object);
        if (offset == _offsets.constEnd()) return -1;
        const QByteArray head = QByteArray::number(object) + " 0 obj";
        if (!_bytes.mid(*offset, head.size()).startsWith(head)) return -1;
        return *offset + head.size();
    }

    const QByteArray& _bytes;
    QHash<int, qsizetype> _offsets;
    QByteArray _trailer;
    qsizetype _xref = 0;
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One text object of a page: the font object it uses, where its first glyph is and the glyph codes
// it shows.
struct ShownText {
    int font = -1;
    std::optional<QPointF> first;
    std::vector<std::uint32_t> codes;
    qsizetype begin = 0;  // where its "BT" starts in the content
    qsizetype end = 0;    // just past its "ET"
};

// The text objects of a page's content, in order. The writer moves to each glyph and shows it
// alone: "x y Td <hex> Tj", the first move from the origin of a text flipped upside down.
std::optional<std::vector<ShownText>> shownTexts(const QByteArray& content, const QHash<QByteArray, int>& fonts) {
    std::vector<ShownText> shown;
    QByteArrayView beforeLast, last;  // the tokens before this one
    int font = -1;
    bool inText = false;
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
    };
    const QByteArrayView view(content);
    qsizetype pos = 0;
    while (pos < view.size()) {
        while (pos < view.size() && isSpace(view[pos])) ++pos;
        const qsizetype start = pos;
        while (pos < view.size() && !isSpace(view[pos])) ++pos;
        if (start == pos) break;
        const QByteArrayView token = view.sliced(start, pos - start);
        if (token == "BT") {
            if (inText) return std::nullopt;
            inText = true;
            shown.push_back({font, std::nullopt, {}, start, 0});
        } else if (token == "ET") {
            if (!inText) return std::nullopt;
            inText = false;
            shown.back().end = pos;
            if (shown.back().codes.empty()) shown.pop_back();
        } else if (token == "Tf" && inText) {
            // "/F7 80 Tf"
            if (!beforeLast.startsWith('/')) return std::nullopt;
            const auto found = fonts.constFind(beforeLast.sliced(1).toByteArray());
            if (found == fonts.constEnd()) return std::nullopt;
            font = shown.back().font = *found;
        } else if (token == "Td" && inText && !shown.back().first) {
            bool xOk = false, yOk = false;
            shown.back().first = QPointF(beforeLast.toDouble(&xOk), -last.toDouble(&yOk));
            if (!xOk || !yOk) return std::nullopt;
        } else if ((token == "Tj" || token == "TJ" || token == "'" || token == "\"") && inText) {
            if (token != "Tj" || !last.startsWith('<') || !last.endsWith('>') || (last.size() - 2) % 4 != 0)
                return std::nullopt;
            for (qsizetype i = 1; i + 4 <= last.size() - 1; i += 4) {
                std::uint32_t code = 0;
                for (qsizetype k = i; k < i + 4; ++k) {
                    const int digit = hexDigit(last[k]);
                    if (digit < 0) return std::nullopt;
                    code = code * 16 + std::uint32_t(digit);
                }
                shown.back().codes.push_back(code);
            }
        }
        beforeLast = last;
        last = token;
    }
    if (inText) return std::nullopt;
    return shown;
}

QByteArray utf16Hex(const QString& text) {
    QByteArray hex;
    for (const QChar c : text) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

// The content with each text object that stands for a known text marked as a span whose actual
// text is that text.
QByteArray withActualTexts(const QByteArray& content, const std::vector<ShownText>& shown,
                           const std::vector<QString>& texts) {
    QByteArray out;
    out.reserve(content.size() + qsizetype(shown.size()) * 48);
    qsizetype from = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (texts[i].isEmpty()) continue;
        out += QByteArrayView(content).sliced(from, shown[i].begin - from);
        out += "/Span <</ActualText <FEFF" + utf16Hex(texts[i]) + ">>> BDC\n";
        out += QByteArrayView(content).sliced(shown[i].begin, shown[i].end - shown[i].begin);
        out += "\nEMC";
        from = shown[i].end;
    }
    out += QByteArrayView(content).sliced(from);
    return out;
}

// A stream as FlateDecode wants it: the zlib stream, without the length qCompress puts first.
QByteArray deflated(const QByteArray& data) {
    return qCompress(data).mid(4);
}

// A map from glyph codes to text, in the form readers take ("bfchar" entries, a hundred at most
// in each block).
QByteArray toUnicodeMap(const std::map<std::uint32_t, QString>& texts) {
    QByteArray map =
        "/CIDInit /ProcSet findresource begin\n"
        "12 dict begin\n"
        "begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n"
        "/CMapType 2 def\n"
        "1 begincodespacerange\n"
        "<0000> <FFFF>\n"
        "endcodespacerange\n";
    std::vector<std::pair<std::uint32_t, QString>> entries;
    for (const auto& [code, text] : texts)
        if (!text.isEmpty()) entries.emplace_back(code, text);
    for (std::size_t i = 0; i < entries.size(); i += 100) {
        const std::size_t end = std::min(entries.size(), i + 100);
        map += QByteArray::number(qulonglong(end - i)) + " beginbfchar\n";
        for (std::size_t j = i; j < end; ++j) {
            map += '<' + QByteArray::number(entries[j].first, 16).rightJustified(4, '0').toUpper() + "> <" +
                   utf16Hex(entries[j].second) + ">\n";
        }
        map += "endbfchar\n";
    }
    map +=
        "endcmap\n"
        "CMapName currentdict /CMap defineresource pop\n"
        "end\n"
        "end\n";
    return map;
}

}  // namespace pdf_text_map

int PdfTextMap::_fontIndex(const QRawFont& font) {
    for (std::size_t i = 0; i < _fonts.size(); ++i)
        if (_fonts[i] == font) return int(i);
    _fonts.push_back(font);
    _glyphTexts.emplace_back();
    return int(_fonts.size() - 1);
}

void PdfTextMap::draw(QPainter& painter, const QTextLine& line, const QString& text, const QPointF& origin) {
    line.draw(&painter, origin);
    // Where the painter draws, in the document's units.
    const QPointF at = painter.transform().map(origin);
    const QList<QGlyphRun> runs = line.glyphRuns();
    std::vector<int> runFonts;
    runFonts.reserve(std::size_t(runs.size()));
    bool known = true;
    for (const QGlyphRun& run : runs) {
        const int font = _fontIndex(run.rawFont());
        runFonts.push_back(font);
        for (const quint32 glyph : run.glyphIndexes()) known = known && _glyphTexts[std::size_t(font)].contains(glyph);
    }
    // A glyph stands for the same text wherever it is drawn: a line of glyphs all seen before
    // needs no look.
    if (!known) _resolveLine(line, text, runFonts);
    std::vector<QString> runTexts = _runTexts(line, text, runFonts);
    Line& drawn = _lines.emplace_back();
    for (qsizetype k = 0; k < runs.size(); ++k) {
        const QList<quint32> glyphs = runs[k].glyphIndexes();
        if (glyphs.isEmpty()) continue;
        drawn.push_back({runFonts[std::size_t(k)],
                         {glyphs.begin(), glyphs.end()},
                         at + runs[k].positions().front(),
                         std::move(runTexts[std::size_t(k)])});
    }
}

std::vector<QString> PdfTextMap::_runTexts(const QTextLine& line, const QString& text,
                                           const std::vector<int>& runFonts) {
    using namespace pdf_text_map;
    const QList<QGlyphRun> runs = line.glyphRuns();
    std::vector<QString> texts(std::size_t(runs.size()));
    // A line ends before its line separator: that is the break between lines, not their text.
    QStringView lineText = QStringView(text).mid(line.textStart(), line.textLength());
    while (!lineText.isEmpty() &&
           (lineText.back() == QChar::LineSeparator || lineText.back() == QChar::ParagraphSeparator))
        lineText.chop(1);
    std::vector<std::size_t> drawing;  // the runs that draw glyphs
    for (qsizetype k = 0; k < runs.size(); ++k)
        if (!runs[k].glyphIndexes().isEmpty()) drawing.push_back(std::size_t(k));
    if (drawing.empty()) return texts;
    if (drawing.size() == 1) {
        texts[drawing.front()] = lineText.toString();
    } else {
        // Each character goes with the run that draws its glyphs; one that draws none (a joiner,
        // a selector) with the character before it.
        std::map<PlacedGlyph, std::size_t> runOf;
        for (const std::size_t k : drawing) {
            const QList<quint32> glyphs = runs[qsizetype(k)].glyphIndexes();
            const QList<QPointF> positions = runs[qsizetype(k)].positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i)
                runOf.try_emplace({runFonts[k], glyphs[i], placeOf(positions[i].x()), placeOf(positions[i].y())}, k);
        }
        std::optional<std::size_t> current;
        QString before;  // characters ahead of the first that draws
        qsizetype offset = line.textStart();
        for (const QStringView point : codePointsOf(lineText)) {
            std::optional<std::size_t> found;
            for (const QGlyphRun& run : line.glyphRuns(int(offset), int(point.size()))) {
                const int font = _fontIndex(run.rawFont());
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype i = 0; i < glyphs.size() && !found; ++i) {
                    const auto at = runOf.find({font, glyphs[i], placeOf(positions[i].x()), placeOf(positions[i].y())});
                    if (at != runOf.end()) found = at->second;
                }
                if (found) break;
            }
            offset += point.size();
            if (found) current = found;
            if (!current) {
                before += point;
                continue;
            }
            texts[*current] += before;
            before.clear();
            texts[*current] += point;
        }
        texts[current.value_or(drawing.front())] += before;
    }
    // Readers place the actual text of a span from its first glyph drawn to its last, and a
    // right-to-left run is drawn from its right end: they would split it, or move its words to
    // another line. Its glyphs' own texts give it back as written.
    for (const std::size_t k : drawing)
        if (runs[qsizetype(k)].flags().testFlag(QGlyphRun::RightToLeft)) texts[k].clear();
    return texts;
}

void PdfTextMap::_resolveLine(const QTextLine& line, const QString& text, const std::vector<int>& runFonts) {
    using namespace pdf_text_map;
    const int start = line.textStart();
    const QStringView lineText = QStringView(text).mid(start, line.textLength());
    const std::vector<QStringView> points = codePointsOf(lineText);

    // The glyph each font's own table gives each character of the line: most glyphs drawn are one
    // of them, and stand for that character.
    std::map<int, QHash<quint32, QString>> nominal;
    for (const int font : runFonts) {
        if (nominal.contains(font)) continue;
        auto& glyphs = nominal[font];
        std::vector<quint32> indexes(std::size_t(lineText.size()) + 1);
        int count = int(indexes.size());
        if (!_fonts[std::size_t(font)].glyphIndexesForChars(lineText.data(), int(lineText.size()), indexes.data(),
                                                            &count))
            continue;
        for (std::size_t i = 0; i < points.size() && i < std::size_t(count); ++i)
            if (indexes[i] != 0 && !glyphs.contains(indexes[i])) glyphs.insert(indexes[i], points[i].toString());
    }
    const QList<QGlyphRun> runs = line.glyphRuns();
    bool pending = false;
    for (qsizetype k = 0; k < runs.size(); ++k) {
        const int font = runFonts[std::size_t(k)];
        auto& texts = _glyphTexts[std::size_t(font)];
        for (const quint32 glyph : runs[k].glyphIndexes()) {
            if (texts.contains(glyph)) continue;
            if (const auto found = nominal[font].constFind(glyph); found != nominal[font].constEnd())
                texts.insert(glyph, *found);
            else
                pending = true;
        }
    }
    if (!pending) return;

    // Ligatures, contextual forms: the characters each glyph was made from. The glyphs drawn for
    // one character are those of its cluster; characters of one cluster give the same glyphs.
    std::map<PlacedGlyph, std::size_t> order;  // each glyph's place among the line's glyphs
    for (qsizetype k = 0; k < runs.size(); ++k) {
        const QList<quint32> glyphs = runs[k].glyphIndexes();
        const QList<QPointF> positions = runs[k].positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            order.try_emplace(
                {runFonts[std::size_t(k)], glyphs[i], placeOf(positions[i].x()), placeOf(positions[i].y())},
                order.size());
    }
    const auto assign = [this](const PlacedGlyph& glyph, const QString& characters) {
        auto& texts = _glyphTexts[std::size_t(std::get<0>(glyph))];
        if (!texts.contains(std::get<1>(glyph))) texts.insert(std::get<1>(glyph), characters);
    };
    const auto settle = [&](std::vector<PlacedGlyph> cluster, const QString& characters, bool rightToLeft) {
        if (cluster.empty() || characters.isEmpty()) return;
        std::sort(cluster.begin(), cluster.end(),
                  [&order](const PlacedGlyph& a, const PlacedGlyph& b) { return order.at(a) < order.at(b); });
        // Several glyphs: each the character the font's table gives it, when the cluster has it;
        // the first of the others (one not seen before, if any) stands for the characters left.
        QString rest = characters;
        std::vector<const PlacedGlyph*> others;
        for (const PlacedGlyph& glyph : cluster) {
            const QString own = nominal[std::get<0>(glyph)].value(std::get<1>(glyph));
            if (cluster.size() > 1 && !own.isEmpty() && rest.contains(own)) {
                rest.remove(rest.indexOf(own), own.size());
                assign(glyph, own);
            } else {
                others.push_back(&glyph);
            }
        }
        if (others.empty() || rest.isEmpty()) return;
        const auto unknown = std::find_if(others.begin(), others.end(), [this](const PlacedGlyph* glyph) {
            return !_glyphTexts[std::size_t(std::get<0>(*glyph))].contains(std::get<1>(*glyph));
        });
        // Readers lay the characters of one glyph out from left to right, then read right-to-left
        // text from the right: they are given in that order, so that they come back as written.
        assign(unknown != others.end() ? **unknown : *others.front(), rightToLeft ? reversed(rest) : rest);
    };
    std::vector<PlacedGlyph> cluster;
    QString characters;
    bool rightToLeft = false;
    qsizetype offset = start;
    for (const QStringView point : points) {
        std::vector<PlacedGlyph> glyphs;
        bool pointRightToLeft = false;
        for (const QGlyphRun& run : line.glyphRuns(int(offset), int(point.size()))) {
            pointRightToLeft = pointRightToLeft || run.flags().testFlag(QGlyphRun::RightToLeft);
            const int font = _fontIndex(run.rawFont());
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < indexes.size(); ++i)
                glyphs.emplace_back(font, indexes[i], placeOf(positions[i].x()), placeOf(positions[i].y()));
        }
        offset += point.size();
        std::erase_if(glyphs, [&order](const PlacedGlyph& g) { return !order.contains(g); });
        std::sort(glyphs.begin(), glyphs.end());
        if (glyphs.empty()) continue;
        if (glyphs != cluster) {
            settle(cluster, characters, rightToLeft);
            cluster = std::move(glyphs);
            characters.clear();
            rightToLeft = pointRightToLeft;
        }
        characters += point;
    }
    settle(cluster, characters, rightToLeft);
}

QByteArray PdfTextMap::applyTo(const QByteArray& pdf) const {
    using namespace pdf_text_map;
    Document document(pdf);
    if (!document.readCrossReferences()) return pdf;
    const auto root = document.reference(document.trailer(), "Root");
    const auto info = document.reference(document.trailer(), "Info");
    const auto size =
        QRegularExpression(QStringLiteral(R"(/Size\s+(\d+))")).match(QString::fromLatin1(document.trailer()));
    if (!root || !size.hasMatch()) return pdf;
    const auto pages = document.reference(document.dictionary(*root), "Pages");
    if (!pages) return pdf;

    // The text objects of every page, in the order they were drawn.
    struct Page {
        int contents;
        QByteArray content;
        std::size_t firstShown;
        std::size_t shownCount;
    };
    std::vector<Page> pageContents;
    std::vector<ShownText> shown;
    for (const auto& kid : Document::references(Document::entry(document.dictionary(*pages), "Kids"))) {
        const int page = kid.second;
        const QByteArray pageDict = document.dictionary(page);
        const auto resources = document.reference(pageDict, "Resources");
        const auto contents = document.reference(pageDict, "Contents");
        if (!resources || !contents) return pdf;
        QHash<QByteArray, int> fonts;
        for (const auto& [fontName, font] :
             Document::references(Document::entry(document.dictionary(*resources), "Font")))
            fonts.insert(fontName.mid(1).toLatin1(), font);
        const auto content = document.streamData(*contents);
        if (!content) return pdf;
        auto texts = shownTexts(*content, fonts);
        if (!texts) return pdf;
        pageContents.push_back({*contents, *content, shown.size(), texts->size()});
        std::move(texts->begin(), texts->end(), std::back_inserter(shown));
    }

    // Each text object is a run drawn, glyph for glyph: the code of each glyph in each font.
    std::map<int, std::map<std::uint32_t, std::pair<std::uint32_t, QString>>> codes;  // font → code → glyph, text
    std::vector<QString> actualTexts(shown.size());                                   // by text object
    std::size_t next = 0;
    for (const Line& line : _lines) {
        std::vector<bool> taken(line.size());
        for (std::size_t n = 0; n < line.size(); ++n, ++next) {
            if (next >= shown.size() || !shown[next].first) return pdf;
            const ShownText& text = shown[next];
            const auto same = [&text](const Run& run) {
                return run.glyphs.size() == text.codes.size() && std::abs(run.first.x() - text.first->x()) < 0.05 &&
                       std::abs(run.first.y() - text.first->y()) < 0.05;
            };
            std::size_t r = 0;
            while (r < line.size() && (taken[r] || !same(line[r]))) ++r;
            if (r == line.size()) return pdf;
            taken[r] = true;
            const Run& run = line[r];
            actualTexts[next] = run.text;
            auto& fontCodes = codes[text.font];
            for (std::size_t g = 0; g < run.glyphs.size(); ++g) {
                const QString glyphText = _glyphTexts[std::size_t(run.font)].value(run.glyphs[g]);
                const auto at = fontCodes.try_emplace(text.codes[g], run.glyphs[g], glyphText).first;
                if (at->second.first != run.glyphs[g]) return pdf;
                if (at->second.second.isEmpty()) at->second.second = glyphText;
            }
        }
    }
    if (next != shown.size()) return pdf;

    // The new maps, appended with a cross-reference section of their own.
    QByteArray out = pdf;
    if (!out.endsWith('\n')) out += '\n';
    std::map<int, qsizetype> written;
    for (const auto& [font, fontCodes] : codes) {
        const auto map = document.reference(document.dictionary(font), "ToUnicode");
        if (!map) return pdf;
        std::map<std::uint32_t, QString> texts;
        for (const auto& [code, glyphText] : fontCodes) texts.emplace(code, glyphText.second);
        const QByteArray content = toUnicodeMap(texts);
        written[*map] = out.size();
        out += QByteArray::number(*map) + " 0 obj\n<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" +
               content + "\nendstream\nendobj\n";
    }
    for (const Page& page : pageContents) {
        const std::vector<ShownText> pageShown(shown.begin() + std::ptrdiff_t(page.firstShown),
                                               shown.begin() + std::ptrdiff_t(page.firstShown + page.shownCount));
        const std::vector<QString> pageTexts(actualTexts.begin() + std::ptrdiff_t(page.firstShown),
                                             actualTexts.begin() + std::ptrdiff_t(page.firstShown + page.shownCount));
        const QByteArray content = deflated(withActualTexts(page.content, pageShown, pageTexts));
        written[page.contents] = out.size();
        out += QByteArray::number(page.contents) + " 0 obj\n<< /Length " + QByteArray::number(content.size()) +
               " /Filter /FlateDecode >>\nstream\n" + content + "\nendstream\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n";
    for (const auto& [object, offset] : written)
        out += QByteArray::number(object) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + size.captured(1).toLatin1() + " /Root " + QByteArray::number(*root) + " 0 R";
    if (info) out += " /Info " + QByteArray::number(*info) + " 0 R";
    out += " /Prev " + QByteArray::number(document.crossReferences()) + " >>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return out;
}

}  // namespace kelvaro
