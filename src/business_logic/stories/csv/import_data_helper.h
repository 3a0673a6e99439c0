#pragma once
// Turns the rows of an import file into creation events of the vault that receives them: the
// folders of their paths (reusing the vault's own folders of the same name and parent), then one
// internet account or secure code per row.

#include "business_logic/external_models/events/event_variant.h"
#include "business_logic/services/csv/csv_parse_result.h"
#include "business_logic/services/csv/import_limits.h"
#include "business_logic/stories/csv/import_notices.h"
#include "business_logic/stories/elements/element_value_limit.h"
#include "foundation/date_time.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kelvaro {

class FolderState;

// What the readers hand on to an import: no value longer than a vault takes (a longer one is cut
// where it is read, its row left out below), no more repeated text than the caps let a file hold,
// and no more entries than one import takes.
inline constexpr ImportLimits kImportLimits{kMaxElementValueLength, kMaxWorkbookSize, kMaxImportEntries};

// What the receiving vault lends the import.
struct ImportTarget {
    // Appends one event to the vault's queue.
    std::function<void(KelvaroEvent)> addEvent;
    // The vault's folders as its state shows them.
    std::function<std::vector<std::shared_ptr<const FolderState>>()> getFolders;
    // Draws the vault's next element id.
    std::function<QString()> nextElementID;
    // The accounts' creation date.
    DateTime now;
};

// Every event is built before the first id is drawn and the first event appended: a row that
// fails (a one-time-password URL whose digits or period is not a number) leaves the vault as it
// was, and the events then go in together. Folder events come first, in the order their paths
// first appear (parents before children), then one event per row in row order; ids are drawn in
// that order. Empty levels of a folder path ("/A", "A//B", "A/") are skipped; rows without a
// folder go to the root. A folder that stands for a shared vault is never reused. The work on a
// row is linear in its texts: the import's folders are known by parent and name, never by every
// prefix of a path.
//
// A row holding a value longer than kMaxElementValueLength (its folder path included) is left
// out, with no folder made for it: queued, it could never be sent, and would keep every change
// queued after it from the server. A row whose folder path has more levels than a vault's folders
// nest (kMaxFolderDepth) goes into its folder at that depth; no deeper folder is made. The other
// rows are imported as they stand; the caller tells the user. When every row is left out, nothing
// is queued and ElementValueTooLargeException names them.
ImportNotices importRows(const std::vector<CSVParseResult>& rows, const ImportTarget& target);

// Reads the whole file (parseImportFile within kImportLimits), then importRows.
ImportNotices importDataHelper(const QByteArray& bytes, const ImportTarget& target, ImportType type);

// The names given to rows without one (the same in every language).
QString defaultInternetAccountName(int number);
QString defaultSecureCodeName(int number);

}  // namespace kelvaro
