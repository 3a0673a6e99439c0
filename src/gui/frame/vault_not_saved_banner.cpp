/*
 * Shows or hides a warning strip according to two observed values: a flag for failing saves and a
 * list of names whose changes were lost. A change in either value, or of language, leads to the
 * same _render, which reads both again, so it does not matter which one changed. Lost names take
 * precedence over the failing-save text.
 */
#include "gui/frame/vault_not_saved_banner.h"

#include "foundation/qt_observer.h"
#include "gui/controls/icons.h"
#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace kelvaro {

// Both observables are held by reference, so they must outlive the banner.
VaultNotSavedBanner::VaultNotSavedBanner(Observable<bool>& saveFailing, Observable<QStringList>& changesLost,
                                         std::function<void()> dismissChangesLost, QWidget* parent)
    : QWidget(parent),
      _saveFailing(saveFailing),
      _changesLost(changesLost),
      _dismissChangesLost(std::move(dismissChangesLost)) {
    setObjectName(QStringLiteral("vaultNotSavedBanner"));
    // Most starts never show it: its contents are made when it first shows.
    observe(this, _saveFailing, [this] { _render(); });
    observe(this, _changesLost, [this] { _render(); });
    retranslate(this, [this] { _render(); });
}

void VaultNotSavedBanner::_build() {
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#vaultNotSavedBanner { background: %1; } #vaultNotSavedBanner QLabel { color: %2; }")
                      .arg(KelvaroColors::error.name(), KelvaroColors::lightGrey.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    // Made without a parent: adding it to the row, which is already installed on this widget,
    // gives it one.
    _label = new QLabel;
    _label->setWordWrap(true);
    // Vault names are the user's text, never markup.
    _label->setTextFormat(Qt::PlainText);
    _label->setFont(KelvaroThemeData::font(14, QFont::Medium));
    row->addWidget(_label, 1);
    _close = new QToolButton;
    _close->setAutoRaise(true);
    _close->setCursor(Qt::PointingHandCursor);
    _close->setIcon(kelvaroIcon(IconName::close, KelvaroColors::lightGrey, 20));
    _close->setIconSize(QSize(20, 20));
    // A click only runs the callback. The strip changes when the observed list does, not here.
    connect(_close, &QToolButton::clicked, this, [this] {
        if (_dismissChangesLost) _dismissChangesLost();
    });
    row->addWidget(_close, 0, Qt::AlignTop);
}

void VaultNotSavedBanner::_render() {
    const QStringList lost = _changesLost.value();
    const bool shown = !lost.isEmpty() || _saveFailing.value();
    setVisible(shown);
    if (!shown) return;
    // A null _label means the contents were never built. This must come before the first use of
    // _close, which is made in the same step.
    if (!_label) _build();
    // Only the lost names can be dismissed; while saves merely fail there is no close button.
    _close->setVisible(!lost.isEmpty());
    _close->setToolTip(qtTrId("app_bar_close"));
    if (lost.isEmpty()) {
        _label->setText(qtTrId("vault_not_saved_banner"));
        return;
    }
    // One sentence per name, each on its own line: two names give two lines.
    QStringList lines;
    for (const QString& name : lost) lines << qtTrId("vault_changes_lost_at_lock").arg(name);
    _label->setText(lines.join(QLatin1Char('\n')));
}

}  // namespace kelvaro
