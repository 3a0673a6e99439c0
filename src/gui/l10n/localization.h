#pragma once
// The interface language (English or French), the texts of the current one, and the
// formatting of dates, numbers and relative times for it.
//
// Texts are Qt Linguist text ids read with qtTrId(). The English set is always installed
// (an id without a translation would otherwise show as the id itself); the French set is
// installed above it while the language is French, so English is the fallback everywhere.
// Installing or removing a set sends QEvent::LanguageChange to every widget, which re-renders
// its texts (see retranslate.h).

#include "foundation/date_time.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTranslator;

namespace kelvaro {

enum class Language { en, fr };

// "en" or "fr": what the screens hand to date formatting and plural rules.
QString localeName(Language language);

// The language of a locale name ("fr_CA", "en-GB", "fr"), when it is English or French.
// Country and script are ignored; deprecated subtags are read the platform's way.
std::optional<Language> supportedLanguageOf(const QString& localeName);
// The language whose text set serves the locale, as above; any other language fails with
// std::invalid_argument naming the locale.
Language lookupAppLocalizations(const QString& localeName);
// The first of the user's preferred languages that is English or French decides; English
// when none is.
Language resolveLanguage(const QStringList& preferredLanguages);

class Localization final : public QObject {
    Q_OBJECT
public:
    // The process's text sets; English until told otherwise.
    static Localization& instance();

    Language language() const { return _language; }
    // The one language test of the interface.
    bool isFrench() const { return _language == Language::fr; }

    // Installs the text set of the language (when it is not the current one) and notifies.
    void setLanguage(Language language);
    // The language of the system's preferred languages.
    void setLanguageFromSystem();

signals:
    void languageChanged(Language language);

private:
    Localization();
    ~Localization() override;
    void _ensureEnglish();

    Language _language = Language::en;
    std::unique_ptr<QTranslator> _english;
    std::unique_ptr<QTranslator> _french;
    std::unique_ptr<QTranslator> _frenchControls;  // the toolkit's own texts
};

inline bool isFrench() { return Localization::instance().isFrench(); }
inline Language currentLanguage() { return Localization::instance().language(); }

// "Verifying <name>...": the loader's text while a pro server's company is checked; bound to
// the language current when it is called.
QString proSetupBankVerification(const QString& companyName);

// Short date of the language (ICU skeleton "yMd"): "1/15/2026", "15/01/2026".
QString formatShortDate(const QDate& date, Language language = currentLanguage());
// A number with the language's grouping: "1,234,567", "1 234 567" (narrow no-break spaces).
QString formatNumber(double value, Language language = currentLanguage());
// "5 minutes ago", "il y a 5 minutes": how long ago `date` was at `now`, in the current
// language. A date in the future reads as "a moment ago".
QString formatRelativeTime(const DateTime& date, const DateTime& now);

}  // namespace kelvaro
