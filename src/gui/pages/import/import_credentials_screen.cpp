/*
 * Builds the import page as one scrolling column and fills its two changing parts, the card grid
 * and the column list, from the view-model's state. Showing the page or changing the language asks
 * the view-model to refresh; only if the state really changed does changed() come back and _render
 * rebuild both parts. A pressed card opens the export steps of its manager, looked up in the state
 * at that moment.
 */
#include "gui/controls/buttons.h"
#include "gui/pages/import/import_credentials_screen.h"

#include "foundation/async.h"
#include "gui/frame/readable_width.h"
#include "gui/pages/import/export_password_from_another_manager_dialog.h"
#include "gui/pages/import/password_manager_card.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// The text comes as a function rather than a string, so that it can be fetched again when the
// language changes.
QLabel* importParagraph(TextFn text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    bindText(label, std::move(text));
    return label;
}

QLabel* importHeading(TextFn text, QWidget* parent) {
    auto* label = importParagraph(std::move(text), parent);
    label->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    return label;
}

QFrame* importDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return line;
}

}  // namespace

ImportCredentialsScreen::ImportCredentialsScreen(ImportCredentialsPorts ports, QWidget* parent) : Page(parent) {
    // The import story outlives the page and may call the close callback late. The QPointer then
    // reads null and the callback does nothing, where a captured this would dangle.
    QPointer<ImportCredentialsScreen> self(this);
    _viewModel = new ImportCredentialsViewModel(
        std::move(ports),
        [self] {
            if (self && self->navigator()) self->navigator()->popPage(self);
        },
        this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    addAppBar(outer, this, [] { return qtTrId("import_page_title"); });
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    setReadableWidget(scroll, body);
    outer->addWidget(scroll);

    column->addWidget(importParagraph([] { return qtTrId("import_page_intro"); }, body));
    _import = new MainActionButton([] { return qtTrId("import_choose_file"); }, body);
    // The first section's action, under its text and in line with it.
    column->addWidget(_import, 0, Qt::AlignLeft);
    connect(_import, &QPushButton::clicked, this, [this] { _viewModel->importPressed(); });

    column->addWidget(importDivider(body));
    column->addWidget(importHeading([] { return qtTrId("import_how_to_export_heading"); }, body));
    column->addWidget(importParagraph([] { return qtTrId("import_how_to_export_intro"); }, body));
    _grid = new QGridLayout();
    _grid->setHorizontalSpacing(16);
    _grid->setVerticalSpacing(16);
    // Equal stretch shares the spare width evenly between the two card columns.
    _grid->setColumnStretch(0, 1);
    _grid->setColumnStretch(1, 1);
    column->addLayout(_grid);

    column->addWidget(importDivider(body));
    column->addWidget(importHeading([] { return qtTrId("import_not_working_heading"); }, body));
    column->addWidget(importParagraph([] { return qtTrId("import_columns_intro"); }, body));
    _columns = new QLabel(body);
    _columns->setWordWrap(true);
    // Unlike the paragraphs, this label reads HTML, because _render builds its lines with tags;
    // whatever is put into it must be escaped.
    _columns->setTextFormat(Qt::RichText);
    column->addWidget(_columns);
    column->addWidget(importParagraph([] { return qtTrId("import_excel_warning"); }, body));
    column->addWidget(importParagraph([] { return qtTrId("import_keepass_note"); }, body));
    column->addStretch();

    connect(_viewModel, &ImportCredentialsViewModel::changed, this, &ImportCredentialsScreen::_render);
    retranslate(this, [this] { _viewModel->refresh(); });
    // The view-model filled its state in its own constructor, before the connection above existed,
    // so the first render has to be called directly.
    _render();
}

void ImportCredentialsScreen::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // Picks up texts that changed while the page was hidden; if nothing differs, no signal comes
    // and the cards stay.
    _viewModel->refresh();
}

void ImportCredentialsScreen::_render() {
    const ImportCredentialsState& state = _viewModel->state();

    // deleteLater keeps an old card alive until control is back in the event loop, so a render
    // that starts while a card is still handling its press does not destroy it under its own code.
    // The list is emptied at once because its pointers will soon dangle.
    for (PasswordManagerCard* card : _cards) card->deleteLater();
    _cards.clear();
    const auto& browserIcon = _viewModel->ports().browserIcon;
    int index = 0;
    for (const auto& [manager, data] : state.passwordManagers) {
        // Without an icon function the card gets a null pixmap.
        QPixmap icon = browserIcon ? browserIcon(data.icon, 48) : QPixmap();
        // The grid is nested in the body's layout, so parentWidget() is the body, which owns the
        // new card.
        auto* card = new PasswordManagerCard(std::move(icon), data.title, _grid->parentWidget());
        // The manager is captured by value: the binding refers into the state, which the next
        // refresh replaces.
        connect(card, &PasswordManagerCard::pressed, this, [this, manager = manager] { _openHelp(manager); });
        // Fills two cards to a row: index 3 lands in row 1, column 1.
        _grid->addWidget(card, index / 2, index % 2);
        _cards.push_back(card);
        ++index;
    }

    QString lines;
    for (const ImportColumnHelp& column : state.columns) {
        if (!lines.isEmpty()) lines += QStringLiteral("<br>");
        // Names and help are escaped so that only the tags added here act as markup. A column
        // without help becomes just a dash and its name.
        lines += QStringLiteral("- ") + column.name.toHtmlEscaped();
        if (!column.help.isEmpty())
            lines += QStringLiteral("&nbsp;&nbsp;&nbsp;<i>") + column.help.toHtmlEscaped() + QStringLiteral("</i>");
    }
    _columns->setText(lines);
}

void ImportCredentialsScreen::_openHelp(PasswordManager manager) {
    // A manager that is no longer in the state opens nothing. The instructions are copied into the
    // dialog's task, so a refresh while it is open cannot pull them away.
    for (const auto& [candidate, data] : _viewModel->state().passwordManagers) {
        if (candidate != manager) continue;
        if (DialogHost* host = DialogHost::of(this))
            detach(showExportPasswordFromAnotherManagerDialog(*host, data.instructions),
                   QStringLiteral("ExportPasswordFromAnotherManagerDialog"));
        return;
    }
}

}  // namespace kelvaro
