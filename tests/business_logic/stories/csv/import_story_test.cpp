// The import story on both engines over the fake servers: files of every format imported into the
// open vault and read back element by element, the round trip of our own JSON export, and the
// failures, which add nothing.
#include "business_logic/stories/csv/on_import_pressed.h"

#include "business_logic/stories/elements/element_value_limit.h"

#include "business_logic/business_state/element_states/folder_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/external_models/totp/totp_url_descriptor.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_test_support.h"
#include "support/recording_error_reporter.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/xlsx_workbook_writer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <set>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// A personal vault, open and current.
struct PersoVault {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;

    PersoVault() {
        vault = device.createVault("Perso", QStringLiteral("pw-1"));
        runTask(vault->synchro().launchDeviceSynchro());
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
    }
    std::shared_ptr<DeviceEnvironment> env() { return device.env; }
    std::shared_ptr<const PersoVaultStateUnlocked> state() { return vault->unlockedState(); }
    std::size_t queued() { return vault->rawContent()->eventQueue.size(); }
    void offline() {
        network.transport.dropConnection(RequestTarget::under(QUrl(SimulatedNetwork::kPersoServerOrigin)), 1 << 20);
    }
    FakeTransport& transport() { return network.transport; }
    static constexpr bool isPro = false;
};

// A pro vault, open and current.
struct ProVault {
    ProNetwork net;
    ProDevice laptop{net, QStringLiteral("laptop")};
    std::shared_ptr<ProVaultOrchestrator> vault = laptop.setUpNewUser(kAlice);

    ProVault() { laptop.device.env->roots->setCurrentVault(vault->publicDescription().index, true); }
    std::shared_ptr<DeviceEnvironment> env() { return laptop.device.env; }
    std::shared_ptr<const ProVaultStateUnlocked> state() { return vault->unlockedState(); }
    std::size_t queued() { return vault->pendingEvents().size(); }
    void offline() { net.unreachable(); }
    FakeTransport& transport() { return net.network.transport; }
    static constexpr bool isPro = true;
};

// What the story told the page.
struct PageReactions {
    explicit PageReactions(QString file, bool deleteFile = false) : file(std::move(file)), deleteFile(deleteFile) {}

    QString file;  // what the open-file dialog gives; empty: cancelled
    bool deleteFile;
    std::vector<std::string> calls;
    StoryFailure failure;

    ImportCallbacks callbacks() {
        return {
            .pickFile = [this]() -> QCoro::Task<std::optional<PickFileResult>> {
                calls.push_back("pickFile");
                if (file.isEmpty()) co_return std::nullopt;
                co_return PickFileResult{file};
            },
            .onNoFileSelected = [this] { calls.push_back("onNoFileSelected"); },
            .onImported = [this] { calls.push_back("onImported"); },
            .onSyncFailure = [this] { calls.push_back("onSyncFailure"); },
            .askDeleteImportedFile = [this]() -> QCoro::Task<bool> {
                calls.push_back("askDeleteImportedFile");
                co_return deleteFile;
            },
            .onFileSystemError = [this] { calls.push_back("onFileSystemError"); },
            .onError =
                [this](StoryFailure f) {
                    calls.push_back("onError");
                    failure = f;
                },
        };
    }
};

using ImportCalls = std::vector<std::string>;
const ImportCalls kImported{"pickFile", "onImported", "askDeleteImportedFile"};

// The folder path of an element, from the state's folders.
template <typename State>
QString pathOf(const State& state, QString parentId) {
    QStringList levels;
    for (int guard = 0; guard < 100 && parentId != QLatin1String("0_0"); ++guard) {
        const auto folder =
            std::find_if(state.folders.begin(), state.folders.end(), [&](const auto& f) { return f->id == parentId; });
        if (folder == state.folders.end()) break;
        levels.prepend((*folder)->name);
        parentId = (*folder)->parentID;
    }
    return levels.join(QLatin1Char('/'));
}

// Every account and code of the vault as one line of all its fields, sorted.
template <typename State>
std::set<QString> elementsOf(const State& state) {
    std::set<QString> lines;
    for (const auto& a : state.internetAccounts) {
        lines.insert(QStringLiteral("account | %1 | %2 | %3 | %4 | %5 | %6 | %7")
                         .arg(pathOf(state, a->parentID), a->name, a->login, a->password,
                              a->urls.join(QLatin1Char(' ')), a->note.value_or(QStringLiteral("<none>")),
                              a->totp ? a->totp->toOtpauthUrl() : QStringLiteral("<none>")));
    }
    for (const auto& c : state.secureCodes) {
        lines.insert(
            QStringLiteral("code | %1 | %2 | %3 | %4")
                .arg(pathOf(state, c->parentID), c->name, c->code, c->note.value_or(QStringLiteral("<none>"))));
    }
    return lines;
}

std::string text(const std::set<QString>& lines) {
    std::string out;
    for (const auto& line : lines) out += line.toStdString() + "\n";
    return out;
}

template <typename Vault>
class ImportStory : public ::testing::Test {
protected:
    void SetUp() override {
        reporter.shareWith(vault.env()->reporter);
        this->vault.env()->indicators->syncLoaderSuccess();
    }

    // A copy of a fixture in the test's folder, as the user's file.
    QString copyOf(const char* fixture) {
        const QString path = dir.file(QString::fromLatin1(fixture));
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(
            besideTestProgram(KELVARO_TEST_DATA_DIR "/import/") + QLatin1Char('/') + QLatin1String(fixture), path));
        return path;
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    ImportCalls run(PageReactions& page) {
        runTask(storyOnImportPressed(vault.env(), page.callbacks()));
        return page.calls;
    }
    // The elements the import of the file added.
    std::set<QString> imported(const QString& path, ImportCalls expectedCalls = kImported) {
        const auto before = elementsOf(*vault.state());
        PageReactions page{path};
        EXPECT_EQ(run(page), expectedCalls);
        std::set<QString> added;
        for (const auto& line : elementsOf(*vault.state()))
            if (!before.count(line)) added.insert(line);
        return added;
    }

    ScopedRecordingReporter reporter;
    TempDir dir;
    Vault vault;
};

using ImportEngines = ::testing::Types<PersoVault, ProVault>;
TYPED_TEST_SUITE(ImportStory, ImportEngines);

const QString kTotp = TotpUrlDescriptor{"JBSWY3DPEHPK3PXP", std::nullopt, 8, 60}.toOtpauthUrl();

TYPED_TEST(ImportStory, EveryFormatImportsFieldByField) {
    const std::pair<const char*, std::set<QString>> csvFiles[] = {
        {"accounts_comma_crlf.csv",
         {
             "account |  | Mail | alice@example.com | pa,ss\"word | https://mail.example.com/login | first "
             "line\r\nsecond "
             "line | <none>",
             "account |  | Bank | alice | s3cr3t! | https://bank.example:8443/ | <none> | <none>",
             "account |  | forum.example.org | alice | forum-pw | https://forum.example.org/ | <none> | <none>",
             "account |  | Routeur Wi-Fi | admin | 0042 |  | <none> | <none>",
         }},
        {"vault_semicolon_lf_bom.csv",
         {
             "account | Work/Servers | Build server | deploy | x;y | https://ci.example.com | <none> | " + kTotp,
             "code | Work | Door code | 1234 then # | 1234 then #",
             "account |  | Shop | bob | hunter2 | https://shop.example https://m.shop.example | <none> | <none>",
         }},
        // "Work" is the folder the previous file made.
        {"accounts_tab_cr.csv",
         {
             "account | Work | Intranet | j.doe | pw1 | https://intranet.example | <none> | <none>",
             "code | Perso | PIN carte | 9876 | <none>",
         }},
        {"keepass_export.xml",
         {
             "account | Home | Router | admin | r0uter&co | http://192.168.1.1 | Router in the hall.\nReset with a "
             "pin. | <none>",
             "account | Home/Internet/E-mail\\Chat | Webmail | me@example.com | mail-pw | https://mail.example.com | "
             "<none> | " +
                 TotpUrlDescriptor{"JBSWY3DPEHPK3PXP", QStringLiteral("SHA1"), 6, 30}.toOtpauthUrl(),
             "account | Home/Internet | shop.example.com | me | shop-pw | https://shop.example.com/account | <none> | "
             "<none>",
         }},
    };
    for (const auto& [fixture, expected] : csvFiles) {
        SCOPED_TRACE(fixture);
        EXPECT_EQ(text(this->imported(this->copyOf(fixture))), text(expected));
    }
    // The folders each file named exist once.
    std::map<std::pair<QString, QString>, int> folders;
    for (const auto& f : this->vault.state()->folders) ++folders[{f->parentID, f->name}];
    for (const auto& [key, count] : folders) EXPECT_EQ(count, 1) << key.second.toStdString();

    const QByteArray workbook = xlsxWorkbook({
        {"Comptes",
         {{shared("name"), shared("url"), shared("username"), shared("password"), shared("folder")},
          {shared("Banque"), shared("https://banque.example"), shared("élise"), shared("b@nque"), shared("Perso")}}},
        {"Codes",
         {{inlineText("title"), inlineText("pwd"), inlineText("comments")},
          {inlineText("Casier"), number("1234"), inlineText("gym")}}},
    });
    EXPECT_EQ(text(this->imported(this->write("workbook.xlsx", workbook))),
              text({"account | Perso | Banque | élise | b@nque | https://banque.example | <none> | <none>",
                    "code |  | Casier | 1234 | gym"}));
    EXPECT_TRUE(this->reporter->reports.empty());
    EXPECT_EQ(this->vault.env()->indicators->synchronizationState().value(), SyncState::success);
    EXPECT_FALSE(this->vault.env()->indicators->loadingStateNotifier().value().loading);
}

// An empty vault receives our own JSON export of a vault of every kind of entry: the same
// elements come back, folders included.
TYPED_TEST(ImportStory, OurJsonExportComesBackAsTheSameElements) {
    const QString otp = TotpUrlDescriptor{"JBSWY3DPEHPK3PXP", QStringLiteral("SHA256"), 8, 60}.toOtpauthUrl();
    const std::set<QString> expected{
        "account |  | Messagerie é à ç | élise@exemple.fr | mot de passe ✓ | https://mail.exemple.fr "
        "https://webmail.exemple.fr | Ligne 1\nLigne 2 | " +
            otp,
        "account | Travail | Serveur 🖥️ | déploiement | 🔑🔑 | https://ci.example.com:8443/ | <none> | "
        "<none>",
        "account | Travail/Équipe ✨ | Wiki | me | p\"w,;\t | https://wiki.example.com | <none> | <none>",
        "account | مجلد | حساب | مستخدم | كلمة | https://example.com/ar | ملاحظة | <none>",
        "account | 日本語/フォルダ | アカウント | ユーザー | パスワード | https://example.jp | <none> | <none>",
        "account |  | Console | root | toor |  | <none> | <none>",
        "account |  | Partenaire | user-42 | partner-pw | https://partner.example.com | <none> | <none>",
        "code |  | Digicode 🚪 | 4512B | Porte de derrière",
        "code | 日本語 | 金庫 | 0042 | <none>",
        "code | Travail/Équipe ✨ | Alarme | 1234 | <none>",
    };
    ASSERT_TRUE(elementsOf(*this->vault.state()).empty());
    EXPECT_EQ(text(this->imported(this->copyOf("vault_export.json"))), text(expected));
    EXPECT_EQ(this->vault.state()->folders.size(), 5u);
}

TYPED_TEST(ImportStory, AFileThatDoesNotReadAddsNothing) {
    struct Case {
        const char* label;
        QString path;
        ImportCalls calls;
        bool reported;
    };
    const Case cases[] = {
        {"cancelled dialog", QString(), {"pickFile", "onNoFileSelected"}, false},
        {"missing file", this->dir.file("missing.csv"), {"pickFile", "onFileSystemError"}, false},
        {"not UTF-8",
         this->write("latin1.csv",
                     "name,password\nPorte d'entr\xE9"
                     "e,1234\n"),
         {"pickFile", "onFileSystemError"},
         false},
        {"not UTF-8 XML",
         this->write("latin1.xml",
                     "<KeePassFile><Root><Entry><String><Key>Title</Key><Value>caf\xE9"
                     "</Value></String></Entry></Root></KeePassFile>"),
         {"pickFile", "onFileSystemError"},
         false},
        {"wrong CSV", this->write("short.csv", "name,password\nDoor,1234\nGate\n"), {"pickFile", "onError"}, true},
        {"empty CSV", this->write("empty.csv", "name,password\n"), {"pickFile", "onError"}, true},
        {"not KeePass", this->write("other.xml", "<Database/>"), {"pickFile", "onError"}, true},
        {"not a workbook", this->write("table.xlsx", "name,password\nDoor,1234\n"), {"pickFile", "onError"}, true},
        // The first row is fine; the second fails: neither is added.
        {"bad one-time password",
         this->write("otp.csv",
                     "name,url,totp\nFine,https://a.example,\nBad,https://b.example,"
                     "otpauth://totp/x?secret=A&digits=six\n"),
         {"pickFile", "onError"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t queued = this->vault.queued();
        const std::size_t reports = this->reporter->reports.size();
        PageReactions page{c.path};
        EXPECT_EQ(this->run(page), c.calls);
        EXPECT_EQ(this->vault.queued(), queued);
        EXPECT_TRUE(elementsOf(*this->vault.state()).empty());
        EXPECT_EQ(this->reporter->reports.size(), reports + (c.reported ? 1 : 0));
        if (c.reported) {
            EXPECT_EQ(this->reporter->reports.back().storyName, "storyOnImportPressed");
            // Neither the cells nor the file's name leave in a report.
            EXPECT_FALSE(this->reporter->reports.back().text.contains(QLatin1String("1234")));
            EXPECT_FALSE(this->reporter->reports.back().text.contains(this->dir.path()));
        }
        EXPECT_FALSE(this->vault.env()->indicators->loadingStateNotifier().value().loading);
        if (c.calls.back() != "onNoFileSelected") {
            EXPECT_EQ(this->vault.env()->indicators->synchronizationState().value(), SyncState::failure);
        }
    }
}

// The synchronisation indicator turns only once the file is read and a vault is open to take
// it: a file that cannot be read, or no vault open, shows a failure without a synchronisation
// having seemed to run.
TYPED_TEST(ImportStory, TheIndicatorTurnsOnlyOnceTheFileIsReadForAnOpenVault) {
    struct Case {
        const char* label;
        QString path;
        bool vaultOpen;
        ImportCalls calls;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"missing file", this->dir.file("missing.csv"), true, {"pickFile", "onFileSystemError"}, {"failure"}},
        {"no vault open", this->copyOf("accounts_tab_cr.csv"), false, {"pickFile", "onError"}, {"failure"}},
        {"read, then refused",
         this->write("short.csv", "name,password\nDoor,1234\nGate\n"),
         true,
         {"pickFile", "onError"},
         {"syncing", "failure"}},
        {"imported", this->copyOf("accounts_comma_crlf.csv"), true, kImported, {"syncing", "success"}},
    };
    auto& indicator = this->vault.env()->indicators->synchronizationState();
    const auto open = this->vault.env()->roots->currentVault.value();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // From a success, so that every state the story sets is heard.
        this->vault.env()->indicators->syncLoaderSuccess();
        if (!c.vaultOpen) this->vault.env()->roots->currentVault.setValue(std::nullopt);
        std::vector<std::string> shown;
        const Subscription listening = indicator.subscribe([&](SyncState state) { shown.push_back(toName(state)); });
        PageReactions page{c.path};
        EXPECT_EQ(this->run(page), c.calls);
        EXPECT_EQ(shown, c.shown);
        this->vault.env()->roots->currentVault.setValue(open);
    }
}

TYPED_TEST(ImportStory, TheUserMayDeleteTheImportedFile) {
    for (const bool answer : {false, true}) {
        const QString path = this->copyOf("accounts_tab_cr.csv");
        PageReactions page{path, answer};
        EXPECT_EQ(this->run(page), kImported);
        EXPECT_EQ(QFile::exists(path), !answer);
    }
}

// A personal vault keeps the events queued and still asks about the file; a pro vault keeps them
// pending, says its synchronisation failed and asks nothing.
TYPED_TEST(ImportStory, AFailedSynchronisationKeepsTheImportedEventsQueued) {
    const QString path = this->copyOf("accounts_comma_crlf.csv");
    const std::size_t before = this->vault.queued();
    this->vault.offline();
    PageReactions page{path, true};
    const ImportCalls calls = this->run(page);
    if constexpr (TypeParam::isPro)
        EXPECT_EQ(calls, (ImportCalls{"pickFile", "onImported", "onSyncFailure"}));
    else
        EXPECT_EQ(calls, kImported);
    EXPECT_EQ(this->vault.queued(), before + 4);
    EXPECT_EQ(QFile::exists(path), TypeParam::isPro);
    // The synchronisation may report its own failure first; the story reports it under its name.
    ASSERT_FALSE(this->reporter->reports.empty());
    EXPECT_EQ(this->reporter->reports.back().storyName, "storyOnImportPressed");
    EXPECT_EQ(this->vault.env()->indicators->synchronizationState().value(), SyncState::failure);
}

// A row holding a value too long to be sent is left out and named with the limit; the others are
// imported and reach the server, and the file, which alone still holds that row, is not offered
// for deletion.
TYPED_TEST(ImportStory, ARowWithAValueTooLongToSendIsLeftOutAndTheOthersSynchronise) {
    const QByteArray tooLong(kMaxElementValueLength + 1, 'x');
    const QByteArray csv =
        "name,url,username,password,note,folder\n"
        "Before,https://a.example,me,pw-1,,\n"
        "Huge,https://b.example,me,pw-2," +
        tooLong +
        ",Big\n"
        ",https://d.example/x,,pw-3," +
        tooLong +
        ",\n"
        "After,https://c.example,me,pw-4,,Kept\n";
    const QString path = this->write("too-long.csv", csv);
    PageReactions page{path, true};
    EXPECT_EQ(this->run(page), (ImportCalls{"pickFile", "onImported", "onError"}));
    ASSERT_TRUE(page.failure);
    const auto& refused = dynamic_cast<const ElementValueTooLargeException&>(*page.failure);
    // The nameless one as it would have been named.
    EXPECT_EQ(refused.entryNames, (QStringList{"Huge", "d.example"}));
    EXPECT_EQ(refused.limit, kMaxElementValueLength);
    EXPECT_EQ(text(elementsOf(*this->vault.state())),
              "account |  | Before | me | pw-1 | https://a.example | <none> | <none>\n"
              "account | Kept | After | me | pw-4 | https://c.example | <none> | <none>\n");
    EXPECT_EQ(this->vault.state()->folders.size(), 1u);
    EXPECT_EQ(this->vault.queued(), 0u);
    EXPECT_EQ(this->vault.env()->indicators->synchronizationState().value(), SyncState::success);
    EXPECT_TRUE(this->reporter->reports.empty());
    EXPECT_TRUE(QFile::exists(path));
}

// A vault's folders nest 60 deep at most (the tree given to the browser extension stops there). A
// path that goes deeper, a CSV cell of 30,000 levels or a KeePass file of 30,000 nested groups,
// makes the 60 folders of its first levels once, and its rows go into the last of them, named to
// the user; a row whose path stays within the depth is not named. The file, which alone still
// holds the deeper levels, is not offered for deletion.
TYPED_TEST(ImportStory, AFolderPathDeeperThanAVaultNestsEndsInItsDeepestFolderAndItsRowsAreNamed) {
    constexpr int kLevels = 30'000;
    QStringList levels, groups;
    for (int i = 1; i <= kLevels; ++i) {
        levels << QString::number(i);
        groups << QStringLiteral("g%1").arg(i);
    }
    QByteArray xml = "<KeePassFile><Root>";
    for (int i = 1; i <= kLevels; ++i) {
        xml += "<Group><Name>" + groups[i - 1].toUtf8() + "</Name>";
        if (i == 10) xml += "<Entry><String><Key>Title</Key><Value>Within</Value></String></Entry>";
    }
    xml += "<Entry><String><Key>Title</Key><Value>Bottom</Value></String></Entry>";
    xml += QByteArray("</Group>").repeated(kLevels) + "</Root></KeePassFile>";
    const QString first60 = levels.mid(0, 60).join(QLatin1Char('/'));
    struct Case {
        const char* label;
        QString path;
        std::set<QString> added;
        QStringList named;
    };
    const Case cases[] = {
        {"csv",
         this->write("deep.csv", "name,url,folder\nDeep,https://a.example," + levels.join(QLatin1Char('/')).toUtf8() +
                                     "\nShallow,https://b.example,1/2\n"),
         {"account | " + first60 + " | Deep |  |  | https://a.example | <none> | <none>",
          "account | 1/2 | Shallow |  |  | https://b.example | <none> | <none>"},
         {"Deep"}},
        {"keepass",
         this->write("deep.xml", xml),
         {"account | " + groups.mid(0, 60).join(QLatin1Char('/')) + " | Bottom |  |  |  | <none> | <none>",
          "account | " + groups.mid(0, 10).join(QLatin1Char('/')) + " | Within |  |  |  | <none> | <none>"},
         {"Bottom"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t folders = this->vault.state()->folders.size();
        PageReactions page{c.path, true};
        std::set<QString> added;
        const auto before = elementsOf(*this->vault.state());
        EXPECT_EQ(this->run(page), (ImportCalls{"pickFile", "onImported", "onError"}));
        for (const auto& line : elementsOf(*this->vault.state()))
            if (!before.count(line)) added.insert(line);
        EXPECT_EQ(text(added), text(c.added));
        EXPECT_EQ(this->vault.state()->folders.size(), folders + 60);
        ASSERT_TRUE(page.failure);
        const auto& placed = dynamic_cast<const ImportFolderTooDeepException&>(*page.failure);
        EXPECT_EQ(placed.entryNames, c.named);
        EXPECT_EQ(placed.maxDepth, 60);
        EXPECT_TRUE(QFile::exists(c.path));
    }
    EXPECT_TRUE(this->reporter->reports.empty());
}

// A file that reads but has nothing to import is never "Data imported": a formatted table of a
// million empty rows, rows that are neither accounts nor codes; and a workbook whose one row sits
// behind a document type, in an entity it declares, is refused as damaged. Nothing is queued.
TYPED_TEST(ImportStory, AFileWithNothingToImportIsNeverReportedAsImported) {
    auto parts = xlsxParts({{"Sheet", {{inlineText("name"), inlineText("password")}}}});
    for (auto& part : parts)
        if (part.name == QLatin1String("xl/worksheets/sheet1.xml"))
            part.bytes =
                R"(<!DOCTYPE worksheet [<!ENTITY row "<row r='2'><c t='inlineStr'><is><t>Door</t></is></c>)"
                R"(<c t='inlineStr'><is><t>1234</t></is></c></row>">]><worksheet><sheetData><row r="1">)"
                R"(<c t="inlineStr"><is><t>name</t></is></c><c t="inlineStr"><is><t>password</t></is></c></row>)"
                R"(&row;</sheetData></worksheet>)";
    struct Case {
        const char* label;
        QString path;
        ImportFileProblem problem;
    };
    const Case cases[] = {
        {"styled empty rows", this->write("empty.xlsx", workbookOfStyledEmptyRows(1'048'575)),
         ImportFileProblem::noEntry},
        {"a string behind a document type", this->write("doctype.xlsx", zipArchive(parts)), ImportFileProblem::damaged},
        {"rows of a name alone", this->write("names.csv", "name,password\nDoor,\nGate,\n"), ImportFileProblem::noEntry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t queued = this->vault.queued();
        PageReactions page{c.path};
        EXPECT_EQ(this->run(page), (ImportCalls{"pickFile", "onError"}));
        ASSERT_TRUE(page.failure);
        EXPECT_EQ(dynamic_cast<const ImportFileRefusedException&>(*page.failure).problem, c.problem);
        EXPECT_EQ(this->vault.queued(), queued);
    }
    EXPECT_TRUE(elementsOf(*this->vault.state()).empty());
}

// Ten rows whose address is one shared string of 60 MB, among fifty ordinary rows: the fifty are
// imported and the ten named as left out, the string cut where it is read and never copied for
// each row that uses it.
TYPED_TEST(ImportStory, RowsOfAWorkbookStringTooLongToSendAreNamed) {
    const QString path = this->write("long.xlsx", workbookWithLongSharedAddresses(50, 10, 60 * 1024 * 1024));
    PageReactions page{path, true};
    EXPECT_EQ(this->run(page), (ImportCalls{"pickFile", "onImported", "onError"}));
    ASSERT_TRUE(page.failure);
    const auto& refused = dynamic_cast<const ElementValueTooLargeException&>(*page.failure);
    QStringList named;
    for (int i = 0; i < 10; ++i) named << QStringLiteral("Long %1").arg(i);
    EXPECT_EQ(refused.entryNames, named);
    EXPECT_EQ(this->vault.state()->internetAccounts.size(), 50u);
    EXPECT_TRUE(QFile::exists(path));
}

// However many rows, the events go in one synchronisation.
TYPED_TEST(ImportStory, ALargeFileGoesInOneSynchronisation) {
    QByteArray csv = "name,url,username,password,folder\n";
    for (int i = 0; i < 2000; ++i)
        csv += QStringLiteral("Site %1,https://site%1.example,user%1,pw-%1,Folder %2\n").arg(i).arg(i % 20).toUtf8();
    const QString path = this->write("large.csv", csv);
    this->vault.transport().clearExchanges();
    PageReactions page{path};
    EXPECT_EQ(this->run(page), kImported);
    EXPECT_EQ(this->vault.state()->internetAccounts.size(), 2000u);
    EXPECT_EQ(this->vault.state()->folders.size(), 20u);
    EXPECT_LT(this->vault.transport().exchanges().size(), 10u);
}

}  // namespace
