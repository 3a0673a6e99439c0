// The root folder's id is read through two headers in the same program; when both defined one
// inline variable name with different types, the linker merged them and one side read garbage.
#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "business_logic/external_models/elements/element_id.h"

#include <gtest/gtest.h>

TEST(RootFolderId, BothSpellingsReadTheSameIdInOneProgram) {
    EXPECT_STREQ(kelvaro::kRootFolderId, "0_0");
    EXPECT_EQ(kelvaro::kRootFolderIdText, QStringLiteral("0_0"));
}
