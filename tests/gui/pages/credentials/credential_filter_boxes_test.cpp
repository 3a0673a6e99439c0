// The filter dialog's boxes without the dialog: each box reads the field its click writes, no two
// boxes share a field, and the strength boxes count the right passwords.
#include "gui/pages/credentials/credential_filter_boxes.h"

#include "gui/gui_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvaro {
namespace {
namespace credential_filter_boxes_test {

// The list is written by hand, so a box added to the enumeration is tested below only once it is
// added here too.
const std::vector<CredentialFilterBox> kAllBoxes{
    CredentialFilterBox::hideRootElements,        CredentialFilterBox::showUnsharedItems,
    CredentialFilterBox::showSharedItems,         CredentialFilterBox::showInternetAccounts,
    CredentialFilterBox::showWeakPasswords,       CredentialFilterBox::showVeryWeakPasswords,
    CredentialFilterBox::showSecureCodes,         CredentialFilterBox::searchInLogins,
    CredentialFilterBox::searchInNotes,           CredentialFilterBox::searchInFolderNames,
    CredentialFilterBox::searchInCredentialNames, CredentialFilterBox::searchInUrlOrigins,
};

TEST(CredentialFilterBoxes, EachBoxTurnsOverItsOwnFieldOnly) {
    const CredentialFilter start = CredentialFilter::none();
    std::vector<CredentialFilter> turned;
    for (const CredentialFilterBox box : kAllBoxes) {
        SCOPED_TRACE(static_cast<int>(box));
        // The change asks for the opposite of what the box reads at the start, so no box's
        // starting value has to be known here.
        const bool was = filterBoxValue(start, box);
        const CredentialFilter after = applyFilterChange(start, filterBoxChange(box, !was));
        EXPECT_EQ(filterBoxValue(after, box), !was);
        // Each box starts from the same filter, so two boxes writing one field would give equal
        // results. Comparing with the earlier results checks each pair once.
        for (std::size_t other = 0; other < turned.size(); ++other) EXPECT_NE(after, turned[other]) << other;
        turned.push_back(after);
    }
}

TEST(CredentialFilterBoxes, TheWeakBoxCountsOrangeAndTheVeryWeakBoxRed) {
    // Three different counts, so a label that took the wrong one shows the wrong number; the 9
    // belongs in neither label.
    ShieldCounts counts;
    counts.red = 2;
    counts.orange = 5;
    counts.green = 9;
    EXPECT_EQ(filterBoxLabel(CredentialFilterBox::showWeakPasswords, counts),
              QStringLiteral("... having a weak password (5)"));
    // Labels are compared character by character, and this one has two spaces before its bracket.
    EXPECT_EQ(filterBoxLabel(CredentialFilterBox::showVeryWeakPasswords, counts),
              QStringLiteral("... having a very weak password  (2)"));
}

}  // namespace credential_filter_boxes_test
}  // namespace
}  // namespace kelvaro
