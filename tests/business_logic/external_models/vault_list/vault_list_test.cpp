/*
 * Checks the stored list of vaults, which holds the next free index, personal entries and pro
 * entries with their config and device metadata. Reading is strict about required keys, tolerates
 * older or partial device metadata, and writes a fixed layout. Personal entries compare by value,
 * but a pro entry holds its metadata through a shared pointer that takes part in equality, so
 * entries read separately differ even when their JSON is identical. Comparing such entries after a
 * round trip therefore has to go through the written text.
 */
#include "business_logic/external_models/json_object.h"
#include "business_logic/external_models/vault_list/persistable_vault_list.h"
#include "foundation/json_io.h"

#include <gtest/gtest.h>

namespace {

using namespace kelvaro;
using kelvaro::testing::obj;

// osNameAndVersion and osVersion hold the same text because both are written from one field; a
// sample with two different values could not come back byte for byte.
constexpr std::string_view kVaultList =
    R"({"nextVaultIndex":3,"persoVaultList":[{"index":1,"name":"Perso"}],"proVaultList":[{"index":2,)"
    R"("deviceId":"3f1c","email":"jo@corp.example","config":{"bankName":"Corp","preventUpdatePopup":false},)"
    R"("serverUrl":"https://pro.example","deviceMetadata":{"deviceName":"PC-1","osNameAndVersion":"Win 11",)"
    R"("osVersion":"Win 11","appVersion":"1.2.3","installType":"msi"}}]})";

TEST(VaultListFile, ReadsAndWritesTheFileByteForByte) {
    const auto list = PersistableVaultList::fromJson(obj(kVaultList));
    EXPECT_EQ(json::write(list.toJson()), kVaultList);
    ASSERT_EQ(list.proVaultList.size(), 1u);
    EXPECT_EQ(list.proVaultList[0].config.preventUpdatePopup, false);
    EXPECT_EQ(list.proVaultList[0].deviceMetadata->installType, InstallType::msi);

    // A new list starts numbering at 1, not 0.
    const PersistableVaultList fresh;
    EXPECT_EQ(json::write(fresh.toJson()), R"({"nextVaultIndex":1,"persoVaultList":[],"proVaultList":[]})");
}

// Fractions are cut off on reading, 1.9 to 1, and the output holds plain integers, so a file with
// 4.0 is not reproduced as it was.
TEST(VaultListFile, IndexesAreTruncatedNumbers) {
    const auto list = PersistableVaultList::fromJson(
        obj(R"({"nextVaultIndex":4.0,"persoVaultList":[{"index":1.9,"name":"P"}],"proVaultList":[]})"));
    EXPECT_EQ(list.nextVaultIndex, 4);
    EXPECT_EQ(list.persoVaultList[0].index, 1);
    EXPECT_EQ(json::write(list.toJson()),
              R"({"nextVaultIndex":4,"persoVaultList":[{"index":1,"name":"P"}],"proVaultList":[]})");
}

// The three pro entries at the end lack a config, lack a device name, and give preventUpdatePopup
// as text. They also omit the system version and install type, but those have fallbacks and are
// not what makes them fail.
TEST(VaultListFile, MissingOrMistypedRequiredKeysFail) {
    for (
        const char* bad : {
            R"({"persoVaultList":[],"proVaultList":[]})",
            R"({"nextVaultIndex":"1","persoVaultList":[],"proVaultList":[]})",
            R"({"nextVaultIndex":1,"proVaultList":[]})",
            R"({"nextVaultIndex":1,"persoVaultList":null,"proVaultList":[]})",
            R"({"nextVaultIndex":1,"persoVaultList":[3],"proVaultList":[]})",
            R"({"nextVaultIndex":1,"persoVaultList":[{"index":1}],"proVaultList":[]})",
            R"({"nextVaultIndex":1,"persoVaultList":[],"proVaultList":[{"index":2,"deviceId":"d","email":"e","serverUrl":"s","deviceMetadata":{"deviceName":"n","appVersion":"1"}}]})",
            R"({"nextVaultIndex":1,"persoVaultList":[],"proVaultList":[{"index":2,"deviceId":"d","email":"e","config":{"bankName":"B"},"serverUrl":"s","deviceMetadata":{"appVersion":"1"}}]})",
            R"({"nextVaultIndex":1,"persoVaultList":[],"proVaultList":[{"index":2,"deviceId":"d","email":"e","config":{"bankName":"B","preventUpdatePopup":"no"},"serverUrl":"s","deviceMetadata":{"deviceName":"n","appVersion":"1"}}]})",
        }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(PersistableVaultList::fromJson(obj(bad)), JsonFormatError);
    }
}

// osNameAndVersion wins when it has a value; absent or null, osVersion is used, and with neither
// the text is empty. A missing or null install type means store, while an unknown one such as msix
// means msi.
TEST(VaultListFile, DeviceMetadataFallbacks) {
    struct Case {
        const char* json;
        QString os;
        InstallType install;
    };
    const std::vector<Case> cases{
        {R"({"deviceName":"n","osVersion":"Old OS","appVersion":"1"})", QStringLiteral("Old OS"), InstallType::store},
        {R"({"deviceName":"n","osNameAndVersion":null,"osVersion":"Old OS","appVersion":"1","installType":null})",
         QStringLiteral("Old OS"), InstallType::store},
        {R"({"deviceName":"n","osNameAndVersion":"New","osVersion":"Old","appVersion":"1","installType":"store"})",
         QStringLiteral("New"), InstallType::store},
        {R"({"deviceName":"n","appVersion":"1","installType":"msix"})", QString(), InstallType::msi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto meta = ProVaultDeviceMetadata::fromJson(obj(c.json));
        EXPECT_EQ(meta.osNameAndVersion, c.os);
        EXPECT_EQ(meta.installType, c.install);
        // Both keys are written with the resolved value, so a reader that knows only osVersion
        // still finds it.
        const auto written = meta.toJson();
        EXPECT_EQ(json::asString(written.at("osNameAndVersion")), c.os);
        EXPECT_EQ(json::asString(written.at("osVersion")), c.os);
    }
}

// The popup setting has three states: true, false and never set. Unset is written as null and must
// not turn into false.
TEST(VaultListFile, ConfigKeepsAnAbsentPreventUpdatePopup) {
    const auto config = ProVaultConfig::fromJson(obj(R"({"bankName":"Corp"})"));
    EXPECT_EQ(config.preventUpdatePopup, std::nullopt);
    EXPECT_EQ(json::write(config.toJson()), R"({"bankName":"Corp","preventUpdatePopup":null})");

    // copyWith tells an omitted argument from an empty optional: omitting it keeps the current
    // setting, whether unset or true, while passing an empty optional clears it.
    const auto kept = config.copyWith(QStringLiteral("Corp 2"));
    EXPECT_EQ(kept, (ProVaultConfig{QStringLiteral("Corp 2"), std::nullopt}));
    const auto set = kept.copyWith(QStringLiteral("Corp 2"), std::optional<bool>(true));
    EXPECT_EQ(set.preventUpdatePopup, true);
    EXPECT_EQ(set.copyWith(QStringLiteral("Corp 2")).preventUpdatePopup, true);
    const auto cleared = set.copyWith(QStringLiteral("Corp 2"), std::optional<bool>());
    EXPECT_EQ(cleared.preventUpdatePopup, std::nullopt);
}

// Two reads of the same text create two metadata objects, and pro entries compare that pointer,
// not what it points to. The inequality carries over to the whole list.
TEST(VaultListFile, ProEntriesShareTheirMetadataToBeEqual) {
    const auto first = PersistableVaultList::fromJson(obj(kVaultList));
    const auto second = PersistableVaultList::fromJson(obj(kVaultList));
    EXPECT_NE(first.proVaultList[0], second.proVaultList[0]);
    EXPECT_NE(first, second);

    // Copying an entry copies the pointer, so the copy shares the metadata and is equal with the
    // same hash. Changing serverUrl on the copy then breaks equality through a plain field.
    auto copy = first.proVaultList[0];
    EXPECT_EQ(copy, first.proVaultList[0]);
    EXPECT_EQ(copy.hash(), first.proVaultList[0].hash());
    copy.serverUrl = QStringLiteral("https://moved.example");
    EXPECT_NE(copy, first.proVaultList[0]);

    // Personal entries have no such pointer, so separate reads compare and hash equal.
    EXPECT_EQ(first.persoVaultList, second.persoVaultList);
    EXPECT_EQ(first.persoVaultList[0].hash(), second.persoVaultList[0].hash());
}

TEST(VaultListFile, TextFormsAndIndexes) {
    const auto list = PersistableVaultList::fromJson(obj(kVaultList));
    EXPECT_EQ(list.persoVaultList[0].toString(), QStringLiteral("PersoVaultPublicDescription(index: 1, name: Perso)"));
    EXPECT_EQ(list.proVaultList[0].config.toString(),
              QStringLiteral("ProVaultConfig(bankName: Corp, preventUpdatePopup: false)"));
    // Only the start is compared, which leaves the text of the config and what follows it open.
    EXPECT_TRUE(list.proVaultList[0].toString().startsWith(
        QStringLiteral("ProVaultPublicDescription(index: 2, deviceId: 3f1c, email: jo@corp.example, config: ")));

    // One vector can hold both kinds of entry, and vaultIndexOf gets the index without the caller
    // knowing which kind it has.
    const std::vector<VaultPublicDescription> entries{list.persoVaultList[0], list.proVaultList[0]};
    EXPECT_EQ(vaultIndexOf(entries[0]), 1);
    EXPECT_EQ(vaultIndexOf(entries[1]), 2);
}

}  // namespace

namespace {

// A default entry must own a metadata object, since toJson needs something to write. Its install
// type is msi and is written out, so it reads back as msi and not as the store fallback for a
// missing key.
TEST(VaultListFile, ADefaultProEntryWritesAReadableEntry) {
    kelvaro::ProVaultPublicDescription entry;
    ASSERT_NE(entry.deviceMetadata, nullptr);
    const auto back = kelvaro::ProVaultPublicDescription::fromJson(entry.toJson());
    EXPECT_EQ(back.deviceMetadata->installType, kelvaro::InstallType::msi);
    // The written texts are compared because back has its own metadata object and would not be
    // equal to entry.
    EXPECT_EQ(kelvaro::json::write(back.toJson()), kelvaro::json::write(entry.toJson()));
}

}  // namespace
