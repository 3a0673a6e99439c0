/*
 * Pins how element ids split into a shared-vault key, an inner element id and a creating device's
 * index, and how access level names map to levels and rights. Each test walks a table of literal
 * inputs, so a new rule is usually one new row. Ids built by stateID are also fed back to the
 * parser, which keeps writer and reader in agreement. The tests share no state.
 */
#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/external_models/elements/access_level.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

TEST(ElementIdTest, IdTable) {
    const struct {
        const char* id;
        // The slash decides, not the "sv" prefix: "3_7/1_2_5" counts as shared. Without a slash
        // both halves are the whole id, as "57" shows.
        bool shared;
        const char* parent;
        const char* inside;
    } cases[] = {
        {"0_0", false, "0_0", "0_0"},
        {"sv12/0_0", true, "12", "0_0"},
        {"3_7/1_2_5", true, "3_7", "1_2_5"},
        {"57", false, "57", "57"},
        {"sv12/34", true, "12", "34"},
        // Only the first "sv" goes; the key is before the first "/", the element after the last.
        {"svsv3/a/b", true, "sv3", "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ElementIDX::isShared(c.id), c.shared) << c.id;
        EXPECT_EQ(ElementIDX::parentSharedVaultID(c.id), c.parent) << c.id;
        EXPECT_EQ(ElementIDX::elementIDInSharedVault(c.id), c.inside) << c.id;
    }
    // stateID undoes the split: 12 and "34" give the "sv12/34" that the table above takes apart
    // into "12" and "34".
    EXPECT_EQ(stateID(12, "34"), "sv12/34");
    EXPECT_EQ(stateID(12, "0_0"), "sv12/0_0");
}

// A malformed professional shared-vault key means no such shared vault; it never throws.
TEST(ElementIdTest, ProSharedVaultIdOfMalformedIdsIsNone) {
    EXPECT_EQ(ElementIDX::parentProSharedVaultID("sv12/0_0"), 12);
    EXPECT_EQ(ElementIDX::parentProSharedVaultID(stateID(987654321, "5")), 987654321);
    // Every id the server may give reads back, the 19 digits of the largest included.
    EXPECT_EQ(ElementIDX::parentProSharedVaultID(stateID(INT64_MAX, "5")), INT64_MAX);
    // In turn: no digits, a letter, no prefix, a sign, a space, one above INT64_MAX, far too many
    // digits, an empty id and a lone slash.
    for (const char* id : {"sv/0_0", "svx/1", "3_7/1_2_5", "sv-1/2", "sv 1/2", "sv9223372036854775808/1",
                           "sv99999999999999999999/1", "", "/"})
        EXPECT_FALSE(ElementIDX::parentProSharedVaultID(id).has_value()) << id;
}

// Device indices saturate at the 64-bit maximum: two devices may share that index, and their
// ids must still be told as theirs.
TEST(ElementIdTest, CreatorDeviceIndex) {
    // The index is the number before the underscore, so "2_0" gives 2. A number one past INT64_MAX
    // gives no index instead of being clamped.
    const struct {
        const char* id;
        std::optional<std::int64_t> index;
    } cases[] = {
        {"2_0", 2},
        {"9223372036854775807_5", INT64_MAX},
        {"9223372036854775808_5", std::nullopt},
        {"57", std::nullopt},
        {"_5", std::nullopt},
        {"-1_5", std::nullopt},
        {"a_5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(creatorDeviceIndex(c.id), c.index) << c.id;
}

TEST(AccessLevelTest, FromName) {
    const struct {
        std::optional<QString> name;
        AccessLevel level;
    } cases[] = {
        {QString("owner"), AccessLevel::OwnerAccess},   {QString("editor"), AccessLevel::EditorAccess},
        {QString("reader"), AccessLevel::ReaderAccess}, {QString("blind"), AccessLevel::BlindAccess},
        {QString("Owner"), AccessLevel::BlindAccess},   {QString(" owner"), AccessLevel::BlindAccess},
        {QString(""), AccessLevel::BlindAccess},        {std::nullopt, AccessLevel::BlindAccess},
    };
    // Names match exactly, case and spaces included. Anything else falls to BlindAccess, which
    // neither sees secrets nor changes content, so an unreadable name grants nothing.
    for (const auto& c : cases)
        EXPECT_EQ(fromName<AccessLevel>(c.name), c.level) << c.name.value_or("<none>").toStdString();
}

TEST(AccessLevelTest, NamesAndGrants) {
    const struct {
        AccessLevel level;
        const char* name;
        bool seesSecrets;
        bool changesContent;
    } cases[] = {
        {AccessLevel::BlindAccess, "blind", false, false},
        {AccessLevel::ReaderAccess, "reader", true, false},
        {AccessLevel::EditorAccess, "editor", true, true},
        {AccessLevel::OwnerAccess, "owner", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toName(c.level), c.name);
        EXPECT_EQ(fromName<AccessLevel>(toName(c.level)), c.level);
        EXPECT_EQ(seesSecrets(c.level), c.seesSecrets) << c.name;
        EXPECT_EQ(changesContent(c.level), c.changesContent) << c.name;
    }
    EXPECT_LT(AccessLevel::BlindAccess, AccessLevel::ReaderAccess);
    EXPECT_LT(AccessLevel::EditorAccess, AccessLevel::OwnerAccess);
}

}  // namespace
}  // namespace kelvaro
