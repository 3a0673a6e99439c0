#pragma once
// The two pages that host the internet account form: "New account" (from the add menu, or
// from an "otpauth" link with its key) and "Account edition" (from an account's menu).

#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/navigator.h"
#include "gui/pages/account_form/internet_account_form_view_model.h"
#include "gui/pages/account_form/internet_account_screen_view_model.h"

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class InternetAccountForm;

struct InternetAccountScreenDependencies {
    InternetAccountFormViewModel::Dependencies form;
    InternetAccountScreenViewModel::Dependencies page;
    // The creation page's folder field; none: the field names the chosen folder.
    FolderPickerFactory folderPicker;
    // The vault holds a folder besides its root.
    std::function<bool()> hasFolders;
    // The current state of an account of the open vault, none when it is not there.
    std::function<std::shared_ptr<const InternetAccountState>(const QString& id)> account;
};

// What both pages share: app bar with its way back, the form, the page's view-model.
class InternetAccountScreen : public Page {
    Q_OBJECT
public:
    InternetAccountScreenViewModel& viewModel() { return *_viewModel; }
    InternetAccountFormViewModel& formViewModel() { return *_formViewModel; }
    InternetAccountForm* form() const { return _form; }

protected:
    InternetAccountScreen(InternetAccountScreenDependencies dependencies, std::optional<QString> accountId,
                          InternetAccountFormViewModel::Inputs inputs, TextFn title, QWidget* parent);

private:
    InternetAccountScreenViewModel* _viewModel;
    InternetAccountFormViewModel* _formViewModel;
    InternetAccountForm* _form;
};

class InternetAccountCreationScreen final : public InternetAccountScreen {
    Q_OBJECT
public:
    explicit InternetAccountCreationScreen(InternetAccountScreenDependencies dependencies,
                                           std::optional<TotpInitialData> totpInitialData = std::nullopt,
                                           QWidget* parent = nullptr);
};

class InternetAccountEditionScreen final : public InternetAccountScreen {
    Q_OBJECT
public:
    InternetAccountEditionScreen(InternetAccountScreenDependencies dependencies, QString accountId,
                                 QWidget* parent = nullptr);
};

}  // namespace kelvaro
