/*
 * Measures the contrast of two colours from their linearised sRGB channels and picks a text colour
 * by it.
 */
#include "gui/theme/contrast.h"

#include "gui/theme/kelvaro_theme_data.h"

#include <algorithm>
#include <cmath>

namespace kelvaro {

namespace {

// A straight line near black, a power curve above: 0.5 gives about 0.214.
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The lighter goes on top, so the arguments' order does not matter; black and white give 1.05
    // / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor textColourOn(const QColor& fill) {
    const QColor white(Qt::white);
    return contrastRatio(white, fill) >= contrastRatio(KelvaroColors::darkText, fill) ? white : KelvaroColors::darkText;
}

}  // namespace kelvaro
