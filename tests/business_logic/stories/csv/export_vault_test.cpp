// The export story on both vault kinds: its quiet ends, its failures, the file it writes, and
// round trips of a vault holding every kind of element through each format, read back by our
// own small readers and by programs that are not ours.
#include "business_logic/stories/csv/export_vault.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/services/csv/csv_parse_result.h"
#include "business_logic/services/csv/export_structure.h"
#include "business_logic/stories/csv/import_data_helper.h"
#include "business_logic/stories/pro_vault/pro_vault_test_support.h"
#include "business_logic/stories/vault_elements_of.h"
#include "foundation/exceptions/exceptions.h"
#include "support/outside_readers.h"
#include "support/recording_error_reporter.h"
#include "support/simulated_device.h"
#include "support/temp_dir.h"

#include <QFile>

#include <boost/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// Given to the story in each run of this file; the cancelled save dialog test finds it again as
// the dialog's title, the first entry of saveDialog.
const QString kTitle = QStringLiteral("Kelvaro CSV export");

// What the screen saw of one run of the story; its answers are set before the run.
struct Screen {
    // Left empty, it makes chooseFormat answer nullopt, which the story takes as a cancelled
    // choice.
    std::optional<ExportFormat> format;
    // Left empty, it stands for a cancelled save dialog. Tests that read the file afterwards
    // dereference it, so they must set it first.
    std::optional<QString> path;
    // Runs inside the format question, before its answer goes back, so a test can change the vault
    // while the story is waiting.
    std::function<void()> whileChoosing;

    int formatQuestions = 0;
    // Stays empty as long as the save dialog was not asked for, which is how a test tells that the
    // story ended earlier.
    QStringList saveDialog;  // title, file name, extension
    int notAllowed = 0;
    int noFile = 0;
    int errors = 0;
    // Null until onError is called; a later error would replace it, so tests check the errors
    // count beside it.
    StoryFailure failure;

    // The lambdas capture this, so the Screen must stay alive and in place until the story has
    // ended. The tests keep it on the stack around runTask and read its counters afterwards.
    ExportVaultCallbacks callbacks() {
        return {.chooseFormat = [this]() -> QCoro::Task<std::optional<ExportFormat>> {
                    ++formatQuestions;
                    if (whileChoosing) whileChoosing();
                    co_return format;
                },
                .chooseSavePath = [this](QString title, QString fileName,
                                         QString extension) -> QCoro::Task<std::optional<QString>> {
                    saveDialog = {title, fileName, extension};
                    // A copy: g++ 12 moves from a member named alone in a co_return.
                    const std::optional<QString> answer = path;
                    co_return answer;
                },
                .onExportNotAllowed = [this] { ++notAllowed; },
                .onNoFileSelected = [this] { ++noFile; },
                .onError =
                    [this](StoryFailure f) {
                        ++errors;
                        failure = std::move(f);
                    }};
    }
};

bool noneLoading(const DeviceEnvironment& device) {
    return !device.indicators->loadingStateNotifier().value().loading;
}

// A file that cannot be opened reads as empty bytes, so a failed export shows up as a failed
// comparison or, in readJson, as a parse exception.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// A personal vault, open and current, holding every kind of element in every script.
struct ExportedPersoVault {
    // The order of these three members matters: the device is built on the network and the vault
    // on the device, and they are destroyed in the reverse order.
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault = device.createVault("Perso", QStringLiteral("pw-1"));

    // The story is given an environment, not a vault: it exports whichever vault the roots name as
    // current. Without this call a test would end in the no current vault failure.
    ExportedPersoVault() { device.env->roots->setCurrentVault(vault->publicDescription().index, false); }

    // Eight of these elements reach an export: five internet accounts, two secure codes and one
    // connector account. The values are picked to break careless writers: several scripts, line
    // breaks, quotes, separators, leading zeros and empty fields.
    void fill() {
        auto& v = *vault;
        runTask(v.folders().createFolder("Perso", "0_0"));
        const QString perso = folder("Perso");
        // Nested in "Perso", whose id has to be looked up first; "0_0" is the parent given for the
        // folders at the top.
        runTask(v.folders().createFolder("Travail ✈", perso));
        runTask(v.folders().createFolder("日本", "0_0"));
        runTask(v.folders().createFolder("עברית", "0_0"));
        // The algorithm, digits and period all differ from the usual SHA1, 6 and 30, so a format
        // that dropped them would not give the same text back.
        TotpUrlDescriptor totp{"JBFHX9CSUMMI2IFV", QString("SHA256"), 8, 60};
        // The password has a space at each end, a comma and a quote, and the note ends with a line
        // break: trimming or unquoted CSV would change them. Two addresses test how a list is put
        // into one cell.
        runTask(v.elements().createInternetAccount(
            "Crème brûlée", "chef@cuisine.fr", " p@ss,wörd\"1 ", QString("Ligne 1\nLigne 2\n"),
            {"https://cuisine.fr/login?next=/", "https://b.test"}, totp, folder("Travail ✈")));
        // The password starts with "=", which a spreadsheet can take for a formula; "-secret",
        // "@at", "+Alarm" and "+33" below do the same with the other signs. The CSV may carry a
        // leading "'" before such values, which the readers take off again.
        runTask(v.elements().createInternetAccount("🔑 Keys 🎉", "", "=1+2", std::nullopt,
                                                   {"https://maps.test/@48.85,2.35"}, std::nullopt, "0_0"));
        QStringList lines;
        // QString::arg replaces both %1 with the same number. The sixty lines make one long note
        // that mixes writing directions and holds quotes and line breaks.
        for (int i = 0; i < 60; ++i) lines << QString("سطر %1 — line %1, with \"quotes\"").arg(i);
        runTask(v.elements().createInternetAccount("مرحبا بالعالم", "محمد", "-secret", lines.join('\n'), {},
                                                   std::nullopt, folder("עברית")));
        // Neither address nor login: its one-time-password secret keeps it an account.
        runTask(v.elements().createInternetAccount("你好世界", "", "", std::nullopt, {},
                                                   TotpUrlDescriptor::fromSecret("GEZDGNBV"), folder("日本")));
        // The name is empty, so the row has a login and a password to be known by. The import test
        // has to expect a default name for it.
        runTask(v.elements().createInternetAccount("", "login only", "@at", std::nullopt, {}, std::nullopt, "0_0"));
        // "0042" loses its zeros if a format stores it as a number, and the CR LF in the note must
        // not be read as the end of a CSV row.
        runTask(v.elements().createSecureCode("Door 🚪", "0042", QString("code\r\nnote"), perso));
        runTask(v.elements().createSecureCode("+Alarm", "+33", std::nullopt, "0_0"));
        runTask(v.elements().createConnectorAccount("Partner", "https://partner.test", "user-7", "pw3", {}));
        // The card and the IBAN are there to be left out: the round trip test counts eight rows
        // with them in the vault.
        runTask(
            v.elements().createCreditCard("Card", "4970100000000000", "Me", DateTime::local(2030, 1), "75001", "123"));
        runTask(v.elements().createIban("Iban", "FR7630006000011234567890189", "AGRIFRPP", "Me"));
    }

    // Returns the first folder of that name and throws when there is none, so a misspelt name
    // stops the test instead of filing an element elsewhere. The vault must be unlocked, as the
    // folders are read from its unlocked state.
    QString folder(const QString& name) const {
        for (const auto& f : vault->unlockedState()->folders)
            if (f->name == name) return f->id;
        throw std::runtime_error("no such folder");
    }

    // The rows the tests expect, in the order the story is to write them: the files are compared
    // row by row without being sorted again. Ids are cleared because the readers do not fill them
    // in and a vault filled by an import has its own.
    std::vector<ExportStructure> sortedRows() const {
        auto rows = vault->importExport().generateExport();
        sortExportEntries(rows);
        for (auto& row : rows) row.elementId.clear();
        return rows;
    }
};

// --- small readers of our own, reading back what the formats carry ---

QString jsonText(const boost::json::value& v) {
    return QString::fromStdString(std::string(v.as_string()));
}

// Keeps the file's order and leaves elementId empty, so the result compares directly with
// sortedRows. A missing key makes at() throw, which fails the test.
std::vector<ExportStructure> readJson(const QByteArray& bytes) {
    std::vector<ExportStructure> rows;
    const boost::json::value document = boost::json::parse(bytes.toStdString());
    for (const auto& value : document.as_array()) {
        const auto& o = value.as_object();
        QStringList urls;
        for (const auto& url : o.at("urls").as_array()) urls << jsonText(url);
        rows.push_back(ExportStructure{.name = jsonText(o.at("name")),
                                       .urls = urls,
                                       .username = jsonText(o.at("username")),
                                       .password = jsonText(o.at("password")),
                                       .note = jsonText(o.at("note")),
                                       .folder = jsonText(o.at("folder")),
                                       .totp = jsonText(o.at("totp"))});
    }
    return rows;
}

// RFC 4180 with "," and CR LF, after the byte-order mark; one leading "'" of a field removed.
std::vector<QStringList> readCsvRows(const QByteArray& bytes) {
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Skips the three bytes of the mark, which would otherwise become part of the first column's
    // name.
    const QString t = QString::fromUtf8(bytes.mid(3));
    // Starts with one row, so that endField has a row to add to from the first field on.
    std::vector<QStringList> rows(1);
    QString field;
    bool quoted = false, wasQuoted = false;
    auto endField = [&] {
        // Done once the field is complete, so it applies to quoted fields too: '=1+2 gives =1+2,
        // and a text with two leading apostrophes keeps one.
        if (field.startsWith('\'')) field.remove(0, 1);
        rows.back() << field;
        field.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one: "a""b" reads as a"b. The second is
            // skipped, or it would be taken for the closing quote.
            if (c == '"' && i + 1 < t.size() && t[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
            // Reached outside quotes alone; a CR LF within a quoted note has gone through the
            // branch above and stays in the field. The LF is skipped here so that it does not
            // start the next field.
            endField();
            rows.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    EXPECT_FALSE(quoted) << "a quoted field is still open at the end";
    // The last field ends with the text, not with a separator. A CR LF after the last row would
    // therefore add a row with a single empty field, and readCsv's check for eight fields would
    // fail.
    endField();
    return rows;
}

std::vector<ExportStructure> readCsv(const QByteArray& bytes) {
    const auto rows = readCsvRows(bytes);
    EXPECT_EQ(rows.front(), QStringList({"folder", "name", "username", "password", "url", "urls", "note", "totp"}));
    std::vector<ExportStructure> entries;
    // Starts at 1, as row 0 is the header checked above.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const QStringList& f = rows[r];
        EXPECT_EQ(f.size(), 8);
        // Splitting an empty text would give a list of one empty address, not an empty list, and
        // the row would no longer equal the expected one.
        const QStringList urls = f[5].isEmpty() ? QStringList() : f[5].split(" - ");
        // The url column repeats the first address of urls; value(0) gives an empty text when
        // there is none.
        EXPECT_EQ(f[4], urls.value(0));
        entries.push_back(ExportStructure{.name = f[1],
                                          .urls = urls,
                                          .username = f[2],
                                          .password = f[3],
                                          .note = f[6],
                                          .folder = f[0],
                                          .totp = f[7]});
    }
    return entries;
}

// How a row reads back: an internet account whenever it holds a login, an address or a
// one-time-password secret, a secure code otherwise.
enum class Kind { account, code };
Kind kindOf(const ExportStructure& row) {
    // By this rule an entry with a one-time-password secret alone, like the one named 你好世界, is an
    // account, while "Door", with a code, a note and a folder, is a secure code.
    return row.username.isEmpty() && row.urls.isEmpty() && row.totp.isEmpty() ? Kind::code : Kind::account;
}

}  // namespace

// --- quiet ends and refusals ---

TEST(ExportVaultStory, ACancelledFormatChoiceEndsSilently) {
    ExportedPersoVault v;
    // With format left unset, the format question is answered with nullopt.
    Screen screen;
    runTask(storyExportVault(v.device.env, kTitle, screen.callbacks()));
    EXPECT_EQ(screen.formatQuestions, 1);
    EXPECT_TRUE(screen.saveDialog.isEmpty());
    // The counters never go down from zero, so a sum of zero means that each of them is zero.
    EXPECT_EQ(screen.noFile + screen.errors + screen.notAllowed, 0);
    EXPECT_TRUE(noneLoading(*v.device.env));
}

TEST(ExportVaultStory, AProVaultWhoseCompanyForbidsExportsIsRefusedBeforeAnyQuestion) {
    ProNetwork net;
    ProDevice laptop(net, QStringLiteral("laptop"));
    auto vault = laptop.setUpNewUser(kAlice);
    // The permission comes with the vault's data at each unlock.
    net.server->settings.allowedToExport = false;
    runTask(vault->lock());
    ASSERT_TRUE(laptop.unlockOnline(vault).empty());
    laptop.device.env->roots->setCurrentVault(vault->publicDescription().index, true);

    Screen screen;
    // An answer is ready although the question must not come: a story that asked before checking
    // the permission would be seen in formatQuestions.
    screen.format = ExportFormat::csv;
    runTask(storyExportVault(laptop.device.env, kTitle, screen.callbacks()));
    EXPECT_EQ(screen.notAllowed, 1);
    EXPECT_EQ(screen.formatQuestions, 0);
    EXPECT_EQ(screen.errors, 0);

    // Allowed again: the pro vault exports like a personal one.
    net.server->settings.allowedToExport = true;
    // The changed setting reaches the vault at an unlock, so it is locked and unlocked again
    // before the second run.
    runTask(vault->lock());
    ASSERT_TRUE(laptop.unlockOnline(vault).empty());
    laptop.device.env->roots->setCurrentVault(vault->publicDescription().index, true);
    runTask(vault->elements().createSecureCode("Alarm", "9876", std::nullopt, "0_0"));
    TempDir dir;
    // The same Screen serves the second run, so its counters add up over both: errors at zero
    // below covers the refusal as well.
    screen.format = ExportFormat::json;
    screen.path = dir.file("pro.json");
    runTask(storyExportVault(laptop.device.env, kTitle, screen.callbacks()));
    EXPECT_EQ(screen.errors, 0);
    // Compares the exact bytes: the order of the keys, no white space, and fields without a value
    // written as "" or [] instead of being left out.
    EXPECT_EQ(readAll(*screen.path), R"([{"folder":"","name":"Alarm","username":"","password":"9876","urls":[],)"
                                     R"("note":"","totp":""}])");
}

TEST(ExportVaultStory, ACancelledSaveDialogSaysNoFileWasSelected) {
    ExportedPersoVault v;
    // One minute before local midnight. West of Greenwich the UTC date is already 6 March at that
    // moment, so the 05 expected in the file name holds the story to the local day.
    v.network.clock->set(DateTime::local(2026, 3, 5, 23, 59, 0));
    Screen screen;
    screen.format = ExportFormat::pdf;
    runTask(storyExportVault(v.device.env, kTitle, screen.callbacks()));
    EXPECT_EQ(screen.saveDialog, QStringList({kTitle, "Kelvaro-export-2026-03-05.pdf", "pdf"}));
    EXPECT_EQ(screen.noFile, 1);
    EXPECT_EQ(screen.errors, 0);
    EXPECT_TRUE(noneLoading(*v.device.env));
    // Cancelling the dialog is no failure: the indicator has to end in success, with nothing
    // loading.
    EXPECT_EQ(v.device.env->indicators->synchronizationState().value(), SyncState::success);
}

// --- the file ---

TEST(ExportVaultStory, TheFileReplacesAnyOtherWholeAndOnlyItsOwnerReadsIt) {
    ExportedPersoVault v;
    runTask(v.vault->elements().createSecureCode("Door", "0042", std::nullopt, "0_0"));
    TempDir dir;
    const QString path = dir.file("export.json");
    {
        // The inner block closes the old file before the story replaces it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Far longer than the new export, so writing over it without cutting it would leave a tail
        // of "o" that the comparison finds.
        old.write(QByteArray(100000, 'o'));
        // This is mode 0644, readable by the group and others. The check for 0600 below shows that
        // the new file does not take over the old one's permissions.
        old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    Screen screen;
    screen.format = ExportFormat::json;
    screen.path = path;
    runTask(storyExportVault(v.device.env, kTitle, screen.callbacks()));
    EXPECT_EQ(screen.errors, 0);
    EXPECT_EQ(readAll(path), R"([{"folder":"","name":"Door","username":"","password":"0042","urls":[],)"
                             R"("note":"","totp":""}])");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Hidden files are listed too, so a temporary file left beside the export would be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"export.json"});
    EXPECT_TRUE(noneLoading(*v.device.env));
}

// --- failures ---

TEST(ExportVaultStory, FailuresAreReportedAndWriteNothing) {
    ExportedPersoVault v;
    ScopedRecordingReporter reporter;
    reporter.shareWith(v.device.reporter);
    // An Excel cell holds at most 32767 characters, so this note of 40000 makes the xlsx case
    // fail. The entry is in the vault for the other cases too, which fail for reasons of their
    // own.
    runTask(v.vault->elements().createInternetAccount("Huge note", "me", "pw", QString(40000, QChar('n')), {},
                                                      std::nullopt, "0_0"));
    TempDir dir;

    // What goes wrong besides the format and the path.
    enum class Trouble { none, noCurrentVault, lockWhileChoosing };
    // Each case names one reason to fail, and the loop expects the same of each: one error on
    // screen, one report, a stopped indicator and no file.
    const struct {
        const char* what;
        ExportFormat format;
        QString path;
        Trouble trouble;
        const char* failure;  // the program's exception, "" for another failure
    } cases[] = {
        // Fails before the work started the indicator.
        {"no current vault", ExportFormat::csv, dir.file("c.csv"), Trouble::noCurrentVault, ""},
        // Not a cut cell: an error that names the entry.
        {"cell too long", ExportFormat::xlsx, dir.file("a.xlsx"), Trouble::none, "ExportCellTooLongException"},
        {"folder missing", ExportFormat::csv, dir.file("missing/a.csv"), Trouble::none, ""},
        {"path is a folder", ExportFormat::json, dir.path(), Trouble::none, ""},
        {"vault locked while choosing", ExportFormat::json, dir.file("b.json"), Trouble::lockWhileChoosing,
         "VaultLockedException"},
    };
    StoryFailure tooLong;
    for (const auto& c : cases) {
        Screen screen;
        screen.format = c.format;
        screen.path = c.path;
        // Locks the vault after the story has started but before it has a format. A QCoro task
        // starts when called, so lock() begins without being awaited. Nothing unlocks the vault
        // again, so this case must stay last: a case after it would start with a locked vault.
        if (c.trouble == Trouble::lockWhileChoosing) screen.whileChoosing = [&] { v.vault->lock(); };
        // Each row's failure is its own, not the one the row before left.
        v.device.env->indicators->syncLoaderSuccess();
        // Kept so that the end of the loop can put it back; otherwise the first case would leave
        // the later ones without a current vault.
        const auto current = v.device.env->roots->currentVault.value();
        if (c.trouble == Trouble::noCurrentVault) v.device.env->roots->currentVault.setValue(std::nullopt);
        reporter->reports.clear();
        runTask(storyExportVault(v.device.env, kTitle, screen.callbacks()));
        EXPECT_EQ(screen.errors, 1) << c.what;
        // A null failure is compared as an empty class name, which is what the cases marked ""
        // expect.
        EXPECT_EQ(screen.failure ? std::string(screen.failure->className()) : std::string(), c.failure) << c.what;
        ASSERT_EQ(reporter->reports.size(), 1u) << c.what;
        EXPECT_EQ(reporter->reports.front().storyName, "storyExportVault") << c.what;
        EXPECT_TRUE(noneLoading(*v.device.env)) << c.what;
        EXPECT_EQ(v.device.env->indicators->synchronizationState().value(), SyncState::failure) << c.what;
        // The Screen ends with this turn of the loop, so the failure is kept for the checks on its
        // fields below.
        if (c.format == ExportFormat::xlsx) tooLong = screen.failure;
        v.device.env->roots->currentVault.setValue(current);
    }
    // One look after all the cases: no export, no hidden temporary file, and no "missing" folder
    // created on the way.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    ASSERT_TRUE(tooLong);
    // A cast to a reference throws std::bad_cast when the type is another, so the checks below
    // cannot run on a wrong exception.
    const auto& cell = dynamic_cast<const ExportCellTooLongException&>(*tooLong);
    EXPECT_EQ(cell.entryName, "Huge note");
    EXPECT_EQ(cell.column, "note");
    // Its diagnostic text, which the log keeps, leaves the entry's name out.
    EXPECT_FALSE(cell.toString().contains("Huge"));
}

// --- round trips ---

TEST(ExportRoundTrip, JsonAndCsvGiveBackEveryElementTheyCarry) {
    ExportedPersoVault v;
    v.fill();
    const auto expected = v.sortedRows();
    ASSERT_EQ(expected.size(), 8u);  // no card, no IBAN

    TempDir dir;
    for (const auto format : {ExportFormat::json, ExportFormat::csv}) {
        Screen screen;
        screen.format = format;
        screen.path = dir.file("export." + exportFormatName(format));
        runTask(storyExportVault(v.device.env, kTitle, screen.callbacks()));
        ASSERT_EQ(screen.errors, 0);
        const QByteArray bytes = readAll(*screen.path);
        const auto rows = format == ExportFormat::json ? readJson(bytes) : readCsv(bytes);
        // Order counts here: the file's rows must come exactly as sortExportEntries puts them.
        EXPECT_EQ(rows, expected) << exportFormatName(format).toStdString();
    }

    // Each element comes back as its kind; a connector account as an internet account.
    std::map<QString, Kind> kinds;
    for (const auto& row : expected) kinds[row.name] = kindOf(row);
    const auto state = v.vault->unlockedState();
    // at() throws for a name that is not among the exported rows, so this also checks that no
    // account was left out.
    for (const auto& a : state->internetAccounts) EXPECT_EQ(kinds.at(a->name), Kind::account) << a->name.toStdString();
    for (const auto& c : state->secureCodes) EXPECT_EQ(kinds.at(c->name), Kind::code) << c->name.toStdString();
    for (const auto& c : state->connectorAccounts) EXPECT_EQ(kinds.at(c->name), Kind::account);
}

TEST(ExportRoundTrip, OutsideReadersFindEveryEntryInEveryFormat) {
    ExportedPersoVault v;
    v.fill();
    const auto expected = v.sortedRows();
    TempDir dir;
    // Returns a copy of the path, as the Screen that holds it ends with the call.
    auto exportTo = [&](ExportFormat format) {
        Screen screen;
        screen.format = format;
        screen.path = dir.file("export." + exportFormatName(format));
        runTask(storyExportVault(v.device.env, kTitle, screen.callbacks()));
        EXPECT_EQ(screen.errors, 0);
        return *screen.path;
    };
    auto rowsOf = [](const QByteArray& json) {
        std::vector<QStringList> rows;
        const boost::json::value document = boost::json::parse(json.toStdString());
        for (const auto& row : document.as_array()) {
            QStringList cells;
            // openpyxl gives None for an empty cell, which arrives as null; it is read as an empty
            // text so that it equals the expected field.
            for (const auto& cell : row.as_array()) cells << (cell.is_null() ? QString() : jsonText(cell));
            rows.push_back(cells);
        }
        return rows;
    };
    // Python's csv module knows nothing of the leading "'", so it is taken off here, as
    // readCsvRows does for our own reader.
    auto strippedGuard = [](QString cell) { return cell.startsWith('\'') ? cell.mid(1) : cell; };

    // Each script prints rows of seven cells in the order of `want` below. json.dumps escapes
    // characters outside ASCII, so the texts do not depend on the encoding of Python's output.
    const auto json =
        rowsOf(runPython("import json,sys\n"
                         "rows=json.load(open(sys.argv[1],encoding='utf-8'))\n"
                         "print(json.dumps([[r['folder'],r['name'],r['username'],r['password'],"
                         "'\\n'.join(r['urls']),r['note'],r['totp']] for r in rows]))",
                         exportTo(ExportFormat::json)));
    // "utf-8-sig" drops the byte-order mark, without which r['folder'] would not be found, and
    // newline='' keeps the CR LF inside quoted notes unchanged.
    const auto csv =
        rowsOf(runPython("import csv,json,sys\n"
                         "with open(sys.argv[1],newline='',encoding='utf-8-sig') as f:\n"
                         "    rows=list(csv.DictReader(f))\n"
                         "print(json.dumps([[r['folder'],r['name'],r['username'],r['password'],"
                         "r['urls'],r['note'],r['totp']] for r in rows]))",
                         exportTo(ExportFormat::csv)));
    // The sheet is found by its name and min_row=2 skips its header. The cells are taken by
    // position, so the sheet must have exactly the seven columns of `want`, in that order, with
    // the addresses on separate lines of one cell.
    const auto xlsx =
        // Control characters are written escaped ("_x000D_" for a CR), as the format asks: Excel
        // decodes them, openpyxl leaves that to its caller.
        rowsOf(runPython("import json,re,sys,openpyxl\n"
                         "ws=openpyxl.load_workbook(sys.argv[1])['Kelvaro']\n"
                         "d=lambda v:v and re.sub('_x([0-9A-F]{4})_',lambda m:chr(int(m.group(1),16)),v)\n"
                         "print(json.dumps([[d(c.value) for c in r] for r in ws.iter_rows(min_row=2)]))",
                         exportTo(ExportFormat::xlsx)));
    const QString pdf = pdfText(exportTo(ExportFormat::pdf));

    // Sizes are asserted first, since the loop below indexes all three lists by the expected rows.
    ASSERT_EQ(json.size(), expected.size());
    ASSERT_EQ(csv.size(), expected.size());
    ASSERT_EQ(xlsx.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& e = expected[i];
        const QStringList want = {e.folder, e.name, e.username, e.password, e.urls.join('\n'), e.note, e.totp};
        EXPECT_EQ(json[i], want) << i;
        QStringList fromCsv;
        for (const auto& cell : csv[i]) fromCsv << strippedGuard(cell);
        fromCsv[4] = fromCsv[4].isEmpty() ? QString() : fromCsv[4].split(" - ").join('\n');
        EXPECT_EQ(fromCsv, want) << i;
        EXPECT_EQ(xlsx[i], want) << i;
        // The PDF prints each name, login and password (wrapped lines aside).
        for (const QString& field : {e.name, e.username, e.password})
            for (const QString& word : pdfWordsOf(field)) EXPECT_TRUE(pdf.contains(word)) << word.toStdString();
    }
}

TEST(ExportRoundTrip, TheImportGivesBackEveryElementInEachFormatItReads) {
    ExportedPersoVault v;
    v.fill();
    auto expected = v.sortedRows();
    // The account without a name or address comes back under the import's default name, which
    // counts the file's rows.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i].name.isEmpty()) expected[i].name = defaultInternetAccountName(int(i) + 1);
    // The new name can change the entry's place, so the rows are sorted again. The number in the
    // name was taken before that, from the order the file is written in.
    sortExportEntries(expected);
    // Built after the renaming, so that its keys are the names found in the new vault.
    std::map<QString, Kind> kinds;
    for (const auto& row : expected) kinds[row.name] = kindOf(row);

    TempDir dir;
    for (const auto format : {ExportFormat::csv, ExportFormat::json, ExportFormat::xlsx}) {
        const std::string what = exportFormatName(format).toStdString();
        Screen screen;
        screen.format = format;
        screen.path = dir.file("export." + exportFormatName(format));
        runTask(storyExportVault(v.device.env, kTitle, screen.callbacks()));
        ASSERT_EQ(screen.errors, 0) << what;

        // Into a new vault, as when moving to another program and back.
        ExportedPersoVault other;
        // The type of import comes from the file's extension, so the name given to the export
        // above decides which reader is used.
        runTask(other.vault->importExport().importDataFromFile(readAll(*screen.path), fromFilename(*screen.path)));
        EXPECT_EQ(other.sortedRows(), expected) << what;
        const auto state = other.vault->unlockedState();
        // Connector accounts are not looked at: "Partner" is expected among the internet accounts,
        // and would be absent from this map if it came back as anything else.
        std::map<QString, Kind> back;
        for (const auto& a : state->internetAccounts) back[a->name] = Kind::account;
        for (const auto& c : state->secureCodes) back[c->name] = Kind::code;
        EXPECT_EQ(back, kinds) << what;
    }
}

namespace {

// Each subset of an internet account's optional fields left empty, each of a secure code's, and
// (where the vault has them) connector accounts. Every name is distinct.
template <typename Vault>
void fillSparse(Vault& vault, bool connectors) {
    runTask(vaultFoldersOf(vault).createFolder("Dossier", "0_0"));
    // Takes the first folder there is, so the vault must have had none before the call.
    const QString folder = vault.unlockedState()->folders.front()->id;
    // One bit for each optional field, so the numbers 0 to 63 run through all subsets. For example
    // 5 is 1 + 4: two addresses and the password "pw 5", with no login, note or one-time password,
    // outside the folder.
    enum : int { urls = 1, login = 2, password = 4, note = 8, totp = 16, inFolder = 32 };
    for (int kept = 0; kept < 64; ++kept) {
        const auto has = [kept](int field) { return (kept & field) != 0; };
        runTask(elementsOf(vault).createInternetAccount(
            "Account " + QString::number(kept), has(login) ? "me" : "",
            has(password) ? "pw " + QString::number(kept) : "",
            has(note) ? std::optional<QString>("note\nline 2") : std::nullopt,
            has(urls) ? QStringList{"https://a.test/x", "https://b.test"} : QStringList{},
            has(totp) ? std::optional(TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV")) : std::nullopt,
            has(inFolder) ? folder : "0_0"));
    }
    // Here bit 1 adds a note and bit 2 the folder, while bit 4 works the other way and empties the
    // code: 6 is an empty code in the folder, without a note.
    for (int kept = 0; kept < 8; ++kept) {
        runTask(elementsOf(vault).createSecureCode("Code " + QString::number(kept), kept & 4 ? "" : "0042",
                                                   kept & 1 ? std::optional<QString>("a note") : std::nullopt,
                                                   kept & 2 ? folder : "0_0"));
    }
    if (connectors) {
        runTask(elementsOf(vault).createConnectorAccount("Connector", "https://partner.test", "user-7", "pw", {}));
        runTask(elementsOf(vault).createConnectorAccount("Connector without password", "https://partner.test", "user-8",
                                                         "", {}));
    }
}

// Leaves connector accounts out, as an import should make none. If one did appear, its name would
// be missing here and sortedRowsOf would throw on it.
template <typename Vault>
std::map<QString, Kind> kindsOf(const Vault& vault) {
    std::map<QString, Kind> kinds;
    const auto state = vault.unlockedState();
    for (const auto& a : state->internetAccounts) kinds[a->name] = Kind::account;
    for (const auto& c : state->secureCodes) kinds[c->name] = Kind::code;
    return kinds;
}

// The kind each exported element comes back as: its own, but a connector account comes back as an
// internet account, and an account without address, login or one-time password as a secure code
// (nothing in its row tells it from a code's).
template <typename Vault>
std::map<QString, Kind> kindsBackOf(const Vault& vault) {
    std::map<QString, Kind> kinds = kindsOf(vault);
    for (const auto& row : vaultImportExportOf(vault).generateExport()) {
        // Adds the names that kindsOf left out, the connector accounts, and changes none that are
        // there.
        kinds.try_emplace(row.name, Kind::account);
        // Eight accounts of fillSparse fall under this, those with none of the bits 1, 2 and 16.
        // "Account 44", with a password, a note and a folder, is one of them.
        if (row.urls.isEmpty() && row.username.isEmpty() && row.totp.isEmpty()) kinds[row.name] = Kind::code;
    }
    return kinds;
}

// "kind | folder | name | username | password | urls | note | totp" of each exported row, sorted.
template <typename Vault>
std::vector<std::string> sortedRowsOf(const Vault& vault, const std::map<QString, Kind>& kinds) {
    // Ids are left out of the lines, as they differ from vault to vault. Every exported name must
    // be in `kinds`, since at() throws otherwise.
    auto rows = vaultImportExportOf(vault).generateExport();
    sortExportEntries(rows);
    std::vector<std::string> lines;
    for (const auto& r : rows) {
        const QString kind = kinds.at(r.name) == Kind::code ? "code" : "account";
        lines.push_back(QStringList{kind, r.folder, r.name, r.username, r.password, r.urls.join(','), r.note, r.totp}
                            .join(" | ")
                            .toStdString());
    }
    return lines;
}

// Exports the current vault of the environment in each format the import reads, imports each file
// into a new vault of the same kind (given by `importInto`: the file's bytes and type, then what
// the new vault holds), and checks that it holds what was exported.
template <typename Vault, typename ImportInto>
void checkRoundTrips(const std::shared_ptr<DeviceEnvironment>& environment, const Vault& vault, ImportInto importInto,
                     const char* what) {
    // `vault` must be the environment's current vault: the expected rows are taken from the first,
    // the files from the second.
    const auto expected = sortedRowsOf(vault, kindsBackOf(vault));
    TempDir dir;
    for (const auto format : {ExportFormat::csv, ExportFormat::xlsx, ExportFormat::json}) {
        const std::string where = what + (" " + exportFormatName(format).toStdString());
        Screen screen;
        screen.format = format;
        screen.path = dir.file("export." + exportFormatName(format));
        runTask(storyExportVault(environment, kTitle, screen.callbacks()));
        // Ends this helper at the first format that fails, not the test that called it.
        ASSERT_EQ(screen.errors + screen.notAllowed, 0) << where;
        // `importInto` has to use a new vault at each call, or the entries of one format would
        // still be there when the next is checked.
        EXPECT_EQ(importInto(readAll(*screen.path), fromFilename(*screen.path)), expected) << where;
    }
}

}  // namespace

TEST(ExportRoundTrip, SparseElementsComeBackAsTheirKindWithTheirFields) {
    {
        ExportedPersoVault exporter;
        fillSparse(*exporter.vault, true);
        // 64 accounts, 8 codes and 2 connector accounts. The count shows that entries with almost
        // nothing filled in are exported too.
        ASSERT_EQ(exporter.vault->importExport().generateExport().size(), 74u);
        // Keeps each importing vault, with its device and network, alive until the end of the
        // block; the pointers leave them in place when the vector grows.
        std::vector<std::unique_ptr<ExportedPersoVault>> importers;
        checkRoundTrips(
            exporter.device.env, *exporter.vault,
            [&importers](const QByteArray& bytes, ImportType type) {
                const auto& vault = *importers.emplace_back(std::make_unique<ExportedPersoVault>())->vault;
                runTask(importers.back()->vault->importExport().importDataFromFile(bytes, type));
                return sortedRowsOf(vault, kindsOf(vault));
            },
            "perso");
    }
    ProNetwork net;
    // Owns the devices behind the vaults that newVault returns. The exporter is created first, so
    // front() remains its device while importers are added.
    std::vector<std::unique_ptr<ProDevice>> devices;
    auto newVault = [&](const QString& name) {
        const auto& device = devices.emplace_back(std::make_unique<ProDevice>(net, name));
        return device->setUpNewUser(name + "@example.com");
    };
    const auto exporter = newVault("exporter");
    fillSparse(*exporter, false);
    // 64 accounts and 8 codes, as no connector accounts were created in this vault.
    ASSERT_EQ(exporter->importExport().generateExport().size(), 72u);
    // The company's leave to export comes with the vault's data at an unlock.
    runTask(exporter->lock());
    ASSERT_TRUE(devices.front()->unlockOnline(exporter).empty());
    devices.front()->device.env->roots->setCurrentVault(exporter->publicDescription().index, true);
    checkRoundTrips(
        devices.front()->device.env, *exporter,
        [&newVault](const QByteArray& bytes, ImportType type) {
            // All users share one network, so the number of the import type goes into the name,
            // and with it into the e-mail address, to give each type its own new user.
            const auto vault = newVault("importer-" + QString::number(int(type)));
            runTask(vault->importExport().importDataFromFile(bytes, type));
            // Runs before the rows are read, so the comparison covers what the vault holds after
            // this step as well as after the import.
            runTask(vault->importExport().syncAfterImport());
            return sortedRowsOf(*vault, kindsOf(*vault));
        },
        "pro");
}
