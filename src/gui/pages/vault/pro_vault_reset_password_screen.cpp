/*
 * Builds a two-step form, request a reset and then enter the code received, on top of a view model
 * that holds the state. User input goes to the view model, whose changed signal makes _render copy
 * the code and its error back into the widgets. makeProVaultResetPasswordScreen wires the view
 * model to the stories, the navigator and the toasts of one window.
 */
#include "gui/controls/buttons.h"
#include "gui/pages/vault/pro_vault_reset_password_screen.h"

#include "foundation/async.h"
#include "gui/controls/form_parts.h"
#include "gui/frame/readable_width.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// The text is passed as a function and bound to the label instead of being set once, so it can be
// evaluated again for another language.
QLabel* stepHeader(TextFn text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 18px; font-weight: 600;"));
    bindText(label, std::move(text));
    return label;
}

}  // namespace

ProVaultResetPasswordScreen::ProVaultResetPasswordScreen(ProVaultResetPasswordViewModel::Dependencies dependencies,
                                                         QWidget* parent)
    : Page(parent), _viewModel(new ProVaultResetPasswordViewModel(std::move(dependencies), this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    addAppBar(outer, this, [] { return qtTrId("pro_reset_title"); });
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // The scroll area takes the body through this helper rather than setWidget, as the form is
    // meant to keep a readable width.
    setReadableWidget(scroll, body);
    outer->addWidget(scroll, 1);

    column->addWidget(stepHeader([] { return qtTrId("pro_reset_step1"); }, body));
    _request = new MainActionButton([] { return qtTrId("pro_reset_request"); }, body);
    column->addWidget(_request, 0, Qt::AlignLeft);
    auto* explanation = new QLabel(body);
    explanation->setWordWrap(true);
    KelvaroThemeData::setRole(explanation, "body");
    bindText(explanation, [] { return qtTrId("pro_reset_explanation"); });
    column->addWidget(explanation);
    column->addSpacing(24);

    column->addWidget(stepHeader([] { return qtTrId("pro_reset_step2"); }, body));
    column->addWidget(formFieldLabel([] { return qtTrId("pro_reset_code_label"); }, body));
    _code = new QLineEdit(body);
    // A code is not a word, so on-screen keyboards are asked not to predict text or capitalise it.
    _code->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    column->addWidget(_code);
    _error = formErrorLabel(body);
    column->addWidget(_error);
    _verify = new MainActionButton([] { return qtTrId("pro_reset_verify"); }, body);
    column->addWidget(_verify, 0, Qt::AlignLeft);
    column->addStretch(1);

    // The view model is the context object of the input connections, so Qt drops them when it is
    // destroyed and the captured pointer is not used afterwards.
    auto* vm = _viewModel;
    connect(_code, &QLineEdit::textEdited, vm, [vm](const QString& text) { vm->onCodeChanged(text); });
    // Enter in the field and the verify button take the same path, so both behave alike.
    connect(_code, &QLineEdit::returnPressed, vm, [vm] { detach(vm->onVerify(), QStringLiteral("proResetVerify")); });
    connect(_verify, &QPushButton::clicked, vm, [vm] { detach(vm->onVerify(), QStringLiteral("proResetVerify")); });
    connect(_request, &QPushButton::clicked, vm,
            [vm] { detach(vm->onRequestReset(), QStringLiteral("proResetRequest")); });
    connect(vm, &ProVaultResetPasswordViewModel::changed, this, &ProVaultResetPasswordScreen::_render);
    retranslate(this, [this] { _render(); });
    // Brings the widgets in line with the initial state, before any changed signal arrives.
    _render();
}

void ProVaultResetPasswordScreen::_render() {
    const auto& s = _viewModel->state();
    // Set only when different, because setText moves the cursor to the end, which would disturb
    // typing in the middle of the code. setText does not emit textEdited, so this cannot loop back
    // into onCodeChanged.
    if (_code->text() != s.code) _code->setText(s.code);
    _error->setText(s.codeError.value_or(QString()));
    _error->setVisible(s.codeError.has_value());
    // A style sheet does not re-evaluate a dynamic property by itself; unpolish followed by polish
    // makes the field take on or lose its invalid look.
    _code->setProperty("kelvaroInvalid", s.codeError.has_value());
    _code->style()->unpolish(_code);
    _code->style()->polish(_code);
}

ProVaultResetPasswordScreen* makeProVaultResetPasswordScreen(std::shared_ptr<DeviceEnvironment> environment,
                                                             std::int64_t vaultIndex,
                                                             ProVaultResetPasswordPorts ports) {
    // Copied out of the ports so that the closures below can each hold their own copy after this
    // function returns.
    const WindowServices window = ports.window;
    ProVaultResetPasswordViewModel::Dependencies d;
    d.vaultIndex = vaultIndex;
    // Each story closure shares ownership of the environment, which therefore lives at least as
    // long as the view model's dependencies.
    d.storyRequest = [environment](std::int64_t index, RequestMasterPasswordResetCallbacks cb) {
        return storyRequestMasterPasswordReset(environment, index, std::move(cb));
    };
    d.storyVerify = [environment](QString code, std::int64_t index, VerifyMasterPasswordResetCodeCallbacks cb) {
        return storyVerifyMasterPasswordResetCode(environment, std::move(code), index, std::move(cb));
    };
    d.chooseNewPassword = std::move(ports.chooseNewPassword);
    d.openVaultScreen = std::move(ports.openVaultScreen);
    d.popToRoot = [window] {
        // The navigator is looked up at the time of the call and may be null, in which case
        // nothing is popped.
        if (auto* navigator = window.navigator()) navigator->popToRoot();
    };
    d.errorToast = [window](QString text) { window.toasts().error(text); };
    d.successToast = [window](QString text) { window.toasts().success(text); };
    // The screen is created without a parent, so the caller takes charge of it until it is given
    // one.
    return new ProVaultResetPasswordScreen(std::move(d));
}

}  // namespace kelvaro
