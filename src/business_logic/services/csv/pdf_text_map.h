#pragma once
// What a PDF made by Qt's writer gives back as text: the characters each drawn glyph stands for.
//
// The writer maps each glyph of an embedded font to the lowest code point that the font's own
// table maps to it, and to nothing beyond the Basic Multilingual Plane. Readers then extract
// "coﬀre" for "coffre" (the ligature's own code point), the CJK radicals U+2F00... for the
// ideographs that share their glyphs, the presentation forms for Arabic letters, and nothing for
// emoji. The drawn lines are recorded here, with what each of their glyphs stands for, and the
// document's maps are written anew from them.
//
// A map from glyphs cannot give back every text: a glyph drawn before the character it stands
// for (the Devanagari vowel sign i), one glyph for several characters that also stand alone
// (a conjunct, a ligature the text holds as one character), characters that draw nothing (the
// joiners of an emoji sequence, variation selectors). So each left-to-right run of glyphs is also
// marked with the very characters it was laid out from, which readers take instead of its
// glyphs' texts.

#include <QByteArray>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;
class QTextLine;

namespace kelvaro {

class PdfTextMap {
public:
    // Draws the line of a layout whose text is `text`, and records its glyphs.
    void draw(QPainter& painter, const QTextLine& line, const QString& text, const QPointF& origin);

    // The document with each font's map from glyphs to text replaced by the recorded one, as an
    // update appended to it. The document as it is when its text does not match the lines drawn
    // (it was not drawn by draw() alone).
    QByteArray applyTo(const QByteArray& pdf) const;

private:
    struct Run {
        int font;
        std::vector<std::uint32_t> glyphs;
        QPointF first;  // where its first glyph is drawn
        // The characters the run was laid out from, which readers take instead of its glyphs'
        // texts; empty for a right-to-left run, which its glyphs give back.
        QString text;
    };
    // The writer draws a line's runs in an order of its own (that of the glyphs on the page, not
    // that of the text): they are told apart by their places.
    using Line = std::vector<Run>;

    int _fontIndex(const QRawFont& font);
    void _resolveLine(const QTextLine& line, const QString& text, const std::vector<int>& runFonts);
    std::vector<QString> _runTexts(const QTextLine& line, const QString& text, const std::vector<int>& runFonts);

    std::vector<QRawFont> _fonts;
    std::vector<QHash<std::uint32_t, QString>> _glyphTexts;  // by font
    std::vector<Line> _lines;                                // in the order they were drawn
};

}  // namespace kelvaro
