/*
 * Checks the texts of the interface in English and French from two sides: the translation files
 * and the sources are read as plain text and compared id by id, then the compiled translations are
 * asked through qtTrId. readTs turns the files of one language into a map from id to text,
 * idsUsedInCode collects the ids found in the sources, and the first two tests combine them. The
 * later tests give fixed inputs to the functions that choose a language, format values, bind texts
 * and word exceptions. Expectations outside a LanguageGuard count on English being current, and a
 * guard holds French until its scope ends, so the English check comes first in each scope.
 */
#include "gui/l10n/exception_translations.h"
#include "gui/l10n/localization.h"
#include "gui/l10n/retranslate.h"

#include "foundation/exceptions/exceptions.h"
#include "support/fake_clock.h"
#include "support/test_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "gui/gui_test_support.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kelvaro {
namespace {

// A French text that is the same word as the English one, on purpose, says so in its file:
// <translatorcomment>same in both languages</translatorcomment>.
const QString sameInBothMark = QStringLiteral("same in both languages");

// What readTs gathers for one language; both members go by the id of the message.
struct TsTexts {
    std::map<QString, QString> texts;  // id → the translation (numerus forms joined by "|")
    // Ids whose message carries the mark above; the comparison of English with French leaves them
    // out.
    std::set<QString> sameInBoth;
};

// The texts of one language: every l10n/*_<language>.ts file, as the build compiles them into
// one set. An id defined in two files is a fault: which one wins would depend on their order.
TsTexts readTs(const QString& language) {
    TsTexts result;
    // The macro is joined to "/l10n" as two adjacent literals, so it has to expand to a string
    // literal.
    const QDir dir(kelvaro::testing::besideTestProgram(KELVARO_GUI_SOURCE_DIR "/l10n"));
    const QStringList files = dir.entryList({QStringLiteral("*_%1.ts").arg(language)}, QDir::Files, QDir::Name);
    // Without a file the map would stay empty, and a loop over it would pass without checking
    // anything.
    EXPECT_FALSE(files.isEmpty()) << language.toStdString();
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QXmlStreamReader xml(&file);
        // The id and the forms belong to the message being read: its start tag resets them and its
        // end tag stores them, so nothing leaks from one message into the next.
        QString id;
        QStringList forms;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"message") {
                id = xml.attributes().value(QStringLiteral("id")).toString();
                forms.clear();
            } else if (xml.isStartElement() && (xml.name() == u"translation" || xml.name() == u"numerusform")) {
                const bool numerus = xml.name() == u"numerusform";
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // An empty translation adds no form, so its message ends with an empty text, which
                // the first test reports if the id is used.
                if (numerus || !text.isEmpty()) forms << text;
            } else if (xml.isStartElement() && xml.name() == u"translatorcomment") {
                // The whole comment has to equal the mark: one that says anything more does not
                // excuse the id.
                if (xml.readElementText() == sameInBothMark) result.sameInBoth.insert(id);
            } else if (xml.isEndElement() && xml.name() == u"message") {
                // EXPECT lets the reading go on, so one run reports all the ids defined twice. The
                // later text then overwrites the earlier one in the map, but the test has failed
                // by then.
                EXPECT_FALSE(result.texts.count(id))
                    << id.toStdString() << " defined twice, again in " << name.toStdString();
                // Written at the end tag, so a message without any translation still gets its
                // entry, with an empty text, and is not taken for a missing id.
                result.texts[id] = forms.join(QLatin1Char('|'));
            }
        }
        // atEnd() also turns true on a parse error. Without this check a broken file would end the
        // loop quietly, with only the messages before the fault.
        EXPECT_FALSE(xml.hasError()) << name.toStdString() << ": " << xml.errorString().toStdString();
    }
    return result;
}

// Finds the ids by searching the text of the .cpp and .h files below the GUI sources. An id held
// in a variable or put together at run time is therefore not seen, while one inside a
// commented-out call is. The set keeps an id once, however many places use it.
std::set<QString> idsUsedInCode() {
    std::set<QString> ids;
    // The backslash before the last quote keeps the raw string open, since a parenthesis directly
    // followed by a quote would end it; to the expression it is a plain quote. The \s* accepts an
    // id that starts on the line after the parenthesis. An id with a capital letter does not
    // match.
    static const QRegularExpression call(QStringLiteral(R"(qtTrId\(\s*"([a-z0-9_]+)\")"));
    QDirIterator it(kelvaro::testing::besideTestProgram(KELVARO_GUI_SOURCE_DIR),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QString code = QString::fromUtf8(file.readAll());
        // Group 1 is the id without its quotes: qtTrId("dialog_ok") adds dialog_ok.
        for (auto match = call.globalMatch(code); match.hasNext();) ids.insert(match.next().captured(1));
    }
    return ids;
}

using testing::LanguageGuard;

// Looks both ways: a used id must have a text in both languages, and an English text must be used
// somewhere. A French text that no code uses is not reported here.
TEST(Texts, EveryIdUsedExistsInBothLanguagesAndFrenchIsTranslated) {
    const TsTexts englishFiles = readTs(QStringLiteral("en"));
    const TsTexts frenchFiles = readTs(QStringLiteral("fr"));
    const auto& english = englishFiles.texts;
    const auto& french = frenchFiles.texts;
    const auto used = idsUsedInCode();
    // Stops the test when the search found next to nothing, for instance because the sources have
    // moved: the loop over the used ids would then check very little.
    ASSERT_GT(used.size(), 100u);
    // The same words in both languages, on purpose (newer files mark them in the French file).
    std::set<QString> sameInBoth = {QStringLiteral("dialog_ok"), QStringLiteral("url_dialog_copy_label"),
                                    QStringLiteral("version_label"), QStringLiteral("pro_vault_label"),
                                    // the internet account form
                                    QStringLiteral("account_form_suggestions_heading"),
                                    QStringLiteral("account_form_note"), QStringLiteral("account_form_add_url"),
                                    QStringLiteral("account_form_add_totp"),
                                    // account tile
                                    QStringLiteral("account_tile_url_title"), QStringLiteral("account_tile_note_title"),
                                    // credential list
                                    QStringLiteral("filter_search_logins"), QStringLiteral("filter_search_notes"),
                                    QStringLiteral("credential_shared"), QStringLiteral("credential_share_failed")};
    // Only the marks of the French files count. A new text that is the same on purpose needs its
    // comment there and no change to the list above.
    sameInBoth.insert(frenchFiles.sameInBoth.begin(), frenchFiles.sameInBoth.end());
    for (const auto& id : used) {
        SCOPED_TRACE(id.toStdString());
        // ASSERT and not EXPECT, because at() below would throw on a missing id. It leaves the
        // whole test, so the first missing id hides those after it.
        ASSERT_TRUE(english.count(id)) << "missing in English";
        ASSERT_TRUE(french.count(id)) << "missing in French";
        EXPECT_FALSE(english.at(id).isEmpty());
        EXPECT_FALSE(french.at(id).isEmpty());
        // Equal texts are read as a translation that was forgotten, so the ids that match on
        // purpose have to be excused first.
        if (!sameInBoth.count(id)) {
            EXPECT_NE(english.at(id), french.at(id)) << "French left in English";
        }
    }
    for (const auto& [id, text] : english) EXPECT_TRUE(used.count(id)) << "unused text " << id.toStdString();
}

// Asks the translations loaded in the program instead of the files. qtTrId returns the id itself
// when it finds no text for it, so an answer equal to the id shows a gap.
TEST(Texts, CompiledSetsAnswerEveryIdInBothLanguages) {
    const auto english = readTs(QStringLiteral("en")).texts;
    for (const auto& id : idsUsedInCode()) {
        // Kept in a variable because constData() points into it and is used by both calls. Latin-1
        // loses nothing here: the search lets only lower case letters, digits and underscores into
        // an id.
        const QByteArray key = id.toLatin1();
        // A text with %n is asked with a count of 2, which needs a plural form; -1 is the default
        // of qtTrId and means no count. The English text decides for both languages, and an id
        // missing there is asked without a count, so at() does not throw.
        const int n = english.count(id) && english.at(id).contains(QLatin1String("%n")) ? 2 : -1;
        EXPECT_NE(qtTrId(key.constData(), n), id) << "English " << key.constData();
        // Ends with the loop body, so the next id is asked in English again.
        LanguageGuard french(Language::fr);
        EXPECT_NE(qtTrId(key.constData(), n), id) << "French " << key.constData();
    }
    EXPECT_EQ(proSetupBankVerification(QStringLiteral("ACME")), QStringLiteral("Verifying ACME..."));
    LanguageGuard french(Language::fr);
    EXPECT_EQ(proSetupBankVerification(QStringLiteral("ACME")), QString::fromUtf8("Vérification de ACME..."));
}

// The first supported language of the list wins, with either separator and whatever the region;
// English answers when none is supported or the list is empty. With de-DE then fr-FR the result is
// French: German is passed over and does not end the search.
TEST(Texts, LanguageOfThePreferredLanguages) {
    struct Case {
        QStringList preferred;
        Language expected;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("fr-CA")}, Language::fr},
        {{QStringLiteral("fr_BE"), QStringLiteral("en")}, Language::fr},
        {{QStringLiteral("de-DE")}, Language::en},
        {{QStringLiteral("de-DE"), QStringLiteral("fr-FR")}, Language::fr},
        {{QStringLiteral("en-GB"), QStringLiteral("fr")}, Language::en},
        {{}, Language::en},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveLanguage(c.preferred), c.expected) << c.preferred.join(',').toStdString();
    EXPECT_EQ(lookupAppLocalizations(QStringLiteral("fr_CH")), Language::fr);
    try {
        // Where resolveLanguage falls back to English, this function throws, and its message must
        // name the locale that was refused. FAIL() is reached only when nothing was thrown.
        lookupAppLocalizations(QStringLiteral("de_DE"));
        FAIL() << "German is not supported";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("de_DE"), std::string::npos);
    }
}

TEST(Texts, DatesNumbersAndRelativeTimesFollowTheLanguage) {
    const QDate date(2026, 1, 15);
    EXPECT_EQ(formatShortDate(date, Language::en), QStringLiteral("1/15/2026"));
    EXPECT_EQ(formatShortDate(date, Language::fr), QStringLiteral("15/01/2026"));
    EXPECT_EQ(formatNumber(1234567, Language::en), QStringLiteral("1,234,567"));
    // French groups digits with U+202F, a narrow no-break space. It is written as an escape
    // because it looks like an ordinary space in an editor.
    EXPECT_EQ(formatNumber(1234567, Language::fr), QString::fromUtf8("1\u202f234\u202f567"));

    const DateTime now = DateTime::local(2026, 3, 1, 12, 0, 0);
    struct Case {
        std::int64_t secondsAgo;
        const char* english;
        const char* french;
    };
    // Thirty hours read as one day and forty days as one month, so the units are rounded. The last
    // row is a moment 60 seconds ahead of now: it gets the wording of the shortest delay, not a
    // negative number.
    const std::vector<Case> cases = {
        {10, "a moment ago", "il y a moins d'une minute"}, {60, "a minute ago", "il y a environ une minute"},
        {5 * 60, "5 minutes ago", "il y a 5 minutes"},     {60 * 60, "about an hour ago", "il y a environ une heure"},
        {3 * 3600, "3 hours ago", "il y a 3 heures"},      {30 * 3600, "a day ago", "il y a environ un jour"},
        {4 * 86400, "4 days ago", "il y a 4 jours"},       {40 * 86400, "about a month ago", "il y a environ un mois"},
        {90 * 86400, "3 months ago", "il y a 3 mois"},     {400 * 86400, "about a year ago", "il y a un an"},
        {3 * 365 * 86400, "3 years ago", "il y a 3 ans"},  {-60, "a moment ago", "il y a moins d'une minute"},
    };
    for (const auto& c : cases) {
        // The sign is turned round, so -60 gives a time one minute after now.
        const DateTime then = now.addSeconds(-c.secondsAgo);
        EXPECT_EQ(formatRelativeTime(then, now), QString::fromUtf8(c.english)) << c.secondsAgo;
        LanguageGuard french(Language::fr);
        EXPECT_EQ(formatRelativeTime(then, now), QString::fromUtf8(c.french)) << c.secondsAgo;
    }
}

// A shared bar names its button "Save" and the page renames it: a change of language must not
// bring "Save" back.
TEST(Texts, AButtonBoundAgainKeepsItsLastTextInEveryLanguage) {
    QPushButton button;
    // bindText takes a function and not a string, so that the text can be asked for again once the
    // language has changed.
    bindText(&button, [] { return qtTrId("dialog_save"); });
    // The second binding must replace the first. If both stayed, a change of language could run
    // the first one last and leave the text of "dialog_save" on the button.
    bindText(&button, [] { return qtTrId("dialog_cancel"); });
    EXPECT_EQ(button.text(), QStringLiteral("Cancel"));
    LanguageGuard french(Language::fr);
    settle();
    EXPECT_EQ(button.text(), QStringLiteral("Annuler"));
}

// Each row gives an exception and its sentence in both languages. The translation is handed a
// clock because the sentence of a blocked sign-in tells the time left.
TEST(ExceptionTexts, SentencesWithTheirFieldsInBothLanguages) {
    testing::FakeClock clock(DateTime::local(2026, 1, 15, 10, 0, 0));
    // 90.7 seconds after the clock's now. The sentence says 90s, so the fraction is dropped and
    // not rounded up to 91.
    const AuthBlockedException blocked(clock.now().addMicros(90'700'000));
    struct Case {
        std::shared_ptr<KelvaroException> exception;
        const char* english;
        const char* french;
    };
    const std::vector<Case> cases = {
        {std::make_shared<ProDeviceRevokedException>(), "Your device was revoked.", "Votre appareil a été révoqué."},
        {std::make_shared<PersoDeviceRevokedException>(), "Your device was revoked.", "Votre appareil a été révoqué."},
        {std::make_shared<AuthBlockedException>(blocked), "Too many failed attempts. Please try again in 90s.",
         "Trop de tentatives échouées. Veuillez réessayer dans 90s."},
        {std::make_shared<ConnectorForbiddenException>(QStringLiteral("Compte bloqué")), "Compte bloqué",
         "Compte bloqué"},
        {std::make_shared<UnexpectedApiResult>(QStringLiteral("https://x/api"), 418, QStringLiteral("I'm a teapot"),
                                               QString()),
         "Network error: I'm a teapot", "Erreur réseau\u00a0: I'm a teapot"},
        {std::make_shared<ConnectorAccountConnectionRefusedException>(403), "Connection refused by partner: error 403.",
         "Connexion refusée par le partenaire\u00a0: erreur 403."},
        {std::make_shared<CSVWrongFormatException>(QStringLiteral("missing column")),
         "Wrong CSV format: missing column", "Format CSV incorrect : missing column"},
        {std::make_shared<WrongMasterPasswordException>(), "Wrong master password.", "Mot de passe maître erroné"},
        {std::make_shared<ImportFileRefusedException>(ImportFileProblem::tooLarge, QStringLiteral("part")),
         "This file is too large once unpacked: it cannot be imported.",
         "Ce fichier est trop volumineux une fois décompressé\u00a0: il ne peut pas être importé."},
        {std::make_shared<ImportFileRefusedException>(ImportFileProblem::notAWorkbook, QStringLiteral("zip")),
         "This file is not an XLSX workbook: it cannot be imported.",
         "Ce fichier n’est pas un classeur XLSX\u00a0: il ne peut pas être importé."},
        {std::make_shared<ImportFileRefusedException>(ImportFileProblem::damaged, QStringLiteral("xml")),
         "This file is damaged: it cannot be imported.",
         "Ce fichier est endommagé\u00a0: il ne peut pas être importé."},
        {std::make_shared<ImportFileRefusedException>(ImportFileProblem::noEntry, QStringLiteral("rows")),
         "This file holds no entry: nothing was imported.",
         "Ce fichier ne contient aucune entrée\u00a0: rien n’a été importé."},
        {std::make_shared<TooManyImportEntriesException>(100000),
         "This file holds more than 100,000 entries: it cannot be imported. Split it into files of 100,000 entries "
         "at most.",
         "Ce fichier contient plus de 100\u202f000 entrées\u00a0: il ne peut pas être importé. Divisez-le en fichiers "
         "de 100\u202f000 entrées au plus."},
        // The first twenty named, then their number.
        {std::make_shared<ImportFolderTooDeepException>(
             [] {
                 // The lambda is called on the spot because the list is needed inside an
                 // initializer. A count of 1200 also shows the grouping of digits, with a comma in
                 // English and U+202F in French. The next row, with two names, gets neither the
                 // ellipsis nor the count.
                 QStringList names;
                 for (int i = 1; i <= 1200; ++i) names << QStringLiteral("E%1").arg(i);
                 return names;
             }(),
             60),
         "Folders nest at most 60 deep; these entries were placed in the folder at that depth on their path: E1, E2, "
         "E3, E4, E5, E6, E7, E8, E9, E10, E11, E12, E13, E14, E15, E16, E17, E18, E19, E20, … (1,200 in all)",
         "Les dossiers s’imbriquent sur 60 niveaux au plus\u00a0; ces entrées ont été placées dans le dossier de ce "
         "niveau sur leur chemin\u00a0: E1, E2, E3, E4, E5, E6, E7, E8, E9, E10, E11, E12, E13, E14, E15, E16, E17, "
         "E18, E19, E20, … (1\u202f200 en tout)"},
        {std::make_shared<ImportFolderTooDeepException>(QStringList{"Bank", "Door"}, 60),
         "Folders nest at most 60 deep; these entries were placed in the folder at that depth on their path: Bank, "
         "Door",
         "Les dossiers s’imbriquent sur 60 niveaux au plus\u00a0; ces entrées ont été placées dans le dossier de ce "
         "niveau sur leur chemin\u00a0: Bank, Door"},
        {std::make_shared<EmptyVaultDataException>(), "The file of this vault is missing. Please contact our support.",
         "Le fichier de ce coffre-fort est introuvable. Veuillez contacter notre support."},
        {std::make_shared<UnreadableVaultFileException>(FileProblem::folder),
         "The file of this vault cannot be read: it is a folder. Please contact our support.",
         "Le fichier de ce coffre-fort ne peut pas être lu\u00a0: c'est un dossier. Veuillez contacter notre support."},
        {std::make_shared<CorruptedVaultDataException>(),
         "Your data cannot be decrypted, it might be corrupted. Please contact our support.",
         "Impossible de déchiffrer vos données. Elles ont peut-être été corrompues. Veuillez contacter notre support."},
        {std::make_shared<UnknownError>(std::make_exception_ptr(std::runtime_error("x"))), "An error occured.",
         "Une erreur est survenue"},
        {std::make_shared<ContactMessageDecryptionException>(QStringLiteral("Alice")),
         "Some objects sent by Alice could not be decrypted",
         "Certains objets envoyés par Alice n'ont pas pu être déchiffrés."},
        {std::make_shared<HttpTransportException>(
             QStringLiteral("POST"), QStringLiteral("https://bob:pw@h/api2/x?code=123#k"), QStringLiteral("timeout")),
         "HttpTransportException: POST request to https://h/api2/x threw timeout",
         "HttpTransportException: La requête POST à https://h/api2/x a lancé l'erreur timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exception->className());
        // The same object is asked in both languages, so the sentence has to be made when it is
        // shown and not when the exception is built.
        EXPECT_EQ(KelvaroCoreExceptionTranslations::t(*c.exception, clock), QString::fromUtf8(c.english));
        LanguageGuard french(Language::fr);
        EXPECT_EQ(KelvaroCoreExceptionTranslations::t(*c.exception, clock), QString::fromUtf8(c.french));
    }
}

// Covers both forms of errorText, the one for an exception_ptr and the one for a pointer to our
// own base class. One of our exceptions inside an exception_ptr still gets its own sentence.
TEST(ExceptionTexts, AFailureThatIsNotOursShowsTheGenericSentence) {
    EXPECT_EQ(errorText(std::make_exception_ptr(std::runtime_error("boom"))), QStringLiteral("An error occured."));
    // The cast says which overload is meant, since nullptr also converts to std::exception_ptr.
    EXPECT_EQ(errorText(static_cast<const KelvaroException*>(nullptr)), QStringLiteral("An error occured."));
    EXPECT_EQ(errorText(std::make_exception_ptr(VaultLockedException())), QStringLiteral("This vault is locked."));
    LanguageGuard french(Language::fr);
    // Rethrowing an empty exception_ptr is undefined behaviour, so errorText has to answer this
    // one without a rethrow.
    EXPECT_EQ(errorText(std::exception_ptr()), QStringLiteral("Une erreur est survenue"));
}

}  // namespace
}  // namespace kelvaro
