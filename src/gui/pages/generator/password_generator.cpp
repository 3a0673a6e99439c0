/*
 * A bottom sheet that offers four generated proposals and lets the user set their length,
 * regenerate them or pick one. The controls only call the view model; its changed signal leads to
 * _render, which copies the whole state back into the widgets. The dialog's answer comes through
 * the close callback installed in the constructor, which finishes it with the chosen text. The
 * widgets must be built before _wire and _render, since both use them without checking.
 */
#include "gui/pages/generator/password_generator.h"
#include "gui/controls/buttons.h"

#include "gui/controls/form_parts.h"
#include "gui/controls/icons.h"
#include "gui/controls/panels.h"
#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace kelvaro {

namespace {

// The texts are functions so that bindText can produce them again, not strings fixed at
// construction.
struct RowTexts {
    GeneratorProposal which;
    TextFn title;
    std::optional<TextFn> recommendation;  // none for the pin
};

// The order here is the order on screen. Each of the four proposals needs an entry, because
// _render writes to the label of each one.
std::vector<RowTexts> rowTexts() {
    return {
        {GeneratorProposal::withSpecialCharacters, [] { return qtTrId("generator_with_special_title"); },
         [] { return qtTrId("generator_with_special_recommendation"); }},
        {GeneratorProposal::withoutSpecialCharacters, [] { return qtTrId("generator_without_special_title"); },
         [] { return qtTrId("generator_without_special_recommendation"); }},
        {GeneratorProposal::numericPin, [] { return qtTrId("generator_pin_title"); }, std::nullopt},
        {GeneratorProposal::easyToRemember, [] { return qtTrId("generator_easy_title"); },
         [] { return qtTrId("generator_easy_recommendation"); }},
    };
}

QToolButton* iconButton(IconName icon, TextFn tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(kelvaroIcon(icon, KelvaroColors::primary));
    button->setIconSize({24, 24});
    button->setCursor(Qt::PointingHandCursor);
    bindToolTip(button, std::move(tooltip));
    return button;
}

// The sign is a symbol passed as plain text, so unlike the other captions it has no translation
// binding.
QToolButton* stepButton(const QString& sign, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(sign);
    button->setFixedSize(36, 36);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { font-size: 22px; font-weight: 600; color: #2C5384; }"));
    return button;
}

}  // namespace

PasswordGenerator::PasswordGenerator(PasswordGeneratorViewModel::Dependencies dependencies, QWidget* parent)
    : Dialog<QString>(parent) {
    setPlacement(Placement::bottom);
    setAttribute(Qt::WA_StyledBackground);
    // The guarded pointer turns null when the dialog is destroyed, so a close call that comes
    // later is ignored. The assignment below replaces any close function the caller supplied.
    QPointer<PasswordGenerator> self(this);
    dependencies.close = [self](QString chosen) {
        if (self) self->finish(std::move(chosen));
    };
    // Created before the widgets, whose click handlers and first rendering rely on it, and owned
    // by the dialog as its Qt parent.
    _viewModel = new PasswordGeneratorViewModel(std::move(dependencies), this);

    // Compact enough that the four proposals show whole in the smallest window, even the
    // longest passphrase over three lines.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 12);
    column->setSpacing(4);

    _buildHeader(column);
    _buildProposals(column);
    _buildLength(column);
    // Connected only after everything is built, so that values set during construction do not
    // reach the view model; _render then fills in the first texts.
    _wire();
    _render();
}

// "Regenerate", the title and the close button.
void PasswordGenerator::_buildHeader(QVBoxLayout* column) {
    auto* header = new QHBoxLayout();
    _regenerate = iconButton(
        IconName::sync, [] { return qtTrId("generator_regenerate"); }, this);
    header->addWidget(_regenerate);
    auto* title = new QLabel(this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600;"));
    bindText(title, [] { return qtTrId("generator_title"); });
    // The stretch gives the title all the spare width and keeps the two buttons at the edges.
    header->addWidget(title, 1);
    _close = kelvaro::closeButton([] { return qtTrId("generator_close"); }, this);
    header->addWidget(_close);
    column->addLayout(header);
}

// One row per proposal, between dividers; a click on a row picks its proposal.
void PasswordGenerator::_buildProposals(QVBoxLayout* column) {
    // One divider goes before each row and one after the last, so four rows have five dividers.
    for (const auto& texts : rowTexts()) {
        column->addWidget(horizontalDivider(this));
        column->addWidget(_buildProposalRow(texts.which, texts.title, texts.recommendation));
    }
    column->addWidget(horizontalDivider(this));
}

// The proposal's title, its advice when it has one, the proposal itself and an arrow.
ClickableArea* PasswordGenerator::_buildProposalRow(GeneratorProposal which, const TextFn& title,
                                                    const std::optional<TextFn>& recommendation) {
    auto* row = new ClickableArea([this, which] { _viewModel->pick(which); }, std::nullopt, this);
    auto* line = new QHBoxLayout();
    line->setContentsMargins(4, 4, 4, 4);
    auto* words = new QVBoxLayout();
    words->setSpacing(2);
    auto* heading = new QLabel(row);
    heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    bindText(heading, title);
    words->addWidget(heading);
    // The pin has no recommendation, so its row holds just the title and the proposal.
    if (recommendation) {
        auto* advice = new QLabel(row);
        advice->setWordWrap(true);
        advice->setStyleSheet(QStringLiteral("font-size: 12px; font-style: italic;"));
        bindText(advice, *recommendation);
        words->addWidget(advice);
    }
    auto* proposal = new QLabel(row);
    // By default a QLabel guesses whether its text is rich text. A generated password containing
    // something like "<b>" could then be read as markup and lose characters on screen.
    proposal->setTextFormat(Qt::PlainText);
    proposal->setWordWrap(true);
    // Fixed width, so that O and 0, l and 1 read apart.
    proposal->setStyleSheet(QStringLiteral("font-family: \"%1\", monospace; font-size: 19px; font-weight: 700;")
                                .arg(QLatin1String(KelvaroThemeData::kMonospaceFamily)));
    words->addWidget(proposal);
    line->addLayout(words, 1);
    auto* arrow = new QLabel(row);
    // The screen's pixel ratio is passed so the arrow can be drawn sharp on dense displays.
    arrow->setPixmap(iconPixmap(IconName::chevronRight, KelvaroColors::primary, 24, devicePixelRatioF()));
    line->addWidget(arrow);
    row->content()->addLayout(line);
    // The enumerator's value is the array index, here and in _render. A new proposal needs room in
    // both arrays as well as an entry in rowTexts.
    _rows[static_cast<int>(which)] = row;
    _proposals[static_cast<int>(which)] = proposal;
    return row;
}

// The length, its two steps and its slider.
void PasswordGenerator::_buildLength(QVBoxLayout* column) {
    auto* lengthTitle = new QLabel(this);
    lengthTitle->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    bindText(lengthTitle, [] { return qtTrId("generator_length_title"); });
    column->addWidget(lengthTitle);
    auto* lengthRow = new QHBoxLayout();
    _length = new QLabel(this);
    // A minimum width keeps the minus button from shifting as the number of digits changes.
    _length->setMinimumWidth(32);
    _length->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    lengthRow->addWidget(_length);
    // The real minus sign, not a hyphen, to match the plus in width and height.
    _minus = stepButton(QStringLiteral("\u2212"), this);
    lengthRow->addWidget(_minus);
    _slider = new QSlider(Qt::Horizontal, this);
    // The limits come from the view model, so slider and model agree on the range. If the minimum
    // is above the slider's initial 0, this call already moves its value, harmlessly, as nothing
    // is connected yet.
    _slider->setRange(PasswordGeneratorViewModel::kMinLength, PasswordGeneratorViewModel::kMaxLength);
    _slider->setSingleStep(1);
    // Qt's default page step is 10; with 1, a page key also changes the length by a single
    // character.
    _slider->setPageStep(1);
    _slider->setTickInterval(1);
    // One track colour on both sides of the handle.
    _slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: #00ABA9; border-radius: 2px; }"
        "QSlider::sub-page:horizontal, QSlider::add-page:horizontal { background: #00ABA9; border-radius: 2px; }"
        "QSlider::handle:horizontal { background: #00ABA9; width: 16px; height: 16px; margin: -6px 0; border-radius: "
        "8px; }"));
    lengthRow->addWidget(_slider, 1);
    _plus = stepButton(QStringLiteral("+"), this);
    lengthRow->addWidget(_plus);
    column->addLayout(lengthRow);
}

// Each connection has the dialog as its context object, so Qt drops it when the dialog is
// destroyed.
void PasswordGenerator::_wire() {
    connect(_regenerate, &QToolButton::clicked, this, [this] { _viewModel->regenerate(); });
    connect(_close, &QToolButton::clicked, this, [this] { cancel(); });
    connect(_minus, &QToolButton::clicked, this, [this] { _viewModel->decrement(); });
    connect(_plus, &QToolButton::clicked, this, [this] { _viewModel->increment(); });
    connect(_slider, &QSlider::valueChanged, this, [this](int value) { _viewModel->setLength(value); });
    connect(_viewModel, &PasswordGeneratorViewModel::changed, this, &PasswordGenerator::_render);
}

// Rewrites everything from the state, whichever part changed, so it can be called at any time
// after the build.
void PasswordGenerator::_render() {
    const auto& state = _viewModel->state();
    for (const auto which : {GeneratorProposal::withSpecialCharacters, GeneratorProposal::withoutSpecialCharacters,
                             GeneratorProposal::numericPin, GeneratorProposal::easyToRemember})
        _proposals[static_cast<int>(which)]->setText(state.proposal(which));
    _length->setText(QString::number(state.length));
    // Moving the slider emits valueChanged, which would call setLength again from inside the
    // rendering. With 13 in the state and the slider at 12, it is moved to 13 with its signals
    // blocked. When the user dragged it, the values usually match already and it is left alone.
    if (_slider->value() != state.length) {
        const QSignalBlocker quiet(_slider);
        _slider->setValue(state.length);
    }
    // At either limit the matching step button is disabled, as the state decides.
    _minus->setEnabled(state.canShorten());
    _plus->setEnabled(state.canLengthen());
}

void PasswordGenerator::paintEvent(QPaintEvent*) {
    // White with rounded top corners, as a sheet rising from the bottom edge.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF area = rect();
    // The shape extends 16 pixels below the widget, where the lower rounded corners are cut off.
    // At a height of 400 it ends at 416, so the curves from 400 down are never seen and the bottom
    // edge looks square.
    path.addRoundedRect(area.adjusted(0, 0, 0, 16), 16, 16);
    painter.fillPath(path, Qt::white);
}

void PasswordGenerator::mousePressEvent(QMouseEvent* event) {
    // An ignored press would travel on to the parent widget; accepting it keeps clicks on the
    // sheet's empty areas within the sheet.
    event->accept();
}

QCoro::Task<std::optional<QString>> showPasswordGeneratorBottomSheet(
    DialogHost& host, PasswordGeneratorViewModel::Dependencies dependencies) {
    // Created without a parent and handed straight to the host, which shows it. The awaited answer
    // is the text given to finish, or no value if the sheet was left without a choice.
    auto* sheet = new PasswordGenerator(std::move(dependencies));
    auto answer = host.open<QString>(sheet);
    co_return co_await std::move(answer);
}

}  // namespace kelvaro
