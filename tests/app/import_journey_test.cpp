// The import page of the composed program: a file refused as a whole says why in its error toast,
// in the user's language, and the page stays for another try.
#include "app/import_page.h"
#include "app/running_program.h"

#include "support/xlsx_workbook_writer.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

TEST(ImportJourney, ARefusedFileSaysWhyInTheUsersLanguage) {
    ProgramWorld world;
    furnish(world);
    ASSERT_FALSE(HasFatalFailure());
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    unlock(p);
    ASSERT_FALSE(HasFatalFailure());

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Localization::instance().setLanguage(c.language);
        const QString path = world.dir.file(QString::fromLatin1(c.file));
        if (!c.bytes.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        if (!p.current<ImportCredentialsScreen>()) {
            credentials(p)->actions().dependencies().pages.pushImportCredentials();
            ASSERT_TRUE(spinUntil([&] { return p.current<ImportCredentialsScreen>() != nullptr; }));
        }
        importThroughPage(p, p.current<ImportCredentialsScreen>(), path);
        ASSERT_FALSE(HasFatalFailure());

        ASSERT_TRUE(spinUntil([&] { return p.toastShown(QString::fromUtf8(c.toast)); }));
        EXPECT_NE(p.current<ImportCredentialsScreen>(), nullptr);
        EXPECT_EQ(account(p, QStringLiteral("Door")), nullptr);
        EXPECT_NE(account(p, QStringLiteral("Mailbox")), nullptr);
    }
    Localization::instance().setLanguage(Language::en);
}

}  // namespace
}  // namespace kelvaro::testing
