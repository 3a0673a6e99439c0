// Files built to hurt: each ends in a clear error through the import story, queues nothing, and
// the memory it takes stays within a bound.
#include "business_logic/stories/csv/on_import_pressed.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/services/csv/import_errors.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/export_exceptions.h"
#include "support/recording_error_reporter.h"
#include "support/simulated_device.h"
#include "support/temp_dir.h"
#include "support/xlsx_workbook_writer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// The process's peak resident memory so far, in MB (each test runs in a process of its own).
long peakMemoryMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return 0;
}

class HostileImport : public ::testing::Test {
protected:
    HostileImport() {
        reporter.shareWith(device.reporter);
        vault = device.createVault("Perso", QStringLiteral("pw-1"));
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
    }

    // Imports the file; gives the failure the page was given, and checks that nothing was queued
    // and that the peak memory grew by less than the bound.
    std::exception_ptr import(const QString& name, const QByteArray& bytes, long memoryBoundMb) {
        const QString path = dir.file(name);
        {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const std::size_t queued = vault->rawContent()->eventQueue.size();
        const std::size_t reports = reporter->reports.size();
        const long before = peakMemoryMb();
        bool imported = false;
        bool failed = false;
        ImportCallbacks callbacks{
            .pickFile = [path]() -> QCoro::Task<std::optional<PickFileResult>> { co_return PickFileResult{path}; },
            .onNoFileSelected = {},
            .onImported = [&imported] { imported = true; },
            .onSyncFailure = {},
            .askDeleteImportedFile = {},
            .onFileSystemError = {},
            .onError = [&failed](StoryFailure) { failed = true; },
        };
        runTask(storyOnImportPressed(device.env, std::move(callbacks)));
        EXPECT_LT(peakMemoryMb() - before, memoryBoundMb);
        EXPECT_FALSE(imported);
        EXPECT_TRUE(failed);
        EXPECT_EQ(vault->rawContent()->eventQueue.size(), queued);
        EXPECT_EQ(reporter->reports.size(), reports + 1);
        return reporter->reports.empty() ? nullptr : reporter->reports.back().error;
    }

    template <typename E>
    static std::string failureText(std::exception_ptr error) {
        if (!error) return "<no failure>";
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            if constexpr (std::is_base_of_v<KelvaroException, E>)
                return e.toString().toStdString();
            else
                return e.what();
        } catch (...) {
        }
        return "<another failure>";
    }

    ScopedRecordingReporter reporter;
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;
    TempDir dir;
};

// 100 MB of one field: a single row. The text is held twice (bytes, then UTF-16); the trials keep
// nothing of what they read.
TEST_F(HostileImport, AHundredMegabyteField) {
    const auto failure = import("field.csv", QByteArray(100 * 1024 * 1024, 'a'), 400);
    EXPECT_EQ(failureText<CSVEmptyException>(failure), "CSVEmptyException");
}

TEST_F(HostileImport, AMillionColumns) {
    QByteArray header = "name,password";
    header += QByteArray(",x").repeated(1'000'000);
    const auto failure = import("wide.csv", header + "\nDoor,1234\n", 200);
    EXPECT_EQ(failureText<CSVWrongFormatException>(failure),
              "CSVWrongFormatException row 1 has more than 16384 fields");
}

TEST_F(HostileImport, UnbalancedQuotes) {
    // A quote opened on the last row and never closed: every reading fails.
    QByteArray csv = "name,password\n";
    for (int i = 0; i < 100'000; ++i) csv += "Door,1234\n";
    csv += "Gate,\"5678\n";
    const auto failure = import("quotes.csv", csv, 100);
    EXPECT_EQ(failureText<CSVWrongFormatException>(failure),
              "CSVWrongFormatException No suitable delimiter could be found");
}

// Two million rows of two fields (8 MB): refused once past the hundred-thousandth entry, the
// delimiter trials having kept nothing of what they read.
TEST_F(HostileImport, MoreEntriesThanOneImportTakes) {
    const QByteArray csv = "name,password\n" + QByteArray("Door,1234\n").repeated(2'000'000);
    const auto failure = import("rows.csv", csv, 300);
    EXPECT_EQ(failureText<TooManyImportEntriesException>(failure),
              "TooManyImportEntriesException: more than 100000 entries");
}

// Nested half a million deep: the user's damaged file, told as such and not sent as the program's
// fault.
TEST_F(HostileImport, AJsonExportNestedFarTooDeep) {
    const QByteArray json = QByteArray(500'000, '[') + QByteArray(500'000, ']');
    const auto failure = import("deep.json", json, 100);
    EXPECT_EQ(failureText<ImportFileRefusedException>(failure),
              "ImportFileRefusedException damaged: the JSON file does not read as an export: invalid JSON: too deep");
    EXPECT_TRUE(isUserException(failure));
}

TEST_F(HostileImport, XmlWithEntities) {
    const QByteArray external = R"(<?xml version="1.0"?><!DOCTYPE KeePassFile [<!ENTITY x SYSTEM "file:///etc/passwd">]>
<KeePassFile><Root><Entry><String><Key>Title</Key><Value>&x;</Value></String></Entry></Root></KeePassFile>)";
    QByteArray laughs = R"(<?xml version="1.0"?><!DOCTYPE KeePassFile [<!ENTITY l0 "lol">)";
    for (int i = 1; i < 10; ++i)
        laughs +=
            QStringLiteral("<!ENTITY l%1 \"%2\">").arg(i).arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10)).toUtf8();
    laughs +=
        R"(]><KeePassFile><Root><Entry><String><Key>Title</Key><Value>&l9;</Value></String></Entry></Root></KeePassFile>)";
    for (const auto& [name, bytes] : {std::pair{"external.xml", external}, std::pair{"laughs.xml", laughs}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failureText<ImportFileRefusedException>(import(QString::fromLatin1(name), bytes, 50)),
                  "ImportFileRefusedException damaged: the XML file declares a document type, which a KeePass "
                  "export never does");
    }
}

TEST_F(HostileImport, AZipBomb) {
    auto parts = xlsxParts({{"Sheet", {{shared("name")}}}});
    std::int64_t written = 0;
    for (auto& part : parts) {
        if (part.name != QLatin1String("xl/worksheets/sheet1.xml")) continue;
        part.bytes.clear();
        // A gigabyte of blanks inside the sheet, a megabyte once compressed.
        part.chunks = [&written]() -> QByteArray {
            if (written >= (std::int64_t(1) << 30)) return {};
            const QByteArray chunk = written == 0 ? QByteArray("<worksheet><sheetData>") + QByteArray(1 << 20, ' ')
                                                  : QByteArray(1 << 20, ' ');
            written += chunk.size();
            return chunk;
        };
    }
    const auto failure = import("bomb.xlsx", zipArchive(parts), 200);
    EXPECT_EQ(failureText<ImportFileRefusedException>(failure),
              "ImportFileRefusedException too large: workbook part xl/worksheets/sheet1.xml inflates past 64 MB: the "
              "workbook is refused");
}

// A book that lists one sheet 90,000 times: the part is read once, and two sheets that are one
// part make a damaged workbook rather than 90,000 copies of its rows.
TEST_F(HostileImport, AWorkbookListingOneSheetNinetyThousandTimes) {
    const auto failure = import("listed.xlsx", workbookListingOneSheet(90'000), 100);
    EXPECT_EQ(failureText<ImportFileRefusedException>(failure),
              "ImportFileRefusedException damaged: two sheets of the workbook are its one part "
              "xl/worksheets/sheet1.xml");
}

// Three sheets of 60 MB of rows, each within the cap of a part but past the workbook's together:
// refused from the sizes the archive gives, before any sheet is inflated.
TEST_F(HostileImport, AWorkbookOfLargeSheets) {
    const QByteArray workbook = workbookOfLargeSheets(3, 60 * 1024 * 1024);
    ASSERT_LT(workbook.size(), 4 * 1024 * 1024);
    const auto failure = import("sheets.xlsx", workbook, 50);
    EXPECT_EQ(failureText<ImportFileRefusedException>(failure),
              "ImportFileRefusedException too large: the workbook's parts inflate past 128 MB together: the workbook "
              "is refused");
}

// A workbook of some 75 KB within every cap: one shared string of 60 MB, 63 MB inflated in all,
// is the name and the address of 58,000 rows. Each use of it hands on no more than the longest
// value, and the uses are counted: the file is refused once they have given as much text as a
// workbook may hold, after a few hundred rows, with nothing queued.
TEST_F(HostileImport, ASixtyMegabyteSharedStringInEveryRow) {
    const QByteArray workbook =
        workbookSharingOneString(60 * 1024 * 1024, 58'000, {QStringLiteral("name"), QStringLiteral("url")});
    ASSERT_LT(workbook.size(), 100 * 1024);

    const auto failure = import("shared.xlsx", workbook, 50);
    EXPECT_EQ(failureText<ImportFileRefusedException>(failure),
              "ImportFileRefusedException too large: the cells of the workbook give more than 134217728 characters "
              "of text, each use of a shared string counted");
}

}  // namespace
