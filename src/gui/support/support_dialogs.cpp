/*
 * Builds the support dialog and the rating question out of a frame with a title, a content column
 * and buttons. In the support dialog each click starts a story as a detached task, and toasts tell
 * how it went. The context text comes from an observable value: the constructor subscribes to it,
 * then starts the fetch. Captions are passed as functions instead of strings, so the translation
 * is looked up when the text is asked for.
 */
#include "gui/support/support_dialogs.h"

#include "gui/frame/dialog_host.h"

#include "foundation/async.h"
#include "gui/controls/buttons.h"
#include "gui/controls/icons.h"
#include "gui/l10n/retranslate.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// Makes a wrapped, horizontally centred label that its parent owns; the text is left to
// bindText(), which gets the function and not a fixed string.
QLabel* centred(QWidget* parent, TextFn text, int pixelSize = 14, bool bold = false) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(KelvaroThemeData::font(pixelSize, bold ? QFont::Bold : QFont::Normal));
    bindText(label, std::move(text));
    return label;
}

QPushButton* raised(QWidget* parent, IconName icon, TextFn text) {
    auto* button = new QPushButton(parent);
    // The style sheet has no rule of its own for "filled", so the button takes the plain
    // QPushButton look, white on teal, which the white icon matches.
    KelvaroThemeData::setRole(button, "filled");
    button->setIcon(kelvaroIcon(icon, Qt::white, 20));
    button->setIconSize({20, 20});
    button->setCursor(Qt::PointingHandCursor);
    bindText(button, std::move(text));
    return button;
}

}  // namespace

QString SupportInfoDialog::feedbackBody(const QString& context, const QString& logs) {
    // arg() with two arguments fills both markers in one pass, so a "%1" that happens to stand in
    // the context or the logs stays as it is; two chained calls could substitute into it.
    return qtTrId("global_settings_feedback_body").arg(context, logs);
}

SupportInfoDialog::SupportInfoDialog(std::shared_ptr<SupportStories> stories, WindowServices window, QWidget* parent)
    : AlertDialog<std::monostate>(parent), _stories(std::move(stories)) {
    // The callbacks below each hold a copy, so a toast raised by a detached story does not go
    // through the dialog, which may be closed by then.
    const KelvaroNotifications toasts = window.toasts();
    setDismissible(true);
    frame().setTitle([] { return qtTrId("support_title"); });
    frame().titleLabel()->setAlignment(Qt::AlignHCenter);  // everything in this dialog is centred
    auto* content = frame().content();

    _mail = raised(this, IconName::mail, [] { return qtTrId("support_new_prefilled_email"); });
    content->addWidget(_mail, 0, Qt::AlignHCenter);
    // The click handlers take no ownership of their own: _stories keeps the stories alive while
    // the dialog exists, and a handler whose lock fails does nothing.
    std::weak_ptr<SupportStories> weak = _stories;
    connect(_mail, &QPushButton::clicked, this, [weak, toasts] {
        auto s = weak.lock();
        if (!s) return;
        // The body is passed as a function, to be called with a context and logs, while the
        // placeholder and the subject are translated at the click. The two callbacks have the same
        // signature, so swapping them would compile and show the wrong message: the general error
        // comes first, the missing mail program second.
        detach(s->storyOpenPrefilledEmail(
                   qtTrId("support_logs_placeholder"), &SupportInfoDialog::feedbackBody, qtTrId("support_mail_subject"),
                   [toasts] { toasts.error(qtTrId("error_generic")); },
                   [toasts] { toasts.error(qtTrId("support_no_mail_app")); }),
               QStringLiteral("storyOpenPrefilledEmail"));
    });

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    content->addWidget(divider);
    content->addWidget(centred(this, [] { return qtTrId("support_or"); }));
    // The address is read once, here; only the words before it are looked up again when the text
    // is evaluated.
    content->addWidget(centred(this, [address = _stories->supportEmail()] {
        return qtTrId("support_send_email_to") + address + QStringLiteral(".");
    }));

    content->addWidget(centred(this, [] { return QStringLiteral("1/2\n") + qtTrId("support_add_context"); }, 18, true));
    _context = centred(this, [] { return QString(); }, 13);
    // Lets part of the text be selected with the mouse, where the button below takes the whole.
    _context->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addWidget(_context);
    // A captioned copy button: "Copy " and its label in lower case.
    _copyContext = new ClipboardButton(
        std::nullopt, [] { return qtTrId("support_app_context"); }, true,
        TextFn([] { return qtTrId("clipboard_button_tooltip").arg(qtTrId("support_app_context").toLower()); }), this);
    KelvaroThemeData::setRole(_copyContext, "filled");
    content->addWidget(_copyContext, 0, Qt::AlignHCenter);

    content->addWidget(centred(
        this, [] { return QStringLiteral("2/2\n") + qtTrId("support_join_logs"); }, 18, true));
    _copyLogs = raised(this, IconName::copy, [] { return qtTrId("support_copy_logs"); });
    content->addWidget(_copyLogs, 0, Qt::AlignHCenter);
    connect(_copyLogs, &QPushButton::clicked, this, [weak, toasts] {
        auto s = weak.lock();
        if (!s) return;
        // The failure callback comes first and the success one second; both take no arguments, so
        // the compiler would not notice a swap.
        detach(s->storyCopyLogsToClipboard([toasts] { toasts.error(qtTrId("support_copy_failed")); },
                                           [toasts] { toasts.success(qtTrId("support_logs_copied")); }),
               QStringLiteral("storyCopyLogsToClipboard"));
    });

    // This dialog has no answer to give, and std::monostate is the empty value that finish()
    // needs.
    frame().addButton([] { return qtTrId("support_close"); }, "text", [this] { finish(std::monostate{}); });

    // The subscription is kept in a member because its callback uses the dialog's own label and
    // button.
    _info = _stories->currentVaultSupportInfo().subscribe([this](const QString& text) {
        _context->setText(text);
        // An empty text is passed on as no value, which tells the button that there is nothing to
        // copy.
        _copyContext->setValue(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    });
    _context->setText(_stories->currentVaultSupportInfo().value());
    // Started after the subscription is in place, so a value it brings reaches the label and the
    // copy button.
    detach(_stories->storyFetchRequiredSupportInfo([toasts] { toasts.error(qtTrId("support_device_info_failed")); }),
           QStringLiteral("storyFetchRequiredSupportInfo"));
}

// isPerso chooses only the title. Both buttons share the "text" role and differ in the bool they
// pass to finish().
RatingDialog::RatingDialog(bool isPerso, QWidget* parent) : AlertDialog<bool>(parent) {
    setDismissible(false);
    frame().content()->addWidget(
        centred(this, [isPerso] { return isPerso ? qtTrId("rating_title_perso") : qtTrId("rating_title_pro"); }, 16,
                true));
    _later = frame().addButton([] { return qtTrId("rating_later"); }, "text", [this] { finish(false); });
    _rate = frame().addButton([] { return qtTrId("rating_rate"); }, "text", [this] { finish(true); });
}

// The dialog is created without a parent and no pointer to it is kept here: from this call on it
// is in the host's hands.
void showSupportInfoDialog(DialogHost& host, std::shared_ptr<SupportStories> stories, WindowServices window) {
    host.show(new SupportInfoDialog(std::move(stories), std::move(window)));
}

}  // namespace kelvaro
