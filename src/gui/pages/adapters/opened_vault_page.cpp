/*
 * Lays out a title bar with the vault's name and, centred between two stretches, a button that
 * locks the vault. onLock must hold a function, as the click calls it without a test.
 */
#include "gui/pages/adapters/opened_vault_page.h"

#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

OpenedVaultPage::OpenedVaultPage(QString vaultName, std::function<void()> onLock, QWidget* parent) : Page(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 24);
    addAppBar(column, this, [vaultName] { return vaultName; });
    column->addStretch();
    _lock = new QPushButton(this);
    KelvaroThemeData::setRole(_lock, "filled");
    bindText(_lock, [] { return qtTrId("opened_vault_lock"); });
    connect(_lock, &QPushButton::clicked, this, [onLock = std::move(onLock)] { onLock(); });
    column->addWidget(_lock, 0, Qt::AlignHCenter);
    column->addStretch();
}

}  // namespace kelvaro
