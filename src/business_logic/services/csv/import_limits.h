#pragma once
// How much of a file the import readers hand on.

#include <QtGlobal>

#include <cstdint>
#include <limits>

namespace kelvaro {

// The most one part of a workbook (a sheet, the shared strings) may inflate to. Far above any
// password export, it stops an archive built to expand into all the memory; it also bounds the
// parsed XML tree, which takes several times the text.
inline constexpr std::int64_t kMaxWorkbookPartSize = 64 * 1024 * 1024;
// The most all the parts read may inflate to together: a workbook of many sheets, each under the
// cap above, would otherwise be read for minutes.
inline constexpr std::int64_t kMaxWorkbookSize = 2 * kMaxWorkbookPartSize;

struct ImportLimits {
    // A longer value is cut where it is read, to one character over this length: its row is still
    // refused as too long by the import, and what follows the reading (the row's classification,
    // the addresses' splitting, the events) never works on more than that.
    qsizetype maxValueLength = std::numeric_limits<qsizetype>::max() - 1;
    // The most text the cells of a workbook may give together, each use of a shared string
    // counted (cut as above). One string used in every cell would otherwise make a small file
    // hand on terabytes; a workbook whose strings are each used once never reaches it, as its text
    // is within what its parts may inflate to.
    std::int64_t maxWorkbookText = kMaxWorkbookSize;
};

}  // namespace kelvaro
