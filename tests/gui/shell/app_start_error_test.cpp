/*
 * Checks what the user reads when the app cannot start, in English and in French. An exception
 * goes into startErrorSentence() or into the message model, and the text that comes out is
 * compared with the exact wording. The page tests then put these texts behind real widgets, and
 * one of them saves a picture for each language. LanguageGuard sets the interface language until
 * the end of its scope.
 */
#include "gui/shell/app_start_error.h"

#include "gui/gui_test_support.h"
#include "gui/shell/app_start_error_translated_message_model.h"
#include "gui/shell/shell_texts.h"
#include "gui/shell/startup.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "foundation/exceptions/exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelvaro {
namespace {

// Handed to the model as the contact. Both advice texts below spell it out and are compared whole,
// so a change here must be made there too.
const QString kSupport = QStringLiteral("support@kelvaro.com");

const QString kEnglishAdvice = QStringLiteral(
    "The app could not initialize.\n\nDo not uninstall the app because that would remove your data.\n\nWrite to "
    "support@kelvaro.com.");
const QString kFrenchAdvice = QStringLiteral(
    "L'application n'a pas pu s'initialiser.\n\nNe désinstallez pas l'application pour ne pas perdre vos "
    "données.\n\nÉcrivez à support@kelvaro.com.");

TEST(AppStartErrorTranslatedMessageModel, TellsTheUserNotToUninstallInTheInterfaceLanguage) {
    // The text inside the runtime_error does not reach the user: an exception of no recognised
    // kind gives the general sentence.
    AppStartErrorTranslatedMessageModel model(std::make_exception_ptr(std::runtime_error("Cannot read the vault list")),
                                              kSupport);
    EXPECT_EQ(model.state().message, kEnglishAdvice);
    EXPECT_EQ(model.state().errorText, "An error occured.");

    QSignalSpy changed(&model, &AppStartErrorTranslatedMessageModel::changed);
    testing::LanguageGuard french(Language::fr);
    model.retranslate();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.state().message, kFrenchAdvice);
    EXPECT_EQ(model.state().errorText, "Une erreur est survenue");
    // The language is still French, so nothing changes and the signal must not fire again: the
    // count stays at 1.
    model.retranslate();
    EXPECT_EQ(changed.count(), 1);
}

// The page says in a sentence what went wrong: never a class name, a stack trace or a path.
TEST(AppStartErrorTranslatedMessageModel, SaysWhatWentWrongInASentence) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString english;
        QString french;
    };
    // The raw detail given to each exception must not show up in its sentence. The file case, for
    // instance, is built with a full path but its sentence keeps only v6-vaults.json, and the
    // sodium text gives way to the general sentence.
    const Case cases[] = {
        {"parent folder closed to writing",
         std::make_exception_ptr(ReadFilesDirectoryException(QStringLiteral("cannot be created: Permission denied"),
                                                             DataFolderProblem::parentNotWritable)),
         "The data folder cannot be created: its parent folder cannot be written to.",
         "Le dossier de données ne peut pas être créé\u00a0: son dossier parent n'est pas accessible en écriture."},
        {"a file in the folder's place",
         std::make_exception_ptr(
             ReadFilesDirectoryException(QStringLiteral("not a folder"), DataFolderProblem::notAFolder)),
         "The data folder cannot be used: a file stands in its place.",
         "Le dossier de données ne peut pas être utilisé\u00a0: un fichier se trouve à sa place."},
        {"a file that cannot be written",
         std::make_exception_ptr(FileAccessError(QStringLiteral("write"),
                                                 QStringLiteral("/home/ann/data/v6-vaults.json"),
                                                 QStringLiteral("Permission denied"), FileProblem::accessDenied)),
         "The file v6-vaults.json of the data folder cannot be used: access to it is denied.",
         "Le fichier v6-vaults.json du dossier de données ne peut pas être utilisé\u00a0: son accès est refusé."},
        {"one of the program's own failures", std::make_exception_ptr(CorruptedVaultDataException()),
         "Your data cannot be decrypted, it might be corrupted. Please contact our support.",
         "Impossible de déchiffrer vos données. Elles ont peut-être été corrompues. Veuillez contacter notre support."},
        {"anything else", std::make_exception_ptr(std::runtime_error("SodiumException: sodium_init failed")),
         "An error occured.", "Une erreur est survenue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startErrorSentence(c.error), c.english);
        // Declared after the English check and gone at the end of the iteration, so the next case
        // starts in English again.
        testing::LanguageGuard french(Language::fr);
        EXPECT_EQ(startErrorSentence(c.error), c.french);
    }
}

// Another program on the data folder is no failure to report to support: the page says only that.
TEST(AppStartErrorTranslatedMessageModel, AnotherProgramOnTheDataFolderIsAllThePageSays) {
    AppStartErrorTranslatedMessageModel model(std::make_exception_ptr(DataFolderInUseException()), kSupport);
    EXPECT_EQ(model.state().message,
              "Kelvaro is already running with this data folder: use its window, or its icon in "
              "the notification area.");
    // With no error text the message stands alone, and it carries neither the advice nor the
    // support address.
    EXPECT_EQ(model.state().errorText, QString());
}

// The shell's texts speak the interface's language, which the user's preferred languages decide,
// whatever the locale of formats says: French first among them gives French everywhere.
TEST(ShellTexts, SpeakTheInterfaceLanguageNotTheLocaleOfFormats) {
    // A default-constructed QLocale is a copy of the current default, kept so that it can be put
    // back at the end. US formats are then set on purpose: French texts under them can only come
    // from the interface language.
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
    // The default locale belongs to the whole process, so later tests would inherit the US formats
    // without this. The checks above are EXPECT and not ASSERT, because a failing ASSERT would
    // return before this line.
    QLocale::setDefault(formats);
}

// build/screenshots beside the build folder that holds this test.
QString screenshotDirectory() {
    // Climbs to the nearest folder that holds CMakeCache.txt, then one level more: a test in
    // build/debug/tests, with the cache in build/debug, gives build/screenshots. cdUp() returns
    // false at the root, which ends the loop when no cache file is found.
    QDir dir(QCoreApplication::applicationDirPath());
    while (!QFileInfo::exists(dir.filePath("CMakeCache.txt")) && dir.cdUp()) {
    }
    dir.cdUp();
    // Also succeeds when the folder is already there, so it can run before each capture.
    dir.mkpath("screenshots");
    return dir.filePath("screenshots");
}

TEST(AppStartErrorTranslatedMessage, ShowsTheAdviceThenTheErrorInRedAndIsCapturedInBothLanguages) {
    const auto error = std::make_exception_ptr(
        ReadFilesDirectoryException(QStringLiteral("denied"), DataFolderProblem::parentNotWritable));
    // Carries a class name and a stack trace beside the exception itself. The error label must
    // show only the sentence made from the exception.
    const StartupFailure failure{"KelvaroFiles.getFilesDir", "ReadFilesDirectoryException: denied",
                                 "#0 kelvaro::requireOwnDataDirectory()\n#1 main", error};
    for (const auto& [language, name] :
         {std::pair{Language::en, "start_error_en.png"}, std::pair{Language::fr, "start_error_fr.png"}}) {
        // Set before the page is made, so that its texts are in this language from the start; each
        // language also gets a window of its own.
        testing::LanguageGuard guard(language);
        QMainWindow window;
        window.resize(480, 640);
        AppStartErrorTranslatedMessage* page = AppStartError::run(window, failure, kSupport);
        window.show();
        QCoreApplication::processEvents();  // lets the layout settle before the capture
        EXPECT_EQ(page->errorLabel()->text(), startErrorSentence(error));
        EXPECT_EQ(page->errorLabel()->palette().color(QPalette::WindowText), QColor(0xB0, 0x00, 0x20));
        EXPECT_EQ(page->messageLabel()->text(), language == Language::fr ? kFrenchAdvice : kEnglishAdvice);
        const bool french = language == Language::fr;
        EXPECT_EQ(page->titleLabel()->text(), french ? "Kelvaro n'a pas pu démarrer" : "Kelvaro could not start");
        EXPECT_EQ(page->quitButton()->text(), french ? "Quitter" : "Quit");
        const QString path = QDir(screenshotDirectory()).filePath(QString::fromLatin1(name));
        // save() takes the PNG format from the file name's extension and returns false when the
        // file cannot be written; the path is then printed with the failure.
        EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    }
}

TEST(AppStartErrorTranslatedMessage, ItsButtonAsksToQuit) {
    // The page is given a pointer to the model, so the model is declared first and destroyed last.
    AppStartErrorTranslatedMessageModel model(std::make_exception_ptr(std::runtime_error("broken")), kSupport);
    AppStartErrorTranslatedMessage page(&model);
    QSignalSpy quit(&page, &AppStartErrorTranslatedMessage::quitRequested);
    // click() emits its signals before it returns, so the count can be read at once, without
    // showing the page or running the event loop.
    page.quitButton()->click();
    EXPECT_EQ(quit.count(), 1);
}

}  // namespace
}  // namespace kelvaro
