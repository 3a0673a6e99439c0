#include "gui/pages/vault_list/page_chrome.h"

#include "gui/theme/kelvaro_theme_data.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QShortcut>

namespace kelvaro {

void addAppBar(QBoxLayout* layout, QWidget* parent, TextFn title) {
    auto* bar = new QFrame(parent);
    KelvaroThemeData::setRole(bar, "appBar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    auto* label = new QLabel(bar);
    KelvaroThemeData::setRole(label, "title");
    bindText(label, std::move(title));
    row->addWidget(label);
    layout->addWidget(bar);
}

void onEscape(QWidget* page, std::function<void()> action) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, page, std::move(action));
}

}  // namespace kelvaro
