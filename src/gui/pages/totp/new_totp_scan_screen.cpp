/*
 * Lets the user enter a one-time-password key and returns it as a descriptor to whoever awaits the
 * page. Each edit of the key field goes through the view-model, which returns the text to show and
 * signals a change that redraws the error. Enter and the button both ask the view-model to
 * validate; on success it calls back, the page pops itself with the descriptor, and the awaiting
 * coroutine resumes.
 */
#include "gui/pages/totp/new_totp_scan_screen.h"

#include "gui/controls/buttons.h"
#include "gui/controls/form_parts.h"
#include "gui/controls/formatters.h"
#include "gui/frame/readable_width.h"
#include "gui/pages/vault_list/page_chrome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <any>

namespace kelvaro {

NewTotpScanScreen::NewTotpScanScreen(QWidget* parent) : Page(parent) {
    QPointer<NewTotpScanScreen> self(this);
    _viewModel = new NewTotpScanViewModel(
        [self](TotpUrlDescriptor descriptor) {
            // The std::any must hold exactly a TotpUrlDescriptor, the type that
            // openNewTotpScanScreen names in pushForResult.
            if (self && self->navigator()) self->navigator()->popPage(self, std::any(std::move(descriptor)));
        },
        this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    addAppBar(outer, this, [] { return QString(); });  // back: the form keeps what it had
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    setReadableWidget(scroll, body);
    outer->addWidget(scroll, 1);

    _heading = new QLabel(body);
    _heading->setWordWrap(true);
    _heading->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 24px; font-weight: 600;"));
    bindText(_heading, [] { return qtTrId("totp_setup_heading"); });
    column->addWidget(_heading);

    auto* label = formFieldLabel([] { return qtTrId("account_tile_totp_title"); }, body);
    _key = new QLineEdit(body);
    _key->setObjectName(QStringLiteral("totpKeyField"));
    addFocusWhenShown(_key);
    bindPlaceholder(_key, [] { return qtTrId("totp_setup_key_hint"); });
    showAsCode(_key);
    _key->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);
    installFormatters(_key, {[self](const TextValue& oldValue, const TextValue& newValue) {
                          // Once the page is gone the old value is returned, so the edit is
                          // dropped.
                          return self ? self->_viewModel->edit(oldValue, newValue) : oldValue;
                      }});
    _error = formErrorLabel(body);
    const ScanField keyField = scanField(label, _key, _error, body);
    _scan = keyField.scan;
    column->addLayout(keyField.grid);

    column->addStretch(1);
    // The bar goes into `outer`, not the scrolled column, so it stays in place while the form
    // scrolls.
    _validate = addMainActionBar(outer, this, [] { return qtTrId("totp_setup_validate"); });

    connect(_key, &QLineEdit::returnPressed, this, [this] { _viewModel->validate(); });
    connect(_validate, &QPushButton::clicked, this, [this] { _viewModel->validate(); });
    // Connected only after _key and _error exist, since _render uses both.
    connect(_viewModel, &NewTotpScanViewModel::changed, this, &NewTotpScanScreen::_render);
    // The error follows the language.
    retranslate(this, [this] { _render(); });
    _render();
}

// Runs inside NewTotpScanViewModel::edit too, because changed is emitted before edit returns, so
// it must not write the field's text. For example, Enter on an empty field sets `required` and
// shows its message; the next typed character resets the error, emits changed and clears the
// message here.
void NewTotpScanScreen::_render() {
    const auto& state = _viewModel->state();
    // The field's text is the formatter's: the view-model's edit already decided it.
    showFieldError(_key, _error, state.error ? std::optional<QString>(totpKeyErrorText(*state.error)) : std::nullopt);
}

QCoro::Task<std::optional<TotpUrlDescriptor>> openNewTotpScanScreen(Navigator* navigator) {
    // Without a navigator no page is created, and the caller gets the same empty result as after
    // the back arrow.
    if (!navigator) co_return std::nullopt;
    auto result = navigator->pushForResult<TotpUrlDescriptor>(new NewTotpScanScreen());
    co_return co_await std::move(result);
}

}  // namespace kelvaro
