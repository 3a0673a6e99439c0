#include "gui/shell/start_error_page.h"

#include "gui/shell/start_error_page_model.h"
#include "gui/shell/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

const QString kSupport = QStringLiteral("support@kelvaro.com");

TEST(StartErrorPageModel, TellsTheUserNotToUninstallInTheInterfaceLanguage) {
    StartErrorPageModel model("Cannot read the vault list", "#0 main", kSupport, ShellLanguage::english);
    EXPECT_EQ(model.state().message,
              QStringLiteral("The app could not initialize.\n\nDo not uninstall the app because that would remove "
                             "your data.\n\nWrite to support@kelvaro.com."));
    EXPECT_EQ(model.state().errorText, "Cannot read the vault list");
    EXPECT_EQ(model.state().stackTrace, "#0 main");

    QSignalSpy changed(&model, &StartErrorPageModel::changed);
    model.setLanguage(ShellLanguage::french);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.state().message,
              QStringLiteral("L'application n'a pas pu s'initialiser.\n\nNe désinstallez pas l'application pour ne "
                             "pas perdre vos données.\n\nÉcrivez à support@kelvaro.com."));
    model.setLanguage(ShellLanguage::french);
    EXPECT_EQ(changed.count(), 1);
}

TEST(ShellLanguage, FrenchOnlyForAFrenchLocale) {
    EXPECT_EQ(shellLanguageOf(QLocale(QLocale::French, QLocale::Canada)), ShellLanguage::french);
    EXPECT_EQ(shellLanguageOf(QLocale(QLocale::German)), ShellLanguage::english);
    EXPECT_EQ(shellLanguageOf(QLocale::c()), ShellLanguage::english);
}

// build/screenshots beside the build folder that holds this test.
QString screenshotDirectory() {
    QDir dir(QCoreApplication::applicationDirPath());
    while (!QFileInfo::exists(dir.filePath("CMakeCache.txt")) && dir.cdUp()) {
    }
    dir.cdUp();
    dir.mkpath("screenshots");
    return dir.filePath("screenshots");
}

TEST(StartErrorPage, ShowsTheAdviceThenTheErrorInRedAndIsCapturedInBothLanguages) {
    const StartupFailure failure{"KelvaroCryptographyV2.init", "SodiumException: sodium_init failed",
                                 "#0 kelvaro::KelvaroCryptographyV2::init()\n#1 kelvaro::Startup::run()\n#2 main", {}};
    for (const auto& [language, name] :
         {std::pair{ShellLanguage::english, "start_error_en.png"}, std::pair{ShellLanguage::french, "start_error_fr.png"}}) {
        QMainWindow window;
        window.resize(480, 640);
        StartErrorPage* page = showStartErrorPage(window, failure, kSupport, language);
        window.show();
        QCoreApplication::processEvents();  // lets the layout settle before the capture
        EXPECT_EQ(page->errorLabel()->text(), failure.errorText);
        EXPECT_EQ(page->stackTraceLabel()->text(), failure.stackTrace);
        EXPECT_EQ(page->errorLabel()->palette().color(QPalette::WindowText), QColor(0xB0, 0x00, 0x20));
        EXPECT_EQ(page->messageLabel()->text().startsWith("L'application"), language == ShellLanguage::french);
        const QString path = QDir(screenshotDirectory()).filePath(QString::fromLatin1(name));
        EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    }
}

}  // namespace
}  // namespace kelvaro
