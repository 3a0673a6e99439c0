/*
 * Assembles the creation and edition pages from two view-models and the form widget. One
 * view-model holds the fields, the other runs the story: a valid submit goes from the first to the
 * second through a callback, and the second's enabled flag comes back through its signal. The two
 * concrete pages differ only in the account id, the initial inputs and the title they pass to the
 * shared base.
 */
#include "gui/pages/account_form/internet_account_screens.h"

#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "gui/l10n/localization.h"
#include "gui/pages/account_form/internet_account_form.h"
#include "gui/pages/vault_list/page_chrome.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

InternetAccountFormViewModel::Inputs creationInputs(const InternetAccountScreenDependencies& dependencies,
                                                    const std::optional<TotpInitialData>& totp) {
    InternetAccountFormViewModel::Inputs inputs;
    inputs.isCreation = true;
    inputs.showWebsiteSuggestions = true;
    inputs.withFolderPicker = dependencies.hasFolders && dependencies.hasFolders();
    // Data from a one-time-password link fills the title, login and key. The address list is
    // empty, so the form opens without an address field, whereas a plain creation starts with one
    // blank field.
    if (totp) {
        inputs.initialAccount = InternetAccountState::make({.id = QString(),
                                                            .name = totp->issuer,
                                                            .parentID = kRootFolderIdText,
                                                            .urls = {},
                                                            .login = totp->login.value_or(QString()),
                                                            .password = QString(),
                                                            .totp = totp->descriptor});
    }
    return inputs;
}

// Website suggestions and the folder picker keep their default of off.
InternetAccountFormViewModel::Inputs editionInputs(const InternetAccountScreenDependencies& dependencies,
                                                   const QString& accountId) {
    InternetAccountFormViewModel::Inputs inputs;
    inputs.isCreation = false;
    // A missing account gives an empty form, whose save then fails.
    if (dependencies.account) inputs.initialAccount = dependencies.account(accountId);
    return inputs;
}

}  // namespace

InternetAccountScreen::InternetAccountScreen(InternetAccountScreenDependencies dependencies,
                                             std::optional<QString> accountId,
                                             InternetAccountFormViewModel::Inputs inputs, TextFn title, QWidget* parent)
    : Page(parent) {
    _viewModel = new InternetAccountScreenViewModel(std::move(dependencies.page), std::move(accountId), this);
    // Set here for both pages, and before the inputs are moved into the form's view-model below.
    inputs.onSubmit = [this](NewInternetAccount values) { _viewModel->submit(std::move(values)); };
    // Has to be in place before the form's view-model is built, since its constructor creates the
    // estimator from these texts and weighs the initial password.
    dependencies.form.feedback =
        isFrench() ? KelvaroZxcvbn::frenchTranslations() : KelvaroZxcvbn::englishTranslations();
    _formViewModel = new InternetAccountFormViewModel(std::move(inputs), std::move(dependencies.form), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addAppBar(column, this, std::move(title));  // back: the form is left unsaved
    _form = new InternetAccountForm(_formViewModel, std::move(dependencies.folderPicker), this);
    column->addWidget(_form, 1);
    addFocusWhenShown(_form->titleField());

    // The signal carries no value, so the flag is read back. On submit this turns the form's own
    // flag off before its submit() returns, and a second Enter then stops at that flag.
    connect(_viewModel, &InternetAccountScreenViewModel::changed, this,
            [this] { _formViewModel->setSubmitEnabled(_viewModel->submitEnabled()); });
    // The estimator's advice follows the language (built above for the current one).
    auto language = std::make_shared<Language>(currentLanguage());
    retranslate(this, [this, language] {
        if (currentLanguage() == *language) return;
        *language = currentLanguage();
        _formViewModel->setFeedbackTexts(isFrench() ? KelvaroZxcvbn::frenchTranslations()
                                                    : KelvaroZxcvbn::englishTranslations());
    });
}

// The dependencies are copied into the base, not moved: creationInputs() reads them in the same
// argument list, where the order of evaluation is not fixed, and a move could empty them first.
InternetAccountCreationScreen::InternetAccountCreationScreen(InternetAccountScreenDependencies dependencies,
                                                             std::optional<TotpInitialData> totpInitialData,
                                                             QWidget* parent)
    : InternetAccountScreen(
          dependencies, std::nullopt, creationInputs(dependencies, totpInitialData),
          [] { return qtTrId("account_form_creation_title"); }, parent) {}

// The id and the dependencies are each used twice in this argument list, so they are copied here
// as well.
InternetAccountEditionScreen::InternetAccountEditionScreen(InternetAccountScreenDependencies dependencies,
                                                           QString accountId, QWidget* parent)
    : InternetAccountScreen(
          dependencies, accountId, editionInputs(dependencies, accountId),
          [] { return qtTrId("account_form_edition_title"); }, parent) {}

}  // namespace kelvaro
