/*
 * Asks, in a sheet at the bottom of the window, whether to unlock with biometry or with the
 * password. The view only builds widgets and forwards clicks: the radios call choose, and the two
 * buttons call the view model's close and continue handlers. The view model answers with
 * changed(), and _render then copies its choice and reminder flag back into the widgets. It closes
 * the sheet through a callback that the constructor puts into the dependencies, which must happen
 * before they are moved into the view model.
 */
#include "gui/pages/pairing/onboard_biometry_view.h"
#include "gui/controls/buttons.h"

#include "foundation/async.h"
#include "gui/controls/icons.h"
#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

QLabel* iconLabel(IconName icon, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The pixmap is made for the parent's pixel ratio so that it stays sharp on dense screens,
    // while the label keeps its 24 by 24 logical size.
    label->setPixmap(iconPixmap(icon, color, 24, parent->devicePixelRatioF()));
    label->setFixedSize(24, 24);
    return label;
}

// A radio, its text, and an icon at the end; a press anywhere on the row selects it.
class ChoiceRow final : public QWidget {
public:
    ChoiceRow(QRadioButton* radio, TextFn text, IconName icon, QWidget* parent) : QWidget(parent), _radio(radio) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 4);
        // Adding the radio to this layout makes the row its parent, although it was created as a
        // child of the sheet.
        row->addWidget(radio);
        auto* label = new QLabel(this);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("font-size: 14px;"));
        bindText(label, std::move(text));
        row->addWidget(label, 1);
        row->addWidget(iconLabel(icon, KelvaroColors::primary, this));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // click() is used rather than setChecked() because it emits clicked, the signal through which
    // the choice reaches the view model.
    void mouseReleaseEvent(QMouseEvent*) override { _radio->click(); }

private:
    QRadioButton* _radio;
};

// An information icon and a small text.
QWidget* note(TextFn text, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    // The left margin of 32 sets the note in from the edge of the choice rows, which have none.
    row->setContentsMargins(32, 0, 0, 0);
    row->addWidget(iconLabel(IconName::info, QColor(0x75, 0x75, 0x75), box), 0, Qt::AlignTop);
    auto* label = new QLabel(box);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 12px; color: #757575;"));
    bindText(label, std::move(text));
    row->addWidget(label, 1);
    return box;
}

}  // namespace

OnBoardBiometryView::OnBoardBiometryView(OnBoardBiometryViewModel::Dependencies dependencies, QWidget* parent)
    : Dialog<bool>(parent) {
    setPlacement(Placement::bottom);
    setAttribute(Qt::WA_StyledBackground);
    QPointer<OnBoardBiometryView> self(this);
    // Both callbacks hold a QPointer because they may be called after the sheet is gone; closing
    // then does nothing and isShown reports false. They replace whatever the caller had put in
    // these two fields.
    dependencies.close = [self] {
        if (self) self->finish(true);
    };
    dependencies.isShown = [self] { return self && !self->isFinished(); };
    _viewModel = new OnBoardBiometryViewModel(std::move(dependencies), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 16);
    column->setSpacing(8);
    auto* header = new QHBoxLayout();
    header->addStretch(1);
    _close = kelvaro::closeButton([] { return qtTrId("onboard_biometry_close"); }, this);
    header->addWidget(_close);
    column->addLayout(header);

    auto* heading = new QLabel(this);
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 20px; font-weight: 700;"));
    bindText(heading, [] { return qtTrId("onboard_biometry_heading"); });
    column->addWidget(heading);

    // The radios end up in different rows, and Qt makes radios exclusive by themselves only among
    // children of one parent. The group keeps them to a single choice.
    auto* group = new QButtonGroup(this);
    _biometry = new QRadioButton(this);
    _password = new QRadioButton(this);
    group->addButton(_biometry);
    group->addButton(_password);
    column->addWidget(new ChoiceRow(
        _biometry, [] { return qtTrId("onboard_biometry_choice_biometry"); }, IconName::fingerprint, this));
    // Kept in a member because _render shows and hides it; the later note stays visible and needs
    // no pointer.
    _reminder = note([] { return qtTrId("onboard_biometry_reminder"); }, this);
    column->addWidget(_reminder);
    column->addWidget(new ChoiceRow(
        _password, [] { return qtTrId("onboard_biometry_choice_password"); }, IconName::lock, this));
    column->addWidget(note([] { return qtTrId("onboard_biometry_later"); }, this));
    column->addSpacing(8);
    // The sheet ends on its action, at the right of its foot.
    _continue = new MainActionButton([] { return qtTrId("onboard_biometry_continue"); }, this);
    column->addWidget(_continue, 0, Qt::AlignRight);

    auto* vm = _viewModel;
    // clicked is emitted for a user's press or click(), but not for setChecked(), so _render can
    // set the radios without calling choose again.
    connect(_biometry, &QRadioButton::clicked, vm, [vm] { vm->choose(true); });
    connect(_password, &QRadioButton::clicked, vm, [vm] { vm->choose(false); });
    connect(_close, &QToolButton::clicked, vm, [vm] { vm->onClosePressed(); });
    connect(_continue, &QPushButton::clicked, vm,
            [vm] { detach(vm->onContinuePressed(), QStringLiteral("OnBoardBiometryView.onContinuePressed")); });
    connect(vm, &OnBoardBiometryViewModel::changed, this, &OnBoardBiometryView::_render);
    // Brings the widgets in line with the view model's initial state, before any changed()
    // arrives.
    _render();
}

void OnBoardBiometryView::_render() {
    const auto choice = _viewModel->choice();
    // Without a choice neither radio is touched, so a new sheet starts with both unchecked.
    if (choice) (*choice ? _biometry : _password)->setChecked(true);
    _reminder->setVisible(_viewModel->showsReminder());
}

void OnBoardBiometryView::paintEvent(QPaintEvent*) {
    // White with rounded top corners, as a sheet rising from the bottom edge.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The shape reaches 16 below the widget, so its lower rounded corners are cut off and the
    // bottom edge looks straight. For a height of 400 the path is 416 high and the lower curves
    // lie between 400 and 416.
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 16), 16, 16);
    painter.fillPath(path, Qt::white);
}

void OnBoardBiometryView::mousePressEvent(QMouseEvent* event) {
    // Accepting the press stops it here instead of letting it pass on to the parent widget.
    event->accept();
}

QCoro::Task<void> showOnBoardBiometry(DialogHost& host, OnBoardBiometryViewModel::Dependencies dependencies) {
    auto* sheet = new OnBoardBiometryView(std::move(dependencies));
    auto answer = host.open<bool>(sheet);
    // Awaited only to learn that the sheet has closed; the bool it returns is dropped.
    co_await std::move(answer);
}

}  // namespace kelvaro
