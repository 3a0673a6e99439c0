/*
 * Walks two names in step, a character or a whole digit run at a time, and returns at the first
 * difference other than letter case or leading zeros, the latter being remembered as a tie-break.
 */
#include "business_logic/business_to_ui_model/tree/natural_order.h"

#include <QChar>

namespace kelvaro {

namespace {

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

char16_t lowered(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return QChar(c).toLower().unicode();
}

}  // namespace

int compareNamesNaturally(QStringView a, QStringView b) {
    // Digit runs are compared without reading them as numbers, so any length works.
    const qsizetype sizeA = a.size(), sizeB = b.size();
    qsizetype i = 0, j = 0;
    int zerosTie = 0;
    while (i < sizeA && j < sizeB) {
        char16_t ca = a[i].unicode(), cb = b[j].unicode();
        if (isDigit(ca) && isDigit(cb)) {
            qsizetype endA = i, endB = j;
            while (endA < sizeA && isDigit(a[endA].unicode())) ++endA;
            while (endB < sizeB && isDigit(b[endB].unicode())) ++endB;
            // Stops before the last digit, so that a run of zeros such as "000" still counts as
            // "0".
            qsizetype startA = i, startB = j;
            while (startA < endA - 1 && a[startA] == u'0') ++startA;
            while (startB < endB - 1 && b[startB] == u'0') ++startB;
            const qsizetype lengthA = endA - startA, lengthB = endB - startB;
            // Without leading zeros, the longer run is the larger number: 10 beats 9 before any
            // digit is compared.
            if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
            for (qsizetype k = 0; k < lengthA; ++k) {
                const char16_t da = a[startA + k].unicode(), db = b[startB + k].unicode();
                if (da != db) return da < db ? -1 : 1;
            }
            // Only the first such run counts: "a02b1" comes after "a2b01".
            if (zerosTie == 0 && endA - i != endB - j) zerosTie = (endA - i) < (endB - j) ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        if (ca != cb) {
            ca = lowered(ca);
            cb = lowered(cb);
            if (ca != cb) return ca < cb ? -1 : 1;
        }
        ++i;
        ++j;
    }
    const bool aDone = i >= sizeA, bDone = j >= sizeB;
    // A name that is the start of the other comes first, whatever the zeros: "x02" before "x2a".
    if (aDone != bDone) return aDone ? -1 : 1;
    return zerosTie;
}

}  // namespace kelvaro
