// The offline copy of a pro vault: masking, what each update keeps, and the server's refusal.
#include "business_logic/stories/pro_vault/pro_vault_offline_cache.h"
#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/persistors/pro_vault_offline_cache_persistor.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "foundation/json_io.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "support/simulated_device.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// The data and the key are derived from the name, so shared(1, "one") carries "data-one" and
// "key-one", and a renamed entry differs in those fields too.
ProSharedVaultRemoteData shared(std::int64_t id, const QString& name) {
    return ProSharedVaultRemoteData{id, name, AccessLevel::EditorAccess, "data-" + name, "key-" + name, "stamp"};
}

// Keeps the order of the copy, so a comparison also checks where an entry was added or replaced.
std::vector<std::int64_t> idsOf(const RawProVaultOfflineCacheContent& content) {
    std::vector<std::int64_t> ids;
    for (const auto& vault : content.sharedVaults) ids.push_back(vault.id);
    return ids;
}

class ProVaultOfflineCacheTest : public ::testing::Test {
protected:
    std::optional<RawProVaultOfflineCacheContent> read() { return runTask(cache.readOfflineCache(1)); }
    bool exists() { return runTask(cache.hasOfflineCache(1)); }
    // Writes the copy under the number 1, which the whole fixture uses. The ciphertext has nine
    // fields between dashes; counted from 0, fields 5 and 6, here CH and AUTH, are the ones that
    // get masked.
    void writeFull(bool allowed = true) {
        runTask(cache.updateFullOfflineCache(allowed, true, "s1", "formatP003-a-b-c-d-CH-AUTH-f-g",
                                             {shared(1, "one"), shared(2, "two")}, 1));
    }

    // Each member below is built from one above it, so the order of the declarations matters.
    TempDir dir;
    std::shared_ptr<KelvaroFiles> files = KelvaroFiles::inDirectory(dir.path());
    std::shared_ptr<ProVaultOfflineCachePersistor> persistor = std::make_shared<ProVaultOfflineCachePersistor>(files);
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    ProVaultOfflineCache cache{persistor, reporter};
};

TEST_F(ProVaultOfflineCacheTest, MaskedTextKeepsItsFieldsAndStillDecrypts) {
    const KelvaroCryptographyV2 crypto(fastCryptographyParameters());
    const QString text = runTask(crypto.encryptWithPassword("{\"v\":1}", "pw", true));
    const QString masked = ProVaultOfflineCache::_hideChallenges(text);
    const auto before = text.split('-');
    const auto after = masked.split('-');
    ASSERT_EQ(after.size(), 9);
    for (int i = 0; i < 9; ++i) {
        if (i == 5 || i == 6) {
            // The mask has the length of what it hides, so the field count and the length of the
            // text stay the same.
            EXPECT_EQ(after[i], QString(before[i].size(), '*')) << i;
        } else {
            EXPECT_EQ(after[i], before[i]) << i;
        }
    }
    // The right password still opens the masked text, so decryption does not depend on the two
    // hidden fields.
    const auto opened = runTask(KelvaroCryptographyV2::decryptWithPassword(masked, "pw", reporter));
    EXPECT_TRUE(opened.authenticationSuccess);
    EXPECT_EQ(opened.value, QString("{\"v\":1}"));
    // Split at the dashes this gives a, b, empty, c, d, empty, empty. Fields 5 and 6 are empty, so
    // their masks are too and the text comes back unchanged.
    EXPECT_EQ(ProVaultOfflineCache::_hideChallenges("a-b--c-d--"), "a-b--c-d--");
}

// A partial update knows one part of the copy, so it changes a copy that is there and does not
// create one. The test checks this before a copy exists, on an existing copy, and after its file
// was removed.
TEST_F(ProVaultOfflineCacheTest, PartialUpdatesChangeAnExistingCopyOnly) {
    runTask(cache.updateProVaultOfflineCache(true, "s2", "x", 1));
    runTask(cache.updateProSharedVaultOfflineCache(true, shared(3, "three"), 1));
    runTask(cache.removeProSharedVaultOfflineCache(true, 1, 1));
    EXPECT_FALSE(exists());

    writeFull();
    auto copy = read();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->encryptedDataWithoutChallenge, "formatP003-a-b-c-d-**-****-f-g");
    runTask(cache.updateProVaultOfflineCache(true, "s2", "formatP003-n-b-c-d-X-Y-f-g", 1));
    auto renamed = shared(1, "renamed");
    runTask(cache.updateProSharedVaultOfflineCache(true, renamed, 1));
    runTask(cache.updateProSharedVaultOfflineCache(true, shared(3, "three"), 1));
    runTask(cache.removeProSharedVaultOfflineCache(true, 2, 1));
    // No entry has the id 42; removing it is accepted and changes nothing.
    runTask(cache.removeProSharedVaultOfflineCache(true, 42, 1));
    copy = read();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->lastUpdatedAt, "s2");
    EXPECT_EQ(copy->encryptedDataWithoutChallenge, "formatP003-n-b-c-d-*-*-f-g");
    EXPECT_TRUE(copy->allowedToExport);
    // Starting from 1 and 2, entry 1 is replaced in its place, 3 is added at the end and 2 is
    // removed.
    EXPECT_EQ(idsOf(*copy), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(copy->sharedVaults[0].name, "renamed");

    // Gone by another way than this object, the copy is not made again by a change of the vault.
    ASSERT_TRUE(QFile::remove(files->getFile(ProVaultOfflineCachePersistor::fileName(1))));
    // This object has read and written the copy before, but the missing file decides: nothing it
    // may remember is written back.
    runTask(cache.updateProVaultOfflineCache(true, "s3", "formatP003-n-b-c-d-X-Y-f-g", 1));
    EXPECT_FALSE(exists());
}

// Four kinds of update are called with false as their first argument, and the fifth case removes
// the copy directly. Even an update about a single shared vault must then delete the whole copy.
TEST_F(ProVaultOfflineCacheTest, EveryUpdateWhileOfflineUseIsForbiddenDeletesTheCopy) {
    using Update = std::function<QCoro::Task<void>(ProVaultOfflineCache&)>;
    const std::vector<std::pair<const char*, Update>> updates{
        {"full", [](ProVaultOfflineCache& c) { return c.updateFullOfflineCache(false, true, "s", "t", {}, 1); }},
        {"vault", [](ProVaultOfflineCache& c) { return c.updateProVaultOfflineCache(false, "s", "t", 1); }},
        {"shared",
         [](ProVaultOfflineCache& c) { return c.updateProSharedVaultOfflineCache(false, shared(1, "a"), 1); }},
        {"removal", [](ProVaultOfflineCache& c) { return c.removeProSharedVaultOfflineCache(false, 1, 1); }},
        {"revocation", [](ProVaultOfflineCache& c) { return c.removeOfflineCache(1); }},
    };
    for (const auto& [name, update] : updates) {
        writeFull();
        // Confirms that there is a copy to delete, since the previous case removed it; without
        // this the check below could pass for nothing.
        ASSERT_TRUE(exists());
        runTask(update(cache));
        EXPECT_FALSE(exists()) << name;
    }
}

TEST_F(ProVaultOfflineCacheTest, AFileThatDoesNotParseFailsReadsAndIsReplacedByAFullUpdate) {
    const QString path = files->getFile(ProVaultOfflineCachePersistor::fileName(1));
    // An empty file counts as present but reads as no copy, without an exception.
    writeTextAtomically(path, "");
    EXPECT_TRUE(exists());
    EXPECT_FALSE(read());

    // This text is valid JSON without "allowedToExport". That field is required, unlike the access
    // level further down, which has a default.
    writeTextAtomically(path, R"({"encryptedDataWithoutChallenge":"x","sharedVaults":[],"lastUpdatedAt":"s"})");
    EXPECT_THROW(read(), JsonFormatError);
    // A partial update has to read the copy before it changes it, so it fails like the read. The
    // full update that follows brings every value itself and can replace the file.
    EXPECT_THROW(runTask(cache.updateProVaultOfflineCache(true, "s", "t", 1)), JsonFormatError);
    writeFull();
    EXPECT_TRUE(read());

    // A shared vault without an access level reads as blind.
    writeTextAtomically(path, R"({"encryptedDataWithoutChallenge":"x","sharedVaults":[{"id":4,"name":"n",)"
                              R"("encryptedData":"d","encryptedKey":"k","lastUpdatedAt":"s"}],)"
                              R"("lastUpdatedAt":"s","allowedToExport":false})");
    const auto copy = read();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->sharedVaults.at(0).accessLevel, AccessLevel::BlindAccess);
}

// Each partial update reads the copy, changes it and writes it back. If two of them overlapped,
// the later write would drop the change of the other.
TEST_F(ProVaultOfflineCacheTest, ConcurrentPartialUpdatesOfOneCopyAreAllKept) {
    runTask(cache.updateFullOfflineCache(true, false, "s", "t", {}, 1));
    // A QCoro task starts running when it is called, so all three updates are under way before the
    // first is waited for.
    auto first = cache.updateProSharedVaultOfflineCache(true, shared(1, "one"), 1);
    auto second = cache.updateProSharedVaultOfflineCache(true, shared(2, "two"), 1);
    auto third = cache.updateProVaultOfflineCache(true, "s2", "t2", 1);
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(std::move(third));
    const auto copy = read();
    ASSERT_TRUE(copy);
    EXPECT_EQ(idsOf(*copy), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(copy->lastUpdatedAt, "s2");
}

// The copy's text, byte for byte as other versions read it, whichever update wrote it: values
// that JSON escapes, and a ciphertext whose challenge fields are masked.
TEST_F(ProVaultOfflineCacheTest, TheCopyIsWrittenByteForByte) {
    // The name mixes characters JSON must escape (quote, backslash, U+0001, newline) with é, which
    // is expected as plain UTF-8 and not as an escape.
    const ProSharedVaultRemoteData odd{7,
                                       QStringLiteral("Qu\"ote\\ \u00e9t\u00e9 \u0001\n"),
                                       AccessLevel::OwnerAccess,
                                       QStringLiteral("formatK002-n-c"),
                                       QStringLiteral("k/+="),
                                       QStringLiteral("2024")};
    const QString stamp = QStringLiteral("2024-03-05T14:07:09.120Z\t");
    // The order of the keys and the absence of spaces are part of what is checked. "Q0g=" and
    // "UkVT" have four characters each and so become four stars each.
    const QByteArray expected =
        R"({"encryptedDataWithoutChallenge":"formatP003-argon2id13-2-67108864-c2FsdA==-****-****-bm9uY2U=-Ym94",)"
        R"("sharedVaults":[{"id":7,"name":"Qu\"ote\\ été \u0001\n","accessLevel":"owner",)"
        R"("encryptedData":"formatK002-n-c","encryptedKey":"k/+=","lastUpdatedAt":"2024"}],)"
        R"("lastUpdatedAt":"2024-03-05T14:07:09.120Z\t","allowedToExport":true})";
    const QString path = files->getFile(ProVaultOfflineCachePersistor::fileName(1));
    runTask(cache.updateFullOfflineCache(
        true, true, stamp, "formatP003-argon2id13-2-67108864-c2FsdA==-Q0g=-UkVT-bm9uY2U=-Ym94", {odd}, 1));
    EXPECT_EQ(*readFileIfExists(path), expected);
    // Writing the same entry again must give the same bytes, which holds a partial update to the
    // same output as the full one.
    runTask(cache.updateProSharedVaultOfflineCache(true, odd, 1));
    EXPECT_EQ(*readFileIfExists(path), expected);
    runTask(cache.updateProVaultOfflineCache(true, stamp,
                                             "formatP003-argon2id13-2-67108864-c2FsdA==-Q0g=-UkVT-bm9uY2U=-Ym94", 1));
    EXPECT_EQ(*readFileIfExists(path), expected);

    // A copy laid out otherwise (spaces, another order, an escape in the ciphertext) is written
    // again as above.
    writeTextAtomically(path, R"({ "allowedToExport": true, "lastUpdatedAt": "2024-03-05T14:07:09.120Z\t",)"
                              R"( "encryptedDataWithoutChallenge": "\u0066ormatP003-argon2id13-2-67108864-c2FsdA==-)"
                              R"(****-****-bm9uY2U=-Ym94", "sharedVaults": [] })");
    runTask(cache.updateProSharedVaultOfflineCache(true, odd, 1));
    EXPECT_EQ(*readFileIfExists(path), expected);
}

// A new ciphertext has its challenge and answer masked whatever characters it holds around them.
TEST_F(ProVaultOfflineCacheTest, AChangedCiphertextIsMaskedWhateverItsCharacters) {
    // The third case counts characters and not bytes: é and the quote give two stars, although é
    // takes two bytes in UTF-8. A text with six fields has one field to mask, and "a-b" has none.
    const struct {
        QString given, kept;
    } cases[] = {
        {"formatP003-x-2-9-salt-CHAL-RESP-nonce-box", "formatP003-x-2-9-salt-****-****-nonce-box"},
        {"a-b-c-d-\"q\\\"-CH-AU-y", "a-b-c-d-\"q\\\"-**-**-y"},
        {QStringLiteral("a-b-c-d-e-\u00e9\"-x-y"), "a-b-c-d-e-**-*-y"},
        {"a-b-c-d-e-CH", "a-b-c-d-e-**"},
        {"a-b", "a-b"},
    };
    // The updates in the loop are partial, so they need a copy to change.
    writeFull();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        runTask(cache.updateProVaultOfflineCache(true, "s", c.given, 1));
        const auto copy = read();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->encryptedDataWithoutChallenge, c.kept);
        // The shared vaults must survive each change, so a quote or backslash in the ciphertext
        // has not damaged the rest of the file.
        EXPECT_EQ(idsOf(*copy), (std::vector<std::int64_t>{1, 2}));
    }
}

}  // namespace
}  // namespace kelvaro::testing
