/*
 * Lays out three pages of vault creation on the common scaffold, each with a view model that is
 * its child. Input is handed to the view model; its changed signal runs the page's _render, which
 * copies the state back into the widgets. Each constructor ends with one _render call to show the
 * starting state. The view models also say which choices are offered, and the pages hide the rest.
 * Steps that take time are coroutines, started with detach because a signal handler cannot await
 * them.
 */
#include "gui/pages/vault_creation/vault_creation_screens.h"

#include "foundation/async.h"
#include "gui/controls/form_parts.h"
#include "gui/controls/privacy_policy_tile.h"
#include "gui/theme/kelvaro_theme_data.h"
#include "gui/theme/keyboard_focus.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// Used as the content of a radio card: it lets mouse events through, so a press on the text
// reaches the card and selects it.
QWidget* plainChoice(TextFn text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    bindText(label, std::move(text));
    return label;
}

}  // namespace

// ---- Kind of vault ----

CreateVaultScreen::CreateVaultScreen(CreateVaultViewModel::Dependencies dependencies, QWidget* parent)
    : CreateVaultScaffold(parent) {
    _viewModel = new CreateVaultViewModel(std::move(dependencies), this);
    body()->addWidget(createVaultHeading([] { return qtTrId("create_vault_heading"); }, 22, this));
    // The callback only informs the view model. For example, pressing the pro card while personal
    // is chosen changes the choice, changed is emitted, and _render then marks pro and clears
    // personal.
    _personal =
        new CreateVaultSetupRadio([] { return qtTrId("create_vault_personal_title"); },
                                  [] { return qtTrId("create_vault_personal_description"); }, KelvaroColors::primary,
                                  [this] { _viewModel->choose(CreateVaultChoice::personal); }, this);
    _pro = new CreateVaultSetupRadio([] { return qtTrId("create_vault_pro_title"); },
                                     [] { return qtTrId("create_vault_pro_description"); }, KelvaroColors::amber,
                                     [this] { _viewModel->choose(CreateVaultChoice::pro); }, this);
    body()->addWidget(_personal);
    body()->addWidget(_pro);
    body()->addStretch();
    setBack([] { return qtTrId("create_vault_cancel"); }, [this] { _viewModel->onCancelPressed(); });
    setNext([] { return qtTrId("create_vault_continue"); },
            [this] { detach(_viewModel->onContinuePressed(), QStringLiteral("onContinuePressed")); });
    setTabOrder(_personal->radio(), _pro->radio());
    connect(_viewModel, &CreateVaultViewModel::changed, this, &CreateVaultScreen::_render);
    _render();
}

// Whatever is not personal yields the pro card, so a third kind of vault would need its own case
// here.
VaultSetupRadio* CreateVaultScreen::radio(CreateVaultChoice choice) const {
    return choice == CreateVaultChoice::personal ? _personal : _pro;
}

void CreateVaultScreen::_render() {
    _personal->setSelected(_viewModel->choice() == CreateVaultChoice::personal);
    _pro->setSelected(_viewModel->choice() == CreateVaultChoice::pro);
    // The card is hidden rather than left out, so radio() returns a valid pointer even when pro is
    // not offered.
    _pro->setVisible(_viewModel->offers(CreateVaultChoice::pro));
}

// ---- Way to a personal vault ----

CreatePersoVaultScreen::CreatePersoVaultScreen(CreatePersoVaultViewModel::Dependencies dependencies, QWidget* parent)
    : CreateVaultScaffold(parent) {
    _viewModel = new CreatePersoVaultViewModel(std::move(dependencies), this);
    // Each call appends its card to _radios, and radio() and _render use the enumeration value as
    // the index. The calls below must therefore stay in the order of the enumeration, and a new
    // value needs its card at the matching place.
    const auto radio = [this](PersoVaultCreationChoice choice, TextFn text) {
        auto* r = new VaultSetupRadio(
            plainChoice(std::move(text), this), [this, choice] { _viewModel->choose(choice); }, this);
        _radios.push_back(r);
        return r;
    };
    body()->addWidget(createVaultHeading([] { return qtTrId("create_perso_vault_new_heading"); }, 16, this));
    body()->addWidget(radio(PersoVaultCreationChoice::virgin, [] { return qtTrId("create_perso_vault_virgin"); }));
    body()->addSpacing(12);
    // Kept as a member, unlike the first heading, because _render hides it when neither of its two
    // choices is offered.
    _existingHeading = createVaultHeading([] { return qtTrId("create_perso_vault_existing_heading"); }, 16, this);
    body()->addWidget(_existingHeading);
    body()->addWidget(radio(PersoVaultCreationChoice::sync, [] { return qtTrId("create_perso_vault_sync"); }));
    body()->addWidget(radio(PersoVaultCreationChoice::recover, [] { return qtTrId("create_perso_vault_recover"); }));
    body()->addStretch();
    setBack([] { return qtTrId("create_vault_back"); }, [this] { _viewModel->onBackPressed(); });
    setNext([] { return qtTrId("create_vault_continue"); }, [this] { _viewModel->onContinuePressed(); });
    // The order is chained in pairs, each starting where the last one ended, and counts on exactly
    // three cards having been added.
    setTabOrder(_radios[0]->radio(), _radios[1]->radio());
    setTabOrder(_radios[1]->radio(), _radios[2]->radio());
    connect(_viewModel, &CreatePersoVaultViewModel::changed, this, &CreatePersoVaultScreen::_render);
    _render();
}

VaultSetupRadio* CreatePersoVaultScreen::radio(PersoVaultCreationChoice choice) const {
    // The index is not checked, so the value must be one for which the constructor built a card.
    return _radios[static_cast<std::size_t>(choice)];
}

void CreatePersoVaultScreen::_render() {
    for (std::size_t i = 0; i < _radios.size(); ++i) {
        // With sync chosen, only the second card, at index 1, is marked; the other two are cleared
        // in the same pass.
        _radios[i]->setSelected(static_cast<std::size_t>(_viewModel->choice()) == i);
        _radios[i]->setVisible(_viewModel->offers(static_cast<PersoVaultCreationChoice>(i)));
    }
    // Nothing of an existing vault can be reached yet: its heading goes with its choices.
    _existingHeading->setVisible(_viewModel->offers(PersoVaultCreationChoice::sync) ||
                                 _viewModel->offers(PersoVaultCreationChoice::recover));
}

// ---- New empty personal vault ----

CreateVirginVaultScreen::CreateVirginVaultScreen(CreateVirginVaultViewModel::Dependencies dependencies, QWidget* parent)
    : CreateVaultScaffold(parent) {
    // Created before any widget, as the handlers and the event filter below use it.
    _viewModel = new CreateVirginVaultViewModel(std::move(dependencies), this);
    auto* label = new QLabel(this);
    label->setStyleSheet(QStringLiteral("font-size: 12px;"));
    bindText(label, [] { return qtTrId("create_virgin_vault_name_label"); });
    body()->addWidget(label);
    _name = new QLineEdit(this);
    bindPlaceholder(_name, [] { return qtTrId("create_virgin_vault_name_hint"); });
    body()->addWidget(_name);
    _nameError = new QLabel(this);
    KelvaroThemeData::setRole(_nameError, "error");
    _nameError->setWordWrap(true);
    _nameError->hide();
    body()->addWidget(_nameError);

    auto* termsRow = new QHBoxLayout();
    _terms = new QCheckBox(this);
    termsRow->addWidget(_terms, 0, Qt::AlignTop);
    _termsText = new QLabel(this);
    _termsText->setWordWrap(true);
    // Set explicitly so that the bold and underline tags are always read as formatting.
    _termsText->setTextFormat(Qt::RichText);
    _termsText->setCursor(Qt::PointingHandCursor);
    // The translations are escaped and only the tags added here act as markup, so an ampersand or
    // angle bracket in a translation is shown as typed. The text is given as a function, so it can
    // be built again for another language.
    bindText(_termsText, [] {
        return qtTrId("create_virgin_vault_terms_prefix").toHtmlEscaped() + QStringLiteral("<b><u>") +
               qtTrId("create_virgin_vault_terms_link").toHtmlEscaped() + QStringLiteral("</u></b>");
    });
    // The text opens the terms; only the box itself toggles the acceptance.
    _termsText->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The label has no clicked signal, so eventFilter watches its events. The focus policy below
    // must be set after the interaction flags, because QLabel resets it when these flags change,
    // here to no focus.
    _termsText->installEventFilter(this);
    // The keyboard reaches the terms too: Tab stops on the text, Enter or Space opens it.
    _termsText->setFocusPolicy(Qt::StrongFocus);
    termsRow->addWidget(_termsText, 1);
    body()->addLayout(termsRow);
    _privacy = new PrivacyPolicyTile({}, this);
    body()->addWidget(_privacy);
    body()->addStretch();

    setBack([] { return qtTrId("create_vault_back"); }, [this] { _viewModel->onBackPressed(); });
    setNext([] { return qtTrId("create_virgin_vault_finish"); },
            [this] { detach(_viewModel->onFinishPressed(), QStringLiteral("onFinishPressed")); });
    // textEdited is sent for the user's typing only, not for setText, so a name filled in by code
    // would not reach the view model.
    connect(_name, &QLineEdit::textEdited, this, [this](const QString& text) { _viewModel->setName(text); });
    // Return works even while the Finish button is disabled, so onFinishPressed checks for itself
    // whether it may go on.
    connect(_name, &QLineEdit::returnPressed, this,
            [this] { detach(_viewModel->onFinishPressed(), QStringLiteral("onFinishPressed")); });
    // toggled is also sent when _render sets the box. This does not loop, since setTermsAccepted
    // ignores a value it already has.
    connect(_terms, &QCheckBox::toggled, this, [this](bool on) { _viewModel->setTermsAccepted(on); });
    connect(_viewModel, &CreateVirginVaultViewModel::changed, this, &CreateVirginVaultScreen::_render);
    // In reading order: the name, the terms, the privacy policy, then the bar's Back and Finish.
    setTabOrder(_name, _terms);
    setTabOrder(_terms, _termsText);
    // The tile's inner text is the stop here, not the tile itself.
    setTabOrder(_termsText, _privacy->text());
    setTabOrder(_privacy->text(), backButton());
    setTabOrder(backButton(), nextButton());
    // The page is there to type the name.
    addFocusWhenShown(_name);
    _render();
}

// Handles a mouse release or a press key on the terms text and consumes it, so the label does not
// process it as well. Everything else goes on to the base class.
bool CreateVirginVaultScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _termsText && (event->type() == QEvent::MouseButtonRelease || KeyboardFocus::isPressKey(event))) {
        _viewModel->onTermsTextPressed();
        return true;
    }
    return CreateVaultScaffold::eventFilter(watched, event);
}

// The name is not written back: the field is its source, and setting the text during typing would
// move the cursor.
void CreateVirginVaultScreen::_render() {
    const auto& state = _viewModel->state();
    showFieldError(_name, _nameError, state.nameError);
    if (_terms->isChecked() != state.termsAccepted) _terms->setChecked(state.termsAccepted);
    // Runs after setNext in the constructor, which would otherwise enable the button regardless of
    // canSubmit.
    setNextEnabled(_viewModel->canSubmit());
}

}  // namespace kelvaro
