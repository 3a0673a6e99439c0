/*
 * Shows an account's passwords as a scrolling column of tiles, in the order the entries are given.
 * PasswordHistory builds the tiles and hands each the same two callbacks; a tile calls them with
 * its own password and does no copying or restoring itself. Whether the password can be read rests
 * on the tile's _obscured value: a tap on the card flips it, and the observer then rewrites the
 * subtitle. Dates are turned to local time first, and ICU formats the clock time.
 */
#include "gui/pages/account_tile/password_history.h"

#include "foundation/qt_observer.h"
#include "gui/controls/buttons.h"
#include "gui/controls/panels.h"
#include "gui/frame/readable_width.h"
#include "gui/l10n/localization.h"
#include "gui/pages/account_tile/card_parts.h"
#include "gui/pages/account_tile/internet_account_tile_view_model.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace kelvaro {

namespace {

// The language's hour and minute ("3:07 PM", "15:07"); ICU's "jm" skeleton.
QString formatHourMinute(const QTime& time, Language language) {
    UErrorCode status = U_ZERO_ERROR;
    // A language other than French gets the US locale, and with it a 12-hour clock.
    const icu::Locale locale = language == Language::fr ? icu::Locale::getFrench() : icu::Locale::getUS();
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return time.toString(QStringLiteral("HH:mm"));
    const auto pattern = generator->getBestPattern(icu::UnicodeString("jm"), status);
    icu::SimpleDateFormat format(pattern, locale, status);
    // One check covers both calls above, as ICU functions return at once when status already holds
    // a failure. The fallback is a plain 24-hour time.
    if (U_FAILURE(status)) return time.toString(QStringLiteral("HH:mm"));
    // The instant below is built in UTC, so it must be read in GMT too; in another zone 15:07
    // would come out shifted. Its date is a mere carrier.
    format.setTimeZone(*icu::TimeZone::getGMT());
    const UDate instant = static_cast<UDate>(QDateTime(QDate(2000, 1, 1), time, Qt::UTC).toMSecsSinceEpoch());
    icu::UnicodeString out;
    format.format(instant, out);
    // Both strings are UTF-16, so the units are copied as they are; the length is passed because
    // getBuffer() promises no closing null.
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

}  // namespace

QString formatHistoryDate(const DateTime& date) {
    // Converted before it is split, so that day and time agree: at UTC+1, 23:30 UTC on the 4th
    // shows as 00:30 on the 5th.
    const QDateTime shown = date.toLocal().toQDateTime();
    return formatShortDate(shown.date()) + QLatin1Char(' ') + formatHourMinute(shown.time(), currentLanguage());
}

PasswordHistoryTile::PasswordHistoryTile(PasswordHistoryEntry entry, bool isLast,
                                         std::function<void(QString)> onRestore, std::function<void(QString)> onCopy,
                                         QWidget* parent)
    : QFrame(parent), _entry(std::move(entry)) {
    auto* title = cardTitle([date = _entry.date] { return formatHistoryDate(date); }, nullptr);
    _subtitle = new CardSubtitle();
    auto* obscure = new ObscureTextButton(_obscured, 20, TextFn([] { return qtTrId("account_tile_password_label"); }));
    _copy = cardCopyButton([] { return qtTrId("account_tile_password_title"); },
                           [onCopy, password = _entry.password] {
                               // Calling an empty std::function throws, hence the test here and in
                               // the restore button.
                               if (onCopy) onCopy(password);
                           },
                           nullptr);
    _restore = cardIconButton(
        IconName::restore, [] { return qtTrId("account_tile_restore_tooltip"); },
        [onRestore, password = _entry.password] {
            if (onRestore) onRestore(password);
        },
        nullptr);
    _restore->setEnabled(!isLast);
    if (isLast) _restore->setIcon(kelvaroIcon(IconName::restore, KelvaroColors::disabled, 20));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new TileCard(
        title, _subtitle, [this] { toggleObscured(); }, {obscure, _copy, _restore}, this));
    observe(this, _obscured, [this] { _render(); });
    // Puts in the first text; the observer above answers later changes.
    _render();
}

void PasswordHistoryTile::_render() {
    // _subtitle is declared as a QLabel, so the cast relies on the constructor having made it a
    // CardSubtitle.
    static_cast<CardSubtitle*>(_subtitle)->setFullText(_obscured.value() ? obscured(_entry.password) : _entry.password);
}

PasswordHistory::PasswordHistory(std::vector<PasswordHistoryEntry> entries, std::function<void(QString)> onRestore,
                                 std::function<void(QString)> onCopy, QWidget* parent)
    : Page(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _back = addAppBar(column, this, [] { return qtTrId("account_tile_history_title"); }).exit;
    bindToolTip(_back, [] { return qtTrId("account_tile_history_back"); });
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(8);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // With three entries, i = 2 gives 3 == 3 and marks the last; an empty history makes no
        // tile at all.
        auto* tile = new PasswordHistoryTile(entries[i], i + 1 == entries.size(), onRestore, onCopy, body);
        list->addWidget(tile);
        _tiles.push_back(tile);
    }
    list->addStretch(1);
    setReadableWidget(scroll, body);
    column->addWidget(scroll, 1);
}

}  // namespace kelvaro
