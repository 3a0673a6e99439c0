/*
 * Chooses between English and French, loads their texts, and formats dates, numbers and elapsed
 * times for display. System language names are reduced to one of the two languages, and
 * setLanguage then adds or removes the French translators on top of the English one, which stays
 * installed. Qt asks the last installed translator first, so a text missing in French falls back
 * to English. Date and number formatting goes through ICU with an explicit language, while texts
 * looked up by id follow the installed translators.
 */
#include "gui/l10n/localization.h"

#include "business_logic/business_to_ui_model/tree/folder_tree.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <stdexcept>

namespace kelvaro {

QString localeName(Language language) {
    return language == Language::fr ? QStringLiteral("fr") : QStringLiteral("en");
}

std::optional<Language> supportedLanguageOf(const QString& name) {
    // QLocale reads "fr-CA", "fr_CA" and the deprecated codes alike; an unknown name gives C.
    const QLocale locale(name);
    // Only the language counts, not the region: "en-GB" and "en-US" both give English.
    switch (locale.language()) {
    case QLocale::English: return Language::en;
    case QLocale::French: return Language::fr;
    default: return std::nullopt;
    }
}

Language lookupAppLocalizations(const QString& name) {
    if (auto language = supportedLanguageOf(name)) return *language;
    throw std::invalid_argument("Unsupported locale \"" + name.toStdString() +
                                "\": the interface speaks only English (en) and French (fr)");
}

Language resolveLanguage(const QStringList& preferredLanguages) {
    // The first supported name wins, so German, French, English gives French. An empty list, or
    // one with no supported name, gives English.
    for (const auto& name : preferredLanguages) {
        if (auto language = supportedLanguageOf(name)) return *language;
    }
    return Language::en;
}

Localization& Localization::instance() {
    static auto* localization = new Localization();  // lives as long as the process
    return *localization;
}

Localization::Localization() { _ensureEnglish(); }
Localization::~Localization() = default;

void Localization::_ensureEnglish() {
    // Called from the constructor and again by setLanguage, so this check prevents a second
    // installation.
    if (_english) return;
    _english = std::make_unique<QTranslator>();
    // A failed load only warns and is not tried again; qtTrId then returns the bare ids.
    if (!_english->load(QStringLiteral(":/i18n/kelvaro_en.qm")))
        qWarning("The English texts are missing from the program's resources");
    QCoreApplication::installTranslator(_english.get());
}

void Localization::setLanguage(Language language) {
    _ensureEnglish();
    // French counts as already set only once its translator exists; the language value alone is
    // not enough.
    if (language == _language && (language == Language::en || _french)) return;
    _language = language;
    if (language == Language::fr) {
        _french = std::make_unique<QTranslator>();
        if (!_french->load(QStringLiteral(":/i18n/kelvaro_fr.qm")))
            qWarning("The French texts are missing from the program's resources");
        QCoreApplication::installTranslator(_french.get());
        // The standard texts of the toolkit's controls (context menus, file dialogs), when installed.
        _frenchControls = std::make_unique<QTranslator>();
        // On failure the pointer goes back to null, which the switch back to English tests before
        // removing it. The program's own French texts stay in use.
        if (_frenchControls->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(_frenchControls.get());
        else
            _frenchControls.reset();
    } else if (_french) {
        if (_frenchControls) QCoreApplication::removeTranslator(_frenchControls.get());
        _frenchControls.reset();
        QCoreApplication::removeTranslator(_french.get());
        _french.reset();
    }
    // Widgets hear of the change through posted events: deliver them now, so every text is
    // in the new language when this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // Trees built from now on name their root in this language, whether or not a window
    // exists to hear of the change.
    setRootFolderName(qtTrId("folder_tree_root_folder"));
    // Emitted last, so that slots already find the new texts and root name in place.
    emit languageChanged(language);
}

void Localization::setLanguageFromSystem() {
    setLanguage(resolveLanguage(QLocale::system().uiLanguages()));
}

namespace {

icu::Locale icuLocale(Language language) {
    return language == Language::fr ? icu::Locale::getFrench() : icu::Locale::getUS();
}

QString toQString(const icu::UnicodeString& text) {
    // The length is passed because ICU's buffer need not end in a null. QString copies the
    // characters, so the result outlives the ICU string.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace

QString formatShortDate(const QDate& date, Language language) {
    UErrorCode status = U_ZERO_ERROR;
    const auto locale = icuLocale(language);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return date.toString(Qt::ISODate);
    // The generator picks the order and separators for the locale: 14 March 2025 gives 3/14/2025
    // in US English and 14/03/2025 in French. One check after both steps is enough, since ICU
    // calls do nothing once the status is a failure.
    const auto pattern = generator->getBestPattern(icu::UnicodeString("yMd"), status);
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status)) return date.toString(Qt::ISODate);
    // The formatter must use the same zone as the instant below. Noon UTC read in a zone 13 hours
    // ahead would print the next day.
    format.setTimeZone(*icu::TimeZone::getGMT());
    const UDate instant = static_cast<UDate>(QDateTime(date, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
    icu::UnicodeString out;
    format.format(instant, out);
    return toQString(out);
}

QString formatNumber(double value, Language language) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(icuLocale(language), status));
    if (U_FAILURE(status)) return QString::number(value);
    icu::UnicodeString out;
    format->format(value, out);
    return toQString(out);
}

QString proSetupBankVerification(const QString& companyName) {
    return qtTrId("pro_setup_bank_verification").arg(companyName);
}

QString formatRelativeTime(const DateTime& date, const DateTime& now) {
    // Thresholds of the usual "time ago" wording: under 45 s a moment, under 90 s a minute,
    // then minutes, hours, days, months of 30 days and years of 365 days.
    const double seconds = std::max<double>(0.0, static_cast<double>(now.microsSince(date)) / 1e6);
    // Seconds were clamped at zero, so a date in the future reads as a moment ago.
    const double minutes = seconds / 60;
    const double hours = minutes / 60;
    const double days = hours / 24;
    const auto whole = [](double v) { return static_cast<int>(std::round(v)); };
    if (seconds < 45) return qtTrId("relative_time_moment");
    if (seconds < 90) return qtTrId("relative_time_minute");
    // Rounding never yields one here: 90 seconds is 1.5 minutes and gives 2. The later plural
    // branches also start at 1.5 or more, so the singular has its own text.
    if (minutes < 45) return qtTrId("relative_time_minutes", whole(minutes));
    if (minutes < 90) return qtTrId("relative_time_hour");
    if (hours < 24) return qtTrId("relative_time_hours", whole(hours));
    if (hours < 48) return qtTrId("relative_time_day");
    if (days < 30) return qtTrId("relative_time_days", whole(days));
    if (days < 60) return qtTrId("relative_time_month");
    // 60 days gives 2 months and 364 days gives 12, as 364 / 30 is about 12.13.
    if (days < 365) return qtTrId("relative_time_months", whole(days / 30));
    const double years = days / 365;
    if (years < 2) return qtTrId("relative_time_year");
    return qtTrId("relative_time_years", whole(years));
}

}  // namespace kelvaro
