/*
 * Builds the page that fills the main window after a failed start. The model holds the advice and
 * the error text; the page shows them once when built and again at each change the model signals.
 * A change of language goes to the model, which computes the texts anew, while the title and the
 * button are bound to their own texts. A click on the button leaves the page as a signal, which
 * run connects to the application's quit.
 */
#include "gui/shell/app_start_error.h"

#include "gui/controls/icons.h"
#include "gui/frame/readable_width.h"
#include "gui/l10n/retranslate.h"
#include "gui/shell/app_start_error_translated_message_model.h"
#include "gui/shell/shell_texts.h"
#include "gui/shell/startup.h"
#include "gui/theme/kelvaro_theme_data.h"
#include "gui/theme/keyboard_focus.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

constexpr int kErrorPageMargin = 8;
constexpr int kErrorPageGap = 64;
constexpr int kIconSize = 64;
const QColor kErrorColour = KelvaroColors::error;

QLabel* makeLabel(QWidget* parent, bool isError) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Plain text, so a file name or an address with "<" or "&" in it shows as written and is not
    // read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (isError) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, kErrorColour);
        label->setPalette(palette);
        // The application's style sheet colours every label; this one stays red.
        label->setStyleSheet(QStringLiteral("color: %1;").arg(kErrorColour.name()));
    }
    return label;
}

}  // namespace

AppStartErrorTranslatedMessage::AppStartErrorTranslatedMessage(AppStartErrorTranslatedMessageModel* model,
                                                               QWidget* parent)
    : QWidget(parent), _model(model) {
    // Without this the widget would not paint the white set in its palette.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    auto* scroll = new QScrollArea(this);
    // Lets the column follow the width of the view, so the labels wrap; a text too tall for the
    // window is scrolled.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget(scroll);
    column->setPalette(background);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(kErrorPageMargin, kErrorPageMargin, kErrorPageMargin, kErrorPageMargin);
    // This stretch and the equal one at the end centre the content while there is room to spare,
    // and shrink to nothing when there is none.
    layout->addStretch(1);
    auto* icon = new QLabel(column);
    // The size is in logical pixels, so the screen's ratio goes with it: at a ratio of 2, the 64
    // pixels cover 128 on the device.
    icon->setPixmap(iconPixmap(IconName::error, kErrorColour, kIconSize, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignHCenter);
    layout->addWidget(icon);
    layout->addSpacing(16);
    _title = makeLabel(column, false);
    // Takes back the mouse selection that makeLabel gives; only the advice and the error can be
    // selected.
    _title->setTextInteractionFlags(Qt::NoTextInteraction);
    KelvaroThemeData::setRole(_title, "title");
    bindText(_title, [] { return shell_texts::startErrorTitle(); });
    layout->addWidget(_title);
    layout->addSpacing(16);
    _message = makeLabel(column, false);
    _error = makeLabel(column, true);
    layout->addWidget(_message);
    // The gap goes with the error: a page with nothing more to say keeps its button close.
    _gap = new QWidget(column);
    // A widget rather than a spacing, because _render must be able to hide it. With an error, 64
    // pixels stand above it and 32 below; without one, only the 32 remain between advice and
    // button, besides the layout's own spacing.
    _gap->setFixedHeight(kErrorPageGap);
    layout->addWidget(_gap);
    layout->addWidget(_error);
    layout->addSpacing(32);
    _quit = new QPushButton(column);
    KelvaroThemeData::mainActionTheme(_quit);
    bindText(_quit, [] { return shell_texts::quit(); });
    connect(_quit, &QPushButton::clicked, this, &AppStartErrorTranslatedMessage::quitRequested);
    layout->addWidget(_quit, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    setReadableWidget(scroll, column);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(_model, &AppStartErrorTranslatedMessageModel::changed, this, &AppStartErrorTranslatedMessage::_render);
    // The model signals only later changes, so the first texts have to be fetched here.
    _render();
    retranslate(this, [this] { _model->retranslate(); });
    new KeyboardFocus(this);
}

void AppStartErrorTranslatedMessage::_render() {
    const auto& state = _model->state();
    _message->setText(state.message);
    _error->setText(state.errorText);
    _error->setVisible(!state.errorText.isEmpty());
    _gap->setVisible(!state.errorText.isEmpty());
}

AppStartErrorTranslatedMessage* AppStartError::run(QMainWindow& window, const StartupFailure& failure,
                                                   const QString& supportEmail) {
    // The window is the parent of both model and page and deletes them; the caller gets the page
    // without owning it.
    auto* model = new AppStartErrorTranslatedMessageModel(failure.error, supportEmail, &window);
    auto* page = new AppStartErrorTranslatedMessage(model, &window);
    // Queued, so the quit runs from the event loop once the button's click handling has returned.
    QObject::connect(page, &AppStartErrorTranslatedMessage::quitRequested, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.setCentralWidget(page);
    return page;
}

}  // namespace kelvaro
