/*
 * Lets the user pick a trusted contact, and shows the forgotten-password procedure as a block of a
 * page. The block draws what its view model holds: a click starts a task of the view model, and
 * the changed signal draws the block again. The picker is a separate dialog that answers with a
 * contact's id, or with no value when it is cancelled or has nobody to list.
 */
#include "gui/pages/contacts/forgotten_password_config.h"

#include "foundation/async.h"
#include "gui/controls/buttons.h"
#include "gui/controls/form_parts.h"
#include "gui/controls/icons.h"
#include "gui/frame/dialog_host.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvaro {

// ---- picker ----

TrustedContactPicker::TrustedContactPicker(ContactList contacts, QWidget* parent, TextFn title)
    : AlertDialog<QString>(parent) {
    setDismissible(true);
    // An empty title function is replaced by the default heading, since calling an empty function
    // would throw.
    frame().setTitle(title ? std::move(title) : TextFn([] { return qtTrId("contacts_picker_title"); }));
    _list = new QComboBox(this);
    _list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // As wide as the dialog lets it be.
    _list->setMinimumWidth(320);
    // The name is shown and the id kept as the item's data, so two contacts with the same name
    // still give different answers. Null entries are skipped, which is why the code below counts
    // the list's items and not the contacts.
    for (const auto& contact : contacts)
        if (contact) _list->addItem(contact->name, contact->id);
    // A combo box selects its first item by itself when it is filled, so the selection has to be
    // cleared after the loop.
    _list->setCurrentIndex(-1);  // nothing chosen at first
    KelvaroThemeData::dropDownTheme(_list);
    // Until a contact is chosen, the list says what OK waits for.
    retranslate(_list, [list = _list] { list->setPlaceholderText(qtTrId("contacts_picker_placeholder")); });
    frame().content()->addWidget(_list);
    _empty = new QLabel(this);
    _empty->setWordWrap(true);
    KelvaroThemeData::setRole(_empty, "body");
    bindText(_empty, [] { return qtTrId("contacts_picker_none"); });
    frame().content()->addWidget(_empty);
    _cancel = frame().addButton([] { return qtTrId("dialog_cancel"); }, "text", [this] { finish(std::nullopt); });
    // With an empty list, OK only closes the dialog and gives no value. Otherwise OK stays
    // disabled until an item is selected, so currentData holds an id here.
    _ok = frame().addButton([] { return qtTrId("dialog_ok"); }, "text",
                            [this] {
                                if (_list->count() == 0)
                                    finish(std::nullopt);
                                else
                                    finish(_list->currentData().toString());
                            });
    // No trusted contact yet (nobody, or only invitations not accepted): the dialog says why and
    // where they are made; with nobody at all to list, its one button closes it.
    const bool none = _list->count() == 0;
    // One contact with a pending invitation gives none false and noneConfirmed true: the list, the
    // explanation and Cancel show together, and that contact can be chosen. With no contacts both
    // are true, as none_of is true for an empty range: the list and Cancel are hidden and OK is
    // enabled.
    const bool noneConfirmed = std::none_of(contacts.begin(), contacts.end(), [](const ContactPtr& contact) {
        return contact && !contact->invitationPending;
    });
    _list->setVisible(!none);
    _empty->setVisible(noneConfirmed);
    _cancel->setVisible(!none);
    _ok->setEnabled(none);
    // Connected after the index was set to -1, so the first state of OK comes from the line above
    // and this handles later choices.
    connect(_list, &QComboBox::currentIndexChanged, this, [this](int index) { _ok->setEnabled(index >= 0); });
}

QCoro::Task<std::optional<QString>> showTrustedContactPicker(DialogHost& host, ContactList contacts, TextFn title) {
    auto pick = host.open(new TrustedContactPicker(std::move(contacts), nullptr, std::move(title)));
    co_return co_await std::move(pick);
}

// ---- block ----

PersonalForgottenPasswordConfig::PersonalForgottenPasswordConfig(
    ForgottenPasswordConfigViewModel::Dependencies dependencies, QWidget* parent)
    : QWidget(parent) {
    // A child of the block, so Qt deletes it together with the widget.
    _viewModel = new ForgottenPasswordConfigViewModel(std::move(dependencies), this);
    auto* column = new QVBoxLayout(this);
    // The page around gives the side margins: the block lines up with the buttons above it.
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    column->addWidget(horizontalDivider(this));
    auto* heading = new QLabel(this);
    heading->setWordWrap(true);
    KelvaroThemeData::setRole(heading, "title");
    bindText(heading, [] { return qtTrId("contacts_forgotten_heading"); });
    column->addWidget(heading);
    _text = new QLabel(this);
    _text->setWordWrap(true);
    KelvaroThemeData::setRole(_text, "body");
    column->addWidget(_text);
    // The rows have a container of their own, so _render can empty its layout without touching the
    // rest of the column.
    _holders = new QWidget(this);
    _holderColumn = new QVBoxLayout(_holders);
    _holderColumn->setContentsMargins(0, 0, 0, 0);
    _holderColumn->setSpacing(0);
    column->addWidget(_holders);

    // The QPointer turns null when the view model is deleted, so a late click does nothing. Both
    // buttons below share this handler, because adding a contact is the same task as the first
    // activation.
    QPointer<ForgottenPasswordConfigViewModel> vm(_viewModel);
    const auto activate = [vm] {
        if (vm) detach(vm->activate(), QStringLiteral("storyActivatForgottenPasswordProcedure"));
    };
    // The section's main action, under its text.
    _activate = new MainActionButton([] { return qtTrId("contacts_forgotten_activate"); }, this);
    connect(_activate, &QPushButton::clicked, this, activate);
    column->addWidget(_activate, 0, Qt::AlignLeft);
    _add = new QPushButton(this);
    KelvaroThemeData::setRole(_add, "text");
    bindText(_add, [] { return qtTrId("contacts_forgotten_add"); });
    connect(_add, &QPushButton::clicked, this, activate);
    column->addWidget(_add, 0, Qt::AlignLeft);

    connect(_viewModel, &ForgottenPasswordConfigViewModel::changed, this, &PersonalForgottenPasswordConfig::_render);
    // _render writes translated strings directly, so a change of language has to run it again. It
    // uses the holder container and both buttons, so this must come after they are created.
    retranslate(this, [this] { _render(); });
}

// Reads the labels themselves, so it gives the names as _render last drew them, in the same order.
QStringList PersonalForgottenPasswordConfig::holderNames() const {
    QStringList names;
    for (auto* label : _holderNames) names << label->text();
    return names;
}

// Redraws the block from the state and rebuilds the holder rows from nothing, so pointers to
// earlier rows must not be kept across a call.
void PersonalForgottenPasswordConfig::_render() {
    const auto& state = _viewModel->state();
    switch (state.body) {
        case ForgottenPasswordBody::cannotActivate:
            _text->setText(qtTrId("contacts_forgotten_cannot"));
            break;
        case ForgottenPasswordBody::notActivated:
            _text->setText(qtTrId("contacts_forgotten_not_activated"));
            break;
        case ForgottenPasswordBody::activated:
            _text->setText(qtTrId("contacts_forgotten_activated_with"));
            break;
    }
    // At most one of the two buttons shows. For example, an activated procedure with no candidates
    // left shows its holders and neither button.
    _activate->setVisible(state.body == ForgottenPasswordBody::notActivated);
    _add->setVisible(state.body == ForgottenPasswordBody::activated && !state.candidates.empty());
    _holders->setVisible(state.body == ForgottenPasswordBody::activated);

    // takeAt hands the item over to the caller, so it is deleted here. The widget is deleted
    // later, because this redraw may have been started by a click on a button in that very row.
    while (QLayoutItem* item = _holderColumn->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // These lists hold plain pointers to the old rows, which would dangle once the deferred
    // deletion runs.
    _deactivate.clear();
    _holderNames.clear();
    QPointer<ForgottenPasswordConfigViewModel> vm(_viewModel);
    for (const auto& holder : state.holders) {
        auto* row = new QWidget(_holders);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* name = new QLabel(holder->name, row);
        // A label would otherwise detect markup by itself; as plain text, a name such as
        // <b>Anna</b> appears exactly as typed.
        name->setTextFormat(Qt::PlainText);
        KelvaroThemeData::setRole(name, "body");
        line->addWidget(name, 1);
        auto* remove = new QToolButton(row);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setIcon(kelvaroIcon(IconName::trash, KelvaroColors::primary));
        remove->setToolTip(qtTrId("contacts_forgotten_deactivate"));
        remove->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        // holder is a shared pointer captured by value, so the contact outlives a change of the
        // state's list while the button exists.
        connect(remove, &QToolButton::clicked, this, [vm, holder] {
            if (vm) detach(vm->deactivate(holder), QStringLiteral("storyDeactivatForgottenPasswordProcedure"));
        });
        line->addWidget(remove);
        _holderColumn->addWidget(row);
        _deactivate.push_back(remove);
        _holderNames.push_back(name);
        // Each row before "Add another contact", under them.
        setTabOrder(remove, _add);
    }
}

}  // namespace kelvaro
