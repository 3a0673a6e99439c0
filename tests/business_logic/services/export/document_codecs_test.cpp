// The document codecs' module: found beside the program, and a clear error when the folder holds
// no module of ours.
#include "business_logic/services/export/document_codecs.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

QString moduleFileIn(const TempDir& dir) {
    return dir.file(QStringLiteral("lib%1.so").arg(QLatin1String(kDocumentCodecsModule)));
}

}  // namespace

TEST(DocumentCodecs, AFolderWithoutOurModuleIsAMissingModule) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> fill;
    };
    const Case cases[] = {
        {"no module", [](const TempDir&) {}},
        {"not a library",
         [](const TempDir& dir) {
             QFile file(moduleFileIn(dir));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("not a shared object");
         }},
        {"a library without our entry",
         [](const TempDir& dir) {
             ASSERT_TRUE(QFile::copy(QStringLiteral("/lib/x86_64-linux-gnu/libz.so.1"), moduleFileIn(dir)));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.fill(dir);
        EXPECT_THROW(loadDocumentCodecs(dir.path()), MissingModuleError);
    }
}

TEST(DocumentCodecs, TheModuleBesideTheProgramIsLoadedOnce) {
    DocumentCodecs& codecs = documentCodecs();
    EXPECT_EQ(&codecs, &documentCodecs());
    EXPECT_EQ(&codecs, &loadDocumentCodecs(QCoreApplication::applicationDirPath()));
    EXPECT_FALSE(codecs.qrCodeImage(QStringLiteral("otpauth://totp/a?secret=JBSWY3DP"), 2).isNull());
    EXPECT_EQ(codecs.openPdf(QByteArray("%PDF-1.4 but nothing else")), nullptr);
}
