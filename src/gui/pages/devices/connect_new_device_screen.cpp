/*
 * Builds a page with three stacked bodies and shows the one that the view model's state names.
 * Clicks start coroutines on the view model, and its changed signal leads back to _render, which
 * reads the whole state again. The constructor's order matters: the close callback must exist
 * before the view model, the view model before the handlers that point to it, and the widgets
 * before _wire and _render, which use them unchecked.
 */
#include "gui/pages/devices/connect_new_device_screen.h"

#include "foundation/async.h"
#include "gui/controls/buttons.h"
#include "gui/controls/formatters.h"
#include "gui/controls/loader.h"
#include "gui/controls/qr_code_view.h"
#include "gui/frame/readable_width.h"
#include "gui/l10n/retranslate.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

constexpr int kQrSize = 200;

// Makes the padded column shared by the three bodies; the widget is returned and its layout handed
// back through the reference, which the caller passes in as null.
QWidget* column(QWidget* parent, QVBoxLayout*& layout) {
    auto* body = new QWidget(parent);
    layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 32, 24, 24);
    layout->setSpacing(24);
    return body;
}

}  // namespace

ConnectNewDeviceScreen::ConnectNewDeviceScreen(ConnectNewDeviceViewModel::Dependencies dependencies, QWidget* parent)
    : Page(parent) {
    // The leaving story can end after the page is gone, so the default close holds a weak pointer
    // and then does nothing.
    QPointer<ConnectNewDeviceScreen> self(this);
    // Filled in before the dependencies are moved away: the view model's constructor throws when
    // close is empty.
    if (!dependencies.close)
        dependencies.close = [self] {
            if (self && self->navigator()) self->navigator()->popPage(self);
        };
    _viewModel = new ConnectNewDeviceViewModel(std::move(dependencies), this);
    QPointer<ConnectNewDeviceViewModel> vm(_viewModel);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _leave = addAppBar(
                 outer, this, [] { return qtTrId("devices_pairing_title"); }, AppBarExit::back,
                 [vm] {
                     if (vm) detach(vm->onLeave(), QStringLiteral("onQuitPairingFromInviter"));
                 })
                 .exit;

    QWidget* content = _buildScroll(outer);
    _buildGenerateBody(content);
    _buildLoadingBody(content);
    _buildCodeBody(content);
    _wire();
    // The view model drew its first state in its own constructor, before changed was connected, so
    // the page has to read that state once itself.
    _render();
}

// The scrolling area and, in it, the stack of the page's three bodies.
QWidget* ConnectNewDeviceScreen::_buildScroll(QVBoxLayout* outer) {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* area = new QWidget(scroll);
    // Centred and 520 px wide at most, its texts using that width.
    auto* centring = new CentredColumnLayout(area, 520);
    auto* content = new QWidget(area);
    centring->addWidget(content);
    _bodies = new QStackedLayout(content);
    setReadableWidget(scroll, area);
    outer->addWidget(scroll, 1);
    return content;
}

// What pairing does, and the button that generates the code.
void ConnectNewDeviceScreen::_buildGenerateBody(QWidget* content) {
    QVBoxLayout* layout = nullptr;
    _generateBody = column(content, layout);
    auto* explanation = new QLabel(_generateBody);
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignHCenter);
    bindText(explanation, [] { return qtTrId("devices_pairing_explanation"); });
    layout->addWidget(explanation);
    _generate = new MainActionButton([] { return qtTrId("devices_pairing_generate"); }, _generateBody);
    layout->addWidget(_generate, 0, Qt::AlignHCenter);
    // The stretch takes the spare height, which keeps the text and the button at the top.
    layout->addStretch(1);
    _bodies->addWidget(_generateBody);
}

// While the code is being made.
void ConnectNewDeviceScreen::_buildLoadingBody(QWidget* content) {
    QVBoxLayout* layout = nullptr;
    _loadingBody = column(content, layout);
    layout->addWidget(new Loader(KelvaroColors::primary, _loadingBody), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    _bodies->addWidget(_loadingBody);
}

// The code, its QR code and its copy button.
void ConnectNewDeviceScreen::_buildCodeBody(QWidget* content) {
    QVBoxLayout* layout = nullptr;
    _codeBody = column(content, layout);
    auto* instruction = new QLabel(_codeBody);
    instruction->setWordWrap(true);
    instruction->setAlignment(Qt::AlignHCenter);
    bindText(instruction, [] { return qtTrId("devices_pairing_instruction"); });
    layout->addWidget(instruction);
    // The slot keeps its 200 by 200 px even while it is empty, so the code row below does not move
    // when the QR code comes or goes. Its layout is made here because _render adds the view to it.
    _qrSlot = new QWidget(_codeBody);
    _qrSlot->setFixedSize(kQrSize, kQrSize);
    new QHBoxLayout(_qrSlot);
    _qrSlot->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_qrSlot, 0, Qt::AlignHCenter);
    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(12);
    codeRow->addStretch(1);
    _code = new QLabel(_codeBody);
    _code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _code->setStyleSheet(
        QStringLiteral("font-size: 22px; font-weight: 700; color: %1;").arg(KelvaroColors::primary.name()));
    showAsCode(_code);
    codeRow->addWidget(_code);
    _copy = new ClipboardButton(
        std::nullopt, [] { return qtTrId("devices_pairing_code_label"); }, true,
        TextFn([] { return qtTrId("devices_pairing_code_label"); }), _codeBody);
    codeRow->addWidget(_copy);
    codeRow->addStretch(1);
    layout->addLayout(codeRow);
    layout->addStretch(1);
    _bodies->addWidget(_codeBody);
}

void ConnectNewDeviceScreen::_wire() {
    QPointer<ConnectNewDeviceViewModel> vm(_viewModel);
    // The button needs no disabling while a request runs: onGenerate returns at once unless the
    // state is the generate body and a vault index is available.
    connect(_generate, &QPushButton::clicked, this, [vm] {
        if (vm) detach(vm->onGenerate(), QStringLiteral("PairingCodeState.generateCode"));
    });
    connect(_viewModel, &ConnectNewDeviceViewModel::changed, this, &ConnectNewDeviceScreen::_render);
}

void ConnectNewDeviceScreen::_render() {
    const auto& s = _viewModel->state();
    switch (s.body) {
        case ConnectNewDeviceBody::generate:
            _bodies->setCurrentWidget(_generateBody);
            break;
        case ConnectNewDeviceBody::loading:
            _bodies->setCurrentWidget(_loadingBody);
            break;
        case ConnectNewDeviceBody::code:
            _bodies->setCurrentWidget(_codeBody);
            break;
    }
    // Outside the code body the state's code is empty, so this also wipes the previous code from
    // the label, and the copy button is given no value instead of an empty string.
    _code->setText(s.code);
    _copy->setValue(s.code.isEmpty() ? std::nullopt : std::optional<QString>(s.code));
    // The QR view is replaced rather than updated. The pointer is cleared at once because deletion
    // waits for the event loop, and qrCode() must not return a view that is about to go. The view
    // model emits changed only when the state differs, so an equal state does not rebuild it.
    if (_qr) {
        _qr->deleteLater();
        _qr = nullptr;
    }
    if (!s.link.isEmpty()) {
        _qr = new QrCodeView(s.link, kQrSize, _qrSlot);
        _qrSlot->layout()->addWidget(_qr);
    }
}

}  // namespace kelvaro
