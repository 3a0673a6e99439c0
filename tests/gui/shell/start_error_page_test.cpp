/*
 * Checks the wording and look of the start-error page at three levels: the model's state, the
 * shell's translated texts and the real widget in a window. A LanguageGuard sets the interface
 * language for a scope, and the text read inside it is compared with the advice constants below.
 * The widget test also saves a picture of the window in English and in French, so it needs a
 * writable folder near the build tree.
 */
#include "gui/shell/start_error_page.h"

#include "gui/gui_test_support.h"
#include "gui/shell/shell_texts.h"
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

// The address is written out here, so both advice constants must change together with kSupport.
const QString kEnglishAdvice = QStringLiteral(
    "The app could not initialize.\n\nDo not uninstall the app because that would remove your data.\n\nWrite to "
    "support@kelvaro.com.");
const QString kFrenchAdvice = QStringLiteral(
    "L'application n'a pas pu s'initialiser.\n\nNe désinstallez pas l'application pour ne pas perdre vos "
    "données.\n\nÉcrivez à support@kelvaro.com.");

TEST(StartErrorPageModel, TellsTheUserNotToUninstallInTheInterfaceLanguage) {
    StartErrorPageModel model("Cannot read the vault list", "#0 main", kSupport);
    EXPECT_EQ(model.state().message, kEnglishAdvice);
    EXPECT_EQ(model.state().errorText, "Cannot read the vault list");
    EXPECT_EQ(model.state().stackTrace, "#0 main");

    // The spy is attached after construction, so it counts just the signals that retranslate()
    // causes.
    QSignalSpy changed(&model, &StartErrorPageModel::changed);
    testing::LanguageGuard french(Language::fr);
    model.retranslate();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.state().message, kFrenchAdvice);
    // The language is the same as at the last call, so the state does not change and no second
    // signal may come.
    model.retranslate();
    EXPECT_EQ(changed.count(), 1);
}

// The shell's texts speak the interface's language, which the user's preferred languages decide,
// whatever the locale of formats says: French first among them gives French everywhere.
TEST(ShellTexts, SpeakTheInterfaceLanguageNotTheLocaleOfFormats) {
    // A default-constructed QLocale takes the current default, which the last line of the test
    // puts back for the tests that follow.
    const QLocale formats;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        Language language;
        QString advice;
        QString quit;
        QString rootFolder;
    };
    for (const auto& c :
         {Case{Language::fr, kFrenchAdvice, QStringLiteral("Quitter"), QStringLiteral("Dossier racine")},
          Case{Language::en, kEnglishAdvice, QStringLiteral("Quit"), QStringLiteral("Root folder")}}) {
        SCOPED_TRACE(localeName(c.language).toStdString());
        testing::LanguageGuard guard(c.language);
        EXPECT_EQ(shell_texts::startError(kSupport), c.advice);
        EXPECT_EQ(shell_texts::quit(), c.quit);
        EXPECT_EQ(shell_texts::rootFolder(), c.rootFolder);
    }
    QLocale::setDefault(formats);
}

// build/screenshots beside the build folder that holds this test.
QString screenshotDirectory() {
    QDir dir(QCoreApplication::applicationDirPath());
    // The climb ends at the folder with CMakeCache.txt, or at the root when cdUp() fails. From
    // /src/build/debug/tests it stops at /src/build/debug, and the next cdUp() gives
    // /src/build/screenshots.
    while (!QFileInfo::exists(dir.filePath("CMakeCache.txt")) && dir.cdUp()) {
    }
    dir.cdUp();
    dir.mkpath("screenshots");
    return dir.filePath("screenshots");
}

TEST(StartErrorPage, ShowsTheAdviceThenTheErrorInRedAndIsCapturedInBothLanguages) {
    const StartupFailure failure{"KelvaroCryptographyV2.init",
                                 "SodiumException: sodium_init failed",
                                 "#0 kelvaro::KelvaroCryptographyV2::init()\n#1 kelvaro::Startup::run()\n#2 main",
                                 {}};
    for (const auto& [language, name] :
         {std::pair{Language::en, "start_error_en.png"}, std::pair{Language::fr, "start_error_fr.png"}}) {
        // The guard comes before the page is built and lasts until the capture, so labels and
        // picture share one language.
        testing::LanguageGuard guard(language);
        QMainWindow window;
        window.resize(480, 640);
        StartErrorPage* page = showStartErrorPage(window, failure, kSupport);
        window.show();
        QCoreApplication::processEvents();  // lets the layout settle before the capture
        EXPECT_EQ(page->errorLabel()->text(), failure.errorText);
        EXPECT_EQ(page->stackTraceLabel()->text(), failure.stackTrace);
        EXPECT_EQ(page->errorLabel()->palette().color(QPalette::WindowText), QColor(0xB0, 0x00, 0x20));
        EXPECT_EQ(page->messageLabel()->text(), language == Language::fr ? kFrenchAdvice : kEnglishAdvice);
        const QString path = QDir(screenshotDirectory()).filePath(QString::fromLatin1(name));
        EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    }
}

}  // namespace
}  // namespace kelvaro
