#include "gui/frame/vault_not_saved_banner.h"

#include "foundation/qt_observer.h"
#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kelvaro {

VaultNotSavedBanner::VaultNotSavedBanner(Observable<bool>& saveFailing, QWidget* parent)
    : QWidget(parent), _saveFailing(saveFailing) {
    setObjectName(QStringLiteral("vaultNotSavedBanner"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#vaultNotSavedBanner { background: %1; } #vaultNotSavedBanner QLabel { color: %2; }")
                      .arg(KelvaroColors::error.name(), KelvaroColors::lightGrey.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    _label = new QLabel;
    _label->setWordWrap(true);
    _label->setFont(KelvaroThemeData::font(14, QFont::Medium));
    row->addWidget(_label, 1);
    observe(this, _saveFailing, [this] { _render(); });
    retranslate(this, [this] { _render(); });
}

void VaultNotSavedBanner::_render() {
    setVisible(_saveFailing.value());
    _label->setText(qtTrId("vault_not_saved_banner"));
}

}  // namespace kelvaro
