// The import page of the composed program: a file refused as a whole says why in its error toast,
// in the user's language, and the page stays for another try.
#include "app/import_page.h"
#include "app/running_program.h"

#include "support/xlsx_workbook_writer.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// The program started on a world whose vault holds "Mailbox", the vault open.
class ImportJourney : public ::testing::Test {
protected:
    void SetUp() override {
        furnish(world);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(p.start());
        unlock(p);
    }

    // The file written (unless it is there already) and chosen on the import page, opened first
    // when it is not shown.
    void importFile(const char* name, const QByteArray& bytes) {
        const QString path = world.dir.file(QString::fromLatin1(name));
        if (!bytes.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        if (!p.current<ImportCredentialsScreen>()) {
            credentials(p)->actions().dependencies().pages.pushImportCredentials();
            ASSERT_TRUE(spinUntil([&] { return p.current<ImportCredentialsScreen>() != nullptr; }));
        }
        importThroughPage(p, p.current<ImportCredentialsScreen>(), path);
    }

    ProgramWorld world;
    RunningProgram p{world};
};

TEST_F(ImportJourney, ARefusedFileSaysWhyInTheUsersLanguage) {
    struct Case {
        Language language;
        const char* file;
        QByteArray bytes;
        const char* toast;
    };
    const Case cases[] = {
        {Language::en, "table.xlsx", "name,password\nDoor,1234\n",
         "This file is not an XLSX workbook: it cannot be imported."},
        {Language::fr, "export.xml", "<KeePassFile><Root><Entry>",
         "Ce fichier est endommagé\u00a0: il ne peut pas être importé."},
        // Some 75 KB: one string of 60 MB as the name and the address of 58,000 rows.
        {Language::fr, "shared.xlsx",
         workbookSharingOneString(60 * 1024 * 1024, 58'000, {QStringLiteral("name"), QStringLiteral("url")}),
         "Ce fichier est trop volumineux une fois décompressé\u00a0: il ne peut pas être importé."},
        {Language::en, "shared.xlsx", {}, "This file is too large once unpacked: it cannot be imported."},
        {Language::fr, "rows.csv", "name,password\n" + QByteArray("Door,1234\n").repeated(100'001),
         "Ce fichier contient plus de 100\u202f000 entrées\u00a0: il ne peut pas être importé. Divisez-le en "
         "fichiers de 100\u202f000 entrées au plus."},
        {Language::en, "deep.json", QByteArray(500'000, '[') + QByteArray(500'000, ']'),
         "This file is damaged: it cannot be imported."},
        {Language::fr, "empty.xlsx", workbookOfStyledEmptyRows(1000),
         "Ce fichier ne contient aucune entrée\u00a0: rien n’a été importé."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Localization::instance().setLanguage(c.language);
        importFile(c.file, c.bytes);
        ASSERT_FALSE(HasFatalFailure());

        ASSERT_TRUE(spinUntil([&] { return p.toastShown(QString::fromUtf8(c.toast)); }));
        EXPECT_NE(p.current<ImportCredentialsScreen>(), nullptr);
        EXPECT_EQ(account(p, QStringLiteral("Door")), nullptr);
        EXPECT_NE(account(p, QStringLiteral("Mailbox")), nullptr);
    }
    Localization::instance().setLanguage(Language::en);
}

// An import that went on without taking every row as the file has it says which, once it is done:
// here an account whose folder path goes deeper than a vault's folders nest.
TEST_F(ImportJourney, RowsPlacedInAHigherFolderAreNamedOnceImported) {
    QStringList levels;
    for (int i = 1; i <= 100; ++i) levels << QStringLiteral("L%1").arg(i);
    importFile("deep.csv",
               "name,url,folder\nDeep,https://deep.example," + levels.join(QLatin1Char('/')).toUtf8() + "\n");
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(spinUntil([&] {
        return p.toastShown(
            QStringLiteral("Folders nest at most 60 deep; these entries were placed in the folder at "
                           "that depth on their path: Deep"));
    }));
    EXPECT_EQ(p.current<ImportCredentialsScreen>(), nullptr);
    const auto deep = account(p, QStringLiteral("Deep"));
    ASSERT_NE(deep, nullptr);
    // In the folder of the sixtieth level, the last one made.
    int depth = 0;
    QString parent = deep->parentID;
    QString name;
    for (; parent != QLatin1String("0_0") && depth < 100; ++depth) {
        const auto folders = p.environment().vaultListStates->folderListState.value();
        const auto folder =
            std::find_if(folders.begin(), folders.end(), [&](const auto& f) { return f->id == parent; });
        ASSERT_NE(folder, folders.end());
        if (depth == 0) name = (*folder)->name;
        parent = (*folder)->parentID;
    }
    EXPECT_EQ(depth, 60);
    EXPECT_EQ(name, QStringLiteral("L60"));
}

}  // namespace
}  // namespace kelvaro::testing
