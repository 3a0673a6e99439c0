/*
 * Builds a dialog of check boxes over the credential filter held by the view model, and keeps no
 * filter of its own. A click sends a one-field change to the view model, whose changed signal runs
 * _render, which reads the state back into the boxes. Labels, values and changes come from the
 * filterBox functions, so this code decides just the grouping and order. The view model is held by
 * reference and must outlive the dialog.
 */
#include "gui/pages/credentials/credential_filters.h"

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

QLabel* header(TextFn text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: #2C5384; font-weight: 700; font-size: 14px; margin-top: 4px;"));
    label->setWordWrap(true);
    bindText(label, std::move(text));
    return label;
}

}  // namespace

// The sections stand in the order they are added. Both buttons must exist before _render first
// runs, because it uses _reset.
CredentialFilters::CredentialFilters(CredentialsViewModel& viewModel, QWidget* parent)
    : AlertDialog<std::monostate>(parent), _viewModel(viewModel) {
    frame().setTitle([] { return qtTrId("credentials_filters_title"); });
    using Box = CredentialFilterBox;
    _addBox(Box::hideRootElements);
    _addSection([] { return qtTrId("filter_header_which_are"); }, {Box::showUnsharedItems, Box::showSharedItems});
    _addSection([] { return qtTrId("filter_header_type"); },
                {Box::showInternetAccounts, Box::showWeakPasswords, Box::showVeryWeakPasswords, Box::showSecureCodes});
    _addSection([] { return qtTrId("filter_header_search_fields"); },
                {Box::searchInLogins, Box::searchInNotes, Box::searchInFolderNames, Box::searchInCredentialNames,
                 Box::searchInUrlOrigins});
    // An empty list gives a divider and a header alone; the explanation added next is this
    // section's body.
    _addSection([] { return qtTrId("filter_header_tree"); }, {});
    _buildTreeExplanation();
    _buildScrollHint();
    // In amber, behind a dark caption that reads on it.
    _reset =
        frame().addButton([] { return qtTrId("filter_reset"); }, "warning", [this] { _viewModel.onResetFilter(); });
    _ok = frame().addButton([] { return qtTrId("dialog_ok"); }, "text", [this] { finish(std::monostate{}); });

    connect(&_viewModel, &CredentialsViewModel::changed, this, &CredentialFilters::_render);
    // The signal reports later changes only, so the first state is put into the boxes by hand.
    _render();
}

// A click on a box changes the filter at once.
void CredentialFilters::_addBox(CredentialFilterBox box) {
    auto* check = new QCheckBox(this);
    check->setCursor(Qt::PointingHandCursor);
    // The function reads the counts each time it is called, so a text made again later shows the
    // numbers of that moment.
    bindText(check, [this, box] { return filterBoxLabel(box, _viewModel.state().shield); });
    // clicked, unlike toggled, is not emitted by setChecked, so _render can set the boxes without
    // sending a change back to the view model.
    connect(check, &QCheckBox::clicked, this,
            [this, box](bool on) { _viewModel.onFilterChanged(filterBoxChange(box, on)); });
    _boxes.emplace_back(box, check);
    frame().content()->addWidget(check);
}

// A divider, a header and the section's boxes.
void CredentialFilters::_addSection(TextFn title, std::initializer_list<CredentialFilterBox> boxes) {
    frame().content()->addWidget(horizontalDivider(this));
    frame().content()->addWidget(header(std::move(title), this));
    for (const CredentialFilterBox box : boxes) _addBox(box);
}

// What the tree shows, which no box changes.
void CredentialFilters::_buildTreeExplanation() {
    auto* explanation = new QLabel(this);
    explanation->setWordWrap(true);
    explanation->setStyleSheet(QStringLiteral("color: #2C5384;"));
    bindText(explanation, [] { return qtTrId("filter_tree_explanation"); });
    frame().content()->addWidget(explanation);
}

// "Scroll down" between two arrows, under the scrolling content.
void CredentialFilters::_buildScrollHint() {
    auto* hint = new QWidget(this);
    auto* hintLine = new QHBoxLayout(hint);
    hintLine->setContentsMargins(0, 0, 0, 0);
    hintLine->setSpacing(4);
    // Called twice because a widget can stand in a layout only once. The layout moves each arrow
    // from the dialog to the hint.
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
    frame().addWidget(hint);
}

// Gives nullptr for a box that was never added; the constructor adds all of the enum's values.
QCheckBox* CredentialFilters::checkBox(CredentialFilterBox box) const {
    for (const auto& [b, check] : _boxes)
        if (b == box) return check;
    return nullptr;
}

void CredentialFilters::_render() {
    const CredentialFilter& filter = _viewModel.state().filter;
    // The counts in the labels follow the vault.
    for (const auto& [box, check] : _boxes) {
        check->setChecked(filterBoxValue(filter, box));
        check->setText(filterBoxLabel(box, _viewModel.state().shield));
    }
    // With no filter on there is nothing to reset, so the button is hidden.
    _reset->setVisible(_viewModel.state().hasFilters);
}

}  // namespace kelvaro
