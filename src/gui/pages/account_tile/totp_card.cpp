/*
 * Draws the one-time-code card from the state of its TotpCardViewModel, which owns the code and
 * the countdown. Presses go to the view model, its changed() signal leads back to _render(), and
 * that method sets the label, the ring and which button is visible. The ring keeps no figures of
 * its own: it reads the view model each time it paints. Copying uses the bare code, while the
 * label shows it grouped.
 */
#include "gui/pages/account_tile/totp_card.h"

#include "gui/controls/formatters.h"
#include "gui/controls/panels.h"
#include "gui/pages/account_tile/card_parts.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace kelvaro {

namespace {

// A 20-point ring draining over the period, with the seconds left beside it in bold: inside
// the ring's 12 points they could not be read. The seconds are set in the code's own font and
// centred like it, so that both stand on one baseline.
class CountdownRing final : public QWidget {
public:
    static constexpr int kRing = 20;
    static constexpr int kStroke = 4;
    static constexpr int kHeight = kRing + kStroke;  // the stroke lies half outside the ring

    CountdownRing(TotpCardViewModel& vm, QFont font, QWidget* parent = nullptr) : QWidget(parent), _vm(vm) {
        setFont(font);
        // The width is fixed for two digits, so the row does not shift when the count falls from
        // 10 to 9.
        setFixedSize(kHeight + 6 + fontMetrics().horizontalAdvance(QStringLiteral("00")), kHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moved in by half the stroke: the ring spans 2 to 22, and its 4-point line then fills 0
        // to 24 without being cut off.
        const QRectF ring(kStroke / 2.0, kStroke / 2.0, kRing, kRing);
        QPen pen(QColor(0xE0, 0xE0, 0xE0), kStroke, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.drawEllipse(ring);
        pen.setColor(KelvaroColors::primary);
        painter.setPen(pen);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock, so 90 * 16
        // starts at the top. With half the period left the span is 5760 * 0.5 = 2880, or 180
        // degrees.
        painter.drawArc(ring, 90 * 16, int(360 * 16 * _vm.countdownFraction()));
        painter.drawText(rect().adjusted(kHeight + 6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QString::number(_vm.countdownSeconds()));
    }

private:
    TotpCardViewModel& _vm;
};

}  // namespace

TotpCard::TotpCard(TotpUrlDescriptor descriptor, TotpCodes codes, TimerFactory& timers,
                   std::function<void(QString)> onCopy, QWidget* parent)
    : QWidget(parent), _onCopy(std::move(onCopy)) {
    // Made before the widgets, because the ring below takes a reference to it.
    _viewModel = new TotpCardViewModel(std::move(descriptor), std::move(codes), timers, this);
    auto* subtitleRow = new QWidget();
    // Lets clicks on the code and the ring fall through to the card beneath, whose tap handler is
    // _onTap().
    subtitleRow->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(subtitleRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    _codeLabel = new CardSubtitle(subtitleRow);
    _codeLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    showAsCode(_codeLabel);
    _codeLabel->ensurePolished();  // the font comes from its style sheet
    _ring = new CountdownRing(*_viewModel, _codeLabel->font(), subtitleRow);
    row->addWidget(_codeLabel, 0, Qt::AlignVCenter);
    row->addWidget(_ring, 0, Qt::AlignVCenter);
    row->addStretch(1);
    _generate = cardIconButton(
        IconName::restart, [] { return qtTrId("account_tile_totp_generate"); }, [this] { _viewModel->onGenerate(); },
        nullptr);
    _copy = cardCopyButton([] { return qtTrId("account_tile_totp_title"); },
                           [this] {
                               // Asks the view model at the time of the press, so the code copied
                               // is the current one and not the one of an earlier render.
                               if (_onCopy && !_viewModel->code().isEmpty()) _onCopy(_viewModel->code());
                           },
                           nullptr);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TileCard(
        cardTitle([] { return qtTrId("account_tile_totp_title"); }, nullptr), subtitleRow, [this] { _onTap(); },
        {_generate, _copy}, this));
    connect(_viewModel, &TotpCardViewModel::changed, this, &TotpCard::_render);
    _render();
}

QString TotpCard::shownCode() const {
    return _codeLabel->fullText();
}

// One tap does what the visible button would: it generates while there is no code, and copies once
// there is one.
void TotpCard::_onTap() {
    if (_viewModel->code().isEmpty())
        _viewModel->onGenerate();
    else if (_onCopy)
        _onCopy(_viewModel->code());
}

void TotpCard::_render() {
    const bool shown = !_viewModel->code().isEmpty();
    _codeLabel->setFullText(groupedTotpCode(_viewModel->code()));
    // Measured from the grouped text just set, so it must come after setFullText(); it keeps the
    // row's layout from squeezing the code.
    _codeLabel->setMinimumWidth(_codeLabel->fontMetrics().horizontalAdvance(_codeLabel->fullText()) + 4);
    // The parent is the row holding both label and ring, so the two appear and vanish together.
    _codeLabel->parentWidget()->setVisible(shown);
    // The ring has no signal of its own; without this it would not follow the ticks.
    _ring->update();
    _generate->setVisible(!shown);
    _copy->setVisible(shown);
}

}  // namespace kelvaro
