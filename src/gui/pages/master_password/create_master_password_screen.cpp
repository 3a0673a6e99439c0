#include "gui/pages/master_password/create_master_password_screen.h"

#include "gui/controls/buttons.h"
#include "gui/controls/form_parts.h"
#include "gui/controls/icons.h"
#include "gui/controls/password_field.h"
#include "gui/frame/readable_width.h"
#include "gui/l10n/localization.h"
#include "gui/pages/master_password/master_password_strength_widget.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"
#include "gui/theme/keyboard_focus.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// A scroll area whose content keeps its width whether its scroll bar shows or not: the bar's room
// stays at the right while the bar is hidden. The advice under the strength bar comes and goes as
// the password is typed, and in a low window the bar with it: the centred column would move
// sideways under the pointer.
class SteadyScrollArea final : public QScrollArea {
public:
    explicit SteadyScrollArea(QWidget* parent) : QScrollArea(parent) {
        connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int low, int high) {
            setViewportMargins(0, 0, high > low ? 0 : verticalScrollBar()->sizeHint().width(), 0);
        });
        setViewportMargins(0, 0, verticalScrollBar()->sizeHint().width(), 0);
    }
};

void keepRoomWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

}  // namespace

int CreateMasterPasswordScreen::reservedRuleLines(bool requireSpecialCharacters) {
    // Under the pro rule, a first letter lacks three classes and the length: four lines. A
    // personal vault's password gets one line at most (empty, or characters it cannot hold).
    return requireSpecialCharacters ? 4 : 1;
}

QWidget* CreateMasterPasswordScreen::mismatchMessage() const {
    return _mismatch;
}

void CreateMasterPasswordScreen::applyLanguage(CreateMasterPasswordViewModel::Dependencies& dependencies) {
    const bool french = isFrench();
    dependencies.texts = french ? MasterPasswordValidatorTexts::french() : MasterPasswordValidatorTexts::english();
    dependencies.feedback = french ? KelvaroZxcvbn::frenchTranslations() : KelvaroZxcvbn::englishTranslations();
    dependencies.locale = localeName(currentLanguage());
}

CreateMasterPasswordScreen::CreateMasterPasswordScreen(CreateMasterPasswordViewModel::Dependencies dependencies,
                                                       TimerFactory* timers, QWidget* parent)
    : Page(parent) {
    QPointer<CreateMasterPasswordScreen> self(this);
    dependencies.close = [self](QString password) {
        if (self && self->navigator()) self->navigator()->popPage(self, std::any(password));
    };
    const QString title = dependencies.title;
    _viewModel = new CreateMasterPasswordViewModel(std::move(dependencies), this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Back leaves without a password: the caller's flow stops there.
    addAppBar(outer, this, [title] { return title; });
    auto* scroll = new SteadyScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(10);
    setReadableWidget(scroll, body);
    outer->addWidget(scroll);

    _buildProposal(column, body);
    _buildPasswordFields(column, body, timers);
    column->addStretch();

    _submit = addMainActionBar(outer, this, [] { return qtTrId("master_password_submit"); });

    _wire();
    _render();
}

// The proposed passphrase, its heading and the button that draws another.
void CreateMasterPasswordScreen::_buildProposal(QVBoxLayout* column, QWidget* body) {
    auto* headingRow = new QHBoxLayout();
    auto* heading = new QLabel(body);
    heading->setWordWrap(true);
    bindText(heading, [] { return qtTrId("master_password_proposal_heading"); });
    headingRow->addWidget(heading, 1);
    _regenerate = new QToolButton(body);
    _regenerate->setIcon(kelvaroIcon(IconName::sync, KelvaroColors::primary));
    _regenerate->setAutoRaise(true);
    _regenerate->setIconSize({24, 24});
    bindToolTip(_regenerate, [] { return qtTrId("master_password_regenerate"); });
    headingRow->addWidget(_regenerate);
    column->addLayout(headingRow);

    _proposal = new QLabel(body);
    _proposal->setAlignment(Qt::AlignCenter);
    _proposal->setWordWrap(true);
    _proposal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _proposal->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #2C5384;"));
    column->addWidget(_proposal);

    if (_viewModel->requireSpecialCharacters()) {
        auto* rule = new QLabel(body);
        rule->setWordWrap(true);
        bindText(rule, [] { return qtTrId("master_password_rule_pro"); });
        column->addWidget(rule);
    }
}

// The password and its repeat, each with its error line, and the strength under them.
void CreateMasterPasswordScreen::_buildPasswordFields(QVBoxLayout* column, QWidget* body, TimerFactory* timers) {
    PasswordField::Options passwordOptions;
    passwordOptions.label = [] { return qtTrId("master_password_field_label"); };
    passwordOptions.showStrength = false;
    passwordOptions.timers = timers;
    _password = new PasswordField(std::move(passwordOptions), body);
    column->addWidget(_password);
    _passwordError = new QLabel(body);
    KelvaroThemeData::setRole(_passwordError, "error");
    _passwordError->setWordWrap(true);
    // The rule lines come with the first key and go once the rules are met: their room is kept
    // from the start, so that the fields under them stay under the pointer.
    _passwordError->ensurePolished();
    _passwordError->setMinimumHeight(_passwordError->fontMetrics().lineSpacing() *
                                     reservedRuleLines(_viewModel->requireSpecialCharacters()));
    keepRoomWhenHidden(_passwordError);
    _passwordError->hide();
    column->addWidget(_passwordError);

    PasswordField::Options repeatOptions;
    repeatOptions.label = [] { return qtTrId("master_password_repeat_label"); };
    repeatOptions.showStrength = false;
    repeatOptions.timers = timers;
    _repeat = new PasswordField(std::move(repeatOptions), body);
    column->addWidget(_repeat);
    _mismatch = new ErrorPasswordMessage(body);
    bindText(_mismatch, [] { return qtTrId("master_password_mismatch"); });
    keepRoomWhenHidden(_mismatch);
    _mismatch->hide();
    column->addWidget(_mismatch);
    _strength = new MasterPasswordStrengthWidget(body);
    column->addSpacing(6);
    column->addWidget(_strength);
    for (auto* field : {_password->field(), _repeat->field()})
        field->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
}

void CreateMasterPasswordScreen::_wire() {
    connect(_regenerate, &QToolButton::clicked, this, [this] { _viewModel->regenerate(); });
    for (auto* field : {_password->field(), _repeat->field()})
        connect(field, &QLineEdit::returnPressed, this, [this] { _viewModel->submit(); });
    connect(_password->field(), &QLineEdit::textChanged, this,
            [this](const QString& text) { _viewModel->setPassword(text); });
    connect(_repeat->field(), &QLineEdit::textChanged, this,
            [this](const QString& text) { _viewModel->setRepeat(text); });
    connect(_submit, &QPushButton::clicked, this, [this] { _viewModel->submit(); });
    connect(_viewModel, &CreateMasterPasswordViewModel::changed, this, &CreateMasterPasswordScreen::_render);
    // Each field with its eye, in the order they stand, then the button.
    KeyboardFocus::placeAfter(_password, _repeat);
    KeyboardFocus::placeAfter(_repeat, _submit);
    // The page is there to type the password.
    addFocusWhenShown(_password->field());
    retranslate(this, [this] {
        auto deps = CreateMasterPasswordViewModel::Dependencies{};
        applyLanguage(deps);
        _viewModel->setTexts(deps.texts, deps.feedback, deps.locale);
    });
}

void CreateMasterPasswordScreen::_render() {
    const auto& state = _viewModel->state();
    _proposal->setText(state.proposal);
    showFieldError(_password->field(), _passwordError, state.passwordError);
    _mismatch->setVisible(!state.prefix);
    markFieldInvalid(_repeat->field(), !state.prefix);
    _strength->setStrength(state.strength.score, state.strength.warning, state.strength.suggestions);
    _submit->setEnabled(_viewModel->canSubmit());
}

}  // namespace kelvaro
