/*
 * Lays out a static page, a title over a word-wrapped body, with no state of its own; the page is
 * the Qt parent, so it deletes the labels and the layout.
 */
#include "gui/pages/vault_list_placeholder_page.h"

#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelvaro {

VaultListPlaceholderPage::VaultListPlaceholderPage(QWidget* parent) : Page(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    // Pairs with the stretch after the body: the two share the spare height equally and keep the
    // text in the middle.
    layout->addStretch();
    auto* title = new QLabel(this);
    KelvaroThemeData::setRole(title, "title");
    title->setAlignment(Qt::AlignCenter);
    bindText(title, [] { return qtTrId("vault_list_placeholder_title"); });
    layout->addWidget(title);
    auto* body = new QLabel(this);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    bindText(body, [] { return qtTrId("vault_list_placeholder_body"); });
    layout->addWidget(body);
    layout->addStretch();
}

}  // namespace kelvaro
