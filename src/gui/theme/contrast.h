#pragma once
// How far apart two colours read, measured as the accessibility guidelines measure it: from 1
// (the same colour) to 21 (black on white). Text wants 4.5 against what is behind it; the edge
// of a control, and what shows where the keyboard is, want 3.

#include <QColor>

namespace kelvaro {

// 0 for black, 1 for white; the sRGB channels linearised and weighted as the eye sees them.
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);
// The text colour that reads on a fill: white on the dark blue and the red, the dark text colour
// on the amber (white there reads at 2:1).
QColor textColourOn(const QColor& fill);

}  // namespace kelvaro
