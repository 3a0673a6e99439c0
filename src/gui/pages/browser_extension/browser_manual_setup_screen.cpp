/*
 * Lays out one centred column with a set-up code, the address to open and two main buttons, and
 * hands every press to the view model, which holds the state. The constructor creates the view
 * model first, then the widgets, then the connections, and renders last, because _render writes to
 * widgets that the build steps create. The first show event starts the set-up. From then on each
 * changed signal brings control back to _render, which reads the whole state again and sets
 * visibility, texts and colours from it.
 */
#include "gui/controls/buttons.h"
#include "gui/pages/browser_extension/browser_manual_setup_screen.h"

#include "gui/controls/icons.h"
#include "gui/frame/app.h"
#include "gui/frame/readable_width.h"
#include "gui/l10n/retranslate.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

BrowserManualSetupScreen::BrowserManualSetupScreen(BrowserExtensionPagePorts ports, BrowserApp browser,
                                                   bool quickModeAllowed, QWidget* parent)
    : Page(parent) {
    // The guarded pointer is null once the page is destroyed, and a page outside a navigator has
    // none to pop it; in both cases closing does nothing.
    QPointer<BrowserManualSetupScreen> self(this);
    _viewModel = new BrowserManualSetupViewModel(
        std::move(ports), browser, quickModeAllowed,
        [self] {
            if (self && self->navigator()) self->navigator()->popPage(self, true);
        },
        this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    addAppBar(outer, this, [] { return qtTrId("bx_setup_title"); });
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* area = new QWidget(scroll);
    auto* centring = new QHBoxLayout(area);
    centring->setContentsMargins(24, 32, 24, 24);
    // One centred column, wide enough for the texts to wrap in a few lines.
    auto* body = new QWidget(area);
    // Together with the minimum of 440 set below, the column can vary by 40 at most: a wide window
    // adds margin at both sides rather than longer lines.
    body->setMaximumWidth(480);
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    centring->addWidget(body, 0, Qt::AlignTop | Qt::AlignHCenter);
    body->setMinimumWidth(440);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    setReadableWidget(scroll, area);
    outer->addWidget(scroll);

    _buildCode(column, body, browser);
    _buildFallbackUrlCopyPasting(column, body);
    _activate = _mainButton(
        column, body, [] { return qtTrId("bx_activate_code"); }, &BrowserManualSetupViewModel::activatePressed);
    _step = new QLabel(body);
    _step->setWordWrap(true);
    _step->setAlignment(Qt::AlignHCenter);
    column->addWidget(_step);
    _restart = _mainButton(
        column, body, [] { return qtTrId("bx_setup_restart"); }, &BrowserManualSetupViewModel::restartPressed);
    auto* note = new QLabel(body);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignHCenter);
    bindText(note, [] { return qtTrId("bx_setup_note"); });
    column->addWidget(note);

    _wire();
    _render();
}

// The browser's icon and the code to memorize under it.
void BrowserManualSetupScreen::_buildCode(QVBoxLayout* column, QWidget* body, BrowserApp browser) {
    // The constructor has moved its ports into the view model, so the icon port has to be read
    // from there.
    const auto& pagePorts = _viewModel->ports();
    auto* icon = new QLabel(body);
    // The icon port may be unset. The label keeps its 50 by 50 size without a picture, so the code
    // below it does not shift.
    if (pagePorts.browserIcon) icon->setPixmap(pagePorts.browserIcon(browser, 50));
    icon->setFixedSize(50, 50);
    column->addWidget(icon, 0, Qt::AlignHCenter);

    _codeHeader = new QLabel(body);
    bindText(_codeHeader, [] { return qtTrId("bx_memorize_code"); });
    column->addWidget(_codeHeader, 0, Qt::AlignHCenter);
    _code = new QLabel(body);
    // A selection copies the text as displayed, with the two blanks in the middle of the code.
    _code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _code->setAlignment(Qt::AlignHCenter);
    _code->setStyleSheet(
        QStringLiteral("font-size: 22px; font-weight: 700; color: %1;").arg(KelvaroColors::primary.name()));
    column->addWidget(_code, 0, Qt::AlignHCenter);
}

// The address block: at most 400 wide.
void BrowserManualSetupScreen::_buildFallbackUrlCopyPasting(QVBoxLayout* column, QWidget* body) {
    _fallbackUrlCopyPasting = new QWidget(body);
    _fallbackUrlCopyPasting->setFixedWidth(400);
    auto* block = new QVBoxLayout(_fallbackUrlCopyPasting);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(8);
    auto* intro = new QLabel(_fallbackUrlCopyPasting);
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignHCenter);
    bindText(intro, [] { return qtTrId("bx_address_intro"); });
    block->addWidget(intro);
    auto* addressRow = new QHBoxLayout();
    _address = new QPushButton(_fallbackUrlCopyPasting);
    KelvaroThemeData::setRole(_address, "text");
    _address->setCursor(Qt::PointingHandCursor);
    // The width is fixed so that _render can measure the text against it; a width given by the
    // layout would not be settled at the first render, which runs before the page is shown.
    _address->setFixedWidth(350);
    _address->setStyleSheet(QStringLiteral("text-align: left;"));
    addressRow->addWidget(_address, 1);
    auto* copy = new QToolButton(_fallbackUrlCopyPasting);
    copy->setIcon(kelvaroIcon(IconName::copy, KelvaroColors::primary, 20));
    copy->setAutoRaise(true);
    copy->setCursor(Qt::PointingHandCursor);
    connect(copy, &QToolButton::clicked, this, [this] { _viewModel->copyAddressPressed(); });
    addressRow->addWidget(copy);
    block->addLayout(addressRow);
    column->addWidget(_fallbackUrlCopyPasting, 0, Qt::AlignHCenter);
}

// One of the page's main buttons, centred in the column.
QPushButton* BrowserManualSetupScreen::_mainButton(QVBoxLayout* column, QWidget* body, std::function<QString()> text,
                                                   void (BrowserManualSetupViewModel::*press)()) {
    auto* button = new MainActionButton(std::move(text), body);
    // The view model is the receiver, so the connection ends with it. The press parameter picks
    // its method, which lets the activate and restart buttons share this builder.
    connect(button, &QPushButton::clicked, _viewModel, press);
    column->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

// Runs after the build steps, since it connects _address, which _buildFallbackUrlCopyPasting
// creates.
void BrowserManualSetupScreen::_wire() {
    connect(_address, &QPushButton::clicked, this, [this] { _viewModel->openAddressPressed(); });
    connect(_viewModel, &BrowserManualSetupViewModel::changed, this, &BrowserManualSetupScreen::_render);
    retranslate(this, [this] { _render(); });
}

// Qt sends this event again when a hidden page comes back into view; _started keeps the later ones
// from scheduling another start.
void BrowserManualSetupScreen::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    if (_started) return;
    _started = true;
    // After the first frame.
    QTimer::singleShot(0, _viewModel, [viewModel = QPointer(_viewModel)] {
        // The page may be closed between the event and the timer's turn; the pointer is then null
        // and no set-up begins.
        if (viewModel) viewModel->start();
    });
}

// Sets each widget from the present state and relies on nothing from the previous render, so it
// can run any number of times. An absent optional hides its widgets: no code hides header and
// code, no address hides the whole address block.
void BrowserManualSetupScreen::_render() {
    const auto& state = _viewModel->state();
    _codeHeader->setVisible(state.code.has_value());
    _code->setVisible(state.code.has_value());
    _code->setText(state.code.value_or(QString()));
    _fallbackUrlCopyPasting->setVisible(state.address.has_value());
    if (state.address) {
        const QFontMetrics metrics(_address->font());
        // The 24 pixels are kept free beside the text: 350 - 24 = 326 remain for it, and a longer
        // address ends in an ellipsis. What is opened or copied comes from the view model, not
        // from this shortened text.
        _address->setText(metrics.elidedText(*state.address, Qt::ElideRight, _address->width() - 24));
        _address->setToolTip(*state.address);
    }
    _activate->setVisible(state.showButton);
    _restart->setVisible(state.offerRestart);
    // An empty step text takes the label out of the column instead of leaving a blank line.
    _step->setVisible(!state.stepText.isEmpty());
    _step->setText(state.stepText);
    // The style sheet is replaced as a whole, so the 22 px error style does not linger when a
    // restarted set-up goes back to a progress text.
    _step->setStyleSheet(
        state.stepIsFailure
            ? QStringLiteral("font-size: 22px; color: %1;").arg(KelvaroColors::error.name())
            : QStringLiteral("font-size: 16px; font-weight: 700; color: %1;").arg(KelvaroColors::primary.name()));
}

}  // namespace kelvaro
