#pragma once
// What an import tells the user besides its success: the rows it did not take as the file has
// them.

#include <QStringList>

#include <exception>
#include <vector>

namespace kelvaro {

// The rows an import did not take as the file has them, named as the elements would be, in the
// file's order. The user is told of each; the file, which alone still holds them as they were,
// is not offered for deletion.
struct ImportNotices {
    // Left out: each held a value too long to be synchronised.
    QStringList leftOut;
    // Imported into the folder at the deepest level a vault nests, their path going deeper.
    QStringList placedHigher;

    bool any() const { return !leftOut.isEmpty() || !placedHigher.isEmpty(); }
    // ElementValueTooLargeException for the rows left out, ImportFolderTooDeepException for those
    // placed higher, each when there are any.
    std::vector<std::exception_ptr> exceptions() const;
};

}  // namespace kelvaro
