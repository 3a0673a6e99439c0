/*
 * Shows the view model's credential filter as grouped check boxes and sends each click back as a
 * change of one field. The boxes hold no state of record: after a click the view model decides,
 * and its changed signal makes _render copy the filter, the password counts and the visibility of
 * the reset button back into the widgets. Two switches, value and change, tie each enum value to
 * its filter field for reading and for writing, so a new box needs a case in both as well as an
 * add call in the constructor. The view model is held by reference and must outlive the dialog.
 */
#include "gui/pages/credentials/credential_filters_dialog.h"

#include "gui/controls/form_parts.h"
#include "gui/l10n/retranslate.h"
#include "gui/pages/credentials/credential_row_painter.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// Reads the one field that belongs to the box. The switch has no default, so a compiler that
// checks enum switches can point out a value left without a case.
bool value(const CredentialFilter& f, CredentialFilterBox box) {
    switch (box) {
        case CredentialFilterBox::hideRootElements:
            return f.hideRootElements;
        case CredentialFilterBox::showUnsharedItems:
            return f.showUnsharedItems;
        case CredentialFilterBox::showSharedItems:
            return f.showSharedItems;
        case CredentialFilterBox::showInternetAccounts:
            return f.showInternetAccounts;
        case CredentialFilterBox::showWeakPasswords:
            return f.showWeakPasswords;
        case CredentialFilterBox::showVeryWeakPasswords:
            return f.showVeryWeakPasswords;
        case CredentialFilterBox::showSecureCodes:
            return f.showSecureCodes;
        case CredentialFilterBox::searchInLogins:
            return f.searchInLogins;
        case CredentialFilterBox::searchInNotes:
            return f.searchInNotes;
        case CredentialFilterBox::searchInFolderNames:
            return f.searchInFolderNames;
        case CredentialFilterBox::searchInCredentialNames:
            return f.searchInCredentialNames;
        case CredentialFilterBox::searchInUrlOrigins:
            return f.searchInUrlOrigins;
    }
    // Reached only by a value that matches no case; such a box reads as not ticked.
    return false;
}

// Starts from a default change and assigns a single field. For example, change(showSharedItems,
// false) sets c.showSharedItems to false and leaves the other fields as the default made them. The
// case must name the same field as in value, or a click would alter one field while the box shows
// another.
CredentialFilterChange change(CredentialFilterBox box, bool on) {
    CredentialFilterChange c;
    switch (box) {
        case CredentialFilterBox::hideRootElements:
            c.hideRootElements = on;
            break;
        case CredentialFilterBox::showUnsharedItems:
            c.showUnsharedItems = on;
            break;
        case CredentialFilterBox::showSharedItems:
            c.showSharedItems = on;
            break;
        case CredentialFilterBox::showInternetAccounts:
            c.showInternetAccounts = on;
            break;
        case CredentialFilterBox::showWeakPasswords:
            c.showWeakPasswords = on;
            break;
        case CredentialFilterBox::showVeryWeakPasswords:
            c.showVeryWeakPasswords = on;
            break;
        case CredentialFilterBox::showSecureCodes:
            c.showSecureCodes = on;
            break;
        case CredentialFilterBox::searchInLogins:
            c.searchInLogins = on;
            break;
        case CredentialFilterBox::searchInNotes:
            c.searchInNotes = on;
            break;
        case CredentialFilterBox::searchInFolderNames:
            c.searchInFolderNames = on;
            break;
        case CredentialFilterBox::searchInCredentialNames:
            c.searchInCredentialNames = on;
            break;
        case CredentialFilterBox::searchInUrlOrigins:
            c.searchInUrlOrigins = on;
            break;
    }
    return c;
}

QLabel* header(TextFn text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: #2C5384; font-weight: 700; font-size: 14px; margin-top: 4px;"));
    label->setWordWrap(true);
    bindText(label, std::move(text));
    return label;
}

}  // namespace

// Widgets are added from top to bottom, so the order of the statements is the order on screen.
// _reset has to be assigned before _render is called at the end.
CredentialFiltersDialog::CredentialFiltersDialog(CredentialsViewModel& viewModel, QWidget* parent)
    : AlertDialog<std::monostate>(parent), _viewModel(viewModel) {
    frame().setTitle([] { return qtTrId("credentials_filters_title"); });
    auto* content = frame().content();
    // Captures by reference, which is sound because add is used only while the constructor runs.
    // The click handler inside outlives it and therefore copies box.
    auto add = [&](CredentialFilterBox box, TextFn text) {
        auto* check = new QCheckBox(this);
        check->setCursor(Qt::PointingHandCursor);
        bindText(check, std::move(text));
        // Listens to clicked, which setChecked does not emit. With toggled, each _render that
        // altered a box would send a new change to the view model.
        connect(check, &QCheckBox::clicked, this,
                [this, box](bool on) { _viewModel.onFilterChanged(change(box, on)); });
        _boxes.emplace_back(box, check);
        content->addWidget(check);
    };
    // Reads the counts when called, not when the label is made. It captures just this, and the
    // label functions copy it, so they stay valid after the constructor ends. With 5 orange and 3
    // red passwords, count(false) gives 5 for the weak box and count(true) gives 3 for the very
    // weak one.
    const auto count = [this](bool red) {
        const ShieldCounts& s = _viewModel.state().shield;
        return red ? s.red : s.orange;
    };
    add(CredentialFilterBox::hideRootElements, [] { return qtTrId("filter_hide_root"); });
    content->addWidget(horizontalDivider(this));
    content->addWidget(header([] { return qtTrId("filter_header_which_are"); }, this));
    add(CredentialFilterBox::showUnsharedItems, [] { return qtTrId("filter_not_shared"); });
    add(CredentialFilterBox::showSharedItems, [] { return qtTrId("filter_shared"); });
    content->addWidget(horizontalDivider(this));
    content->addWidget(header([] { return qtTrId("filter_header_type"); }, this));
    add(CredentialFilterBox::showInternetAccounts, [] { return qtTrId("filter_internet_account"); });
    add(CredentialFilterBox::showWeakPasswords, [count] { return qtTrId("show_weak_passwords").arg(count(false)); });
    add(CredentialFilterBox::showVeryWeakPasswords,
        [count] { return qtTrId("show_very_weak_passwords").arg(count(true)); });
    add(CredentialFilterBox::showSecureCodes, [] { return qtTrId("filter_secret_code"); });
    content->addWidget(horizontalDivider(this));
    content->addWidget(header([] { return qtTrId("filter_header_search_fields"); }, this));
    add(CredentialFilterBox::searchInLogins, [] { return qtTrId("filter_search_logins"); });
    add(CredentialFilterBox::searchInNotes, [] { return qtTrId("filter_search_notes"); });
    add(CredentialFilterBox::searchInFolderNames, [] { return qtTrId("filter_search_folder_names"); });
    add(CredentialFilterBox::searchInCredentialNames, [] { return qtTrId("filter_search_credential_names"); });
    add(CredentialFilterBox::searchInUrlOrigins, [] { return qtTrId("filter_search_url_origins"); });
    content->addWidget(horizontalDivider(this));
    content->addWidget(header([] { return qtTrId("filter_header_tree"); }, this));
    auto* explanation = new QLabel(this);
    explanation->setWordWrap(true);
    explanation->setStyleSheet(QStringLiteral("color: #2C5384;"));
    bindText(explanation, [] { return qtTrId("filter_tree_explanation"); });
    content->addWidget(explanation);

    auto* hint = new QWidget(this);
    auto* hintLine = new QHBoxLayout(hint);
    hintLine->setContentsMargins(0, 0, 0, 0);
    hintLine->setSpacing(4);
    // Makes a new label on each call, since one widget cannot stand at both ends of the line. The
    // layout then takes it over from the dialog.
    auto arrow = [this] {
        auto* a = new QLabel(this);
        a->setPixmap(credentialGlyph(CredentialGlyph::chevronDown, KelvaroColors::primary, 16));
        return a;
    };
    hintLine->addWidget(arrow());
    auto* hintText = new QLabel(hint);
    hintText->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 12px;"));
    bindText(hintText, [] { return qtTrId("filter_scroll_down"); });
    hintLine->addWidget(hintText);
    hintLine->addWidget(arrow());
    // Added to the frame, not to content, so the hint is not among the check boxes.
    frame().addWidget(hint);
    _reset = frame().addButton([] { return qtTrId("filter_reset"); }, "text", [this] { _viewModel.onResetFilter(); });
    _reset->setStyleSheet(QStringLiteral("color: #F6A400;"));
    _ok = frame().addButton([] { return qtTrId("dialog_ok"); }, "text", [this] { finish(std::monostate{}); });

    // With this as the receiver, Qt drops the connection when the dialog is destroyed.
    connect(&_viewModel, &CredentialsViewModel::changed, this, &CredentialFiltersDialog::_render);
    // Fills in the ticks and the reset button for the state at opening, before any signal has
    // come.
    _render();
}

// A linear search over the few boxes; nullptr when the box was not added.
QCheckBox* CredentialFiltersDialog::checkBox(CredentialFilterBox box) const {
    for (const auto& [b, check] : _boxes)
        if (b == box) return check;
    return nullptr;
}

// Runs after construction and on each changed signal. It writes to the widgets only and sends
// nothing to the view model, so it can be run any number of times.
void CredentialFiltersDialog::_render() {
    const CredentialFilter& filter = _viewModel.state().filter;
    for (const auto& [box, check] : _boxes) check->setChecked(value(filter, box));
    // The counts in the labels follow the vault.
    if (auto* weak = checkBox(CredentialFilterBox::showWeakPasswords))
        weak->setText(qtTrId("show_weak_passwords").arg(_viewModel.state().shield.orange));
    // Uses the same text id and count as the function bound in the constructor, so both ways of
    // setting the label agree.
    if (auto* veryWeak = checkBox(CredentialFilterBox::showVeryWeakPasswords))
        veryWeak->setText(qtTrId("show_very_weak_passwords").arg(_viewModel.state().shield.red));
    _reset->setVisible(_viewModel.state().hasFilters);
}

}  // namespace kelvaro
