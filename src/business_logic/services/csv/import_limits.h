#pragma once
// How much of a file the import readers hand on.

#include <QtGlobal>

#include <cstdint>
#include <limits>

namespace kelvaro {

// The most one part of a workbook (a sheet, the shared strings) may inflate to. Far above any
// password export, it stops an archive built to expand into all the memory.
inline constexpr std::int64_t kMaxWorkbookPartSize = 64 * 1024 * 1024;
// The most all the parts read may inflate to together: a workbook of many sheets, each under the
// cap above, would otherwise be read for minutes.
inline constexpr std::int64_t kMaxWorkbookSize = 2 * kMaxWorkbookPartSize;

// The most entries one import takes: a vault of a hundred thousand accounts comes in one file, and
// the work on each row stays small up to there. A file that gives more is refused before any of
// it is queued.
inline constexpr qsizetype kMaxImportEntries = 100'000;

struct ImportLimits {
    // A longer value is cut where it is read, to one character over this length: its row is still
    // refused as too long by the import, and what follows the reading (the row's classification,
    // the addresses' splitting, the events) never works on more than that.
    qsizetype maxValueLength = std::numeric_limits<qsizetype>::max() - 1;
    // The most text a file's structure may repeat into its entries: the cells of a workbook, each
    // use of a shared string counted (cut as above), and the folder paths a KeePass file's groups
    // give their entries, each group's path counted. One string used in every cell, or one long
    // group name above a thousand groups, would otherwise make a small file hand on terabytes; a
    // file whose texts are each used once never reaches it.
    std::int64_t maxRepeatedText = kMaxWorkbookSize;
    // The most entries the file may give; TooManyImportEntriesException past it.
    qsizetype maxEntries = kMaxImportEntries;
};

}  // namespace kelvaro
