/*
 * Builds the pages that show a contact code: one for restoring from a backup, one for inviting a
 * new contact. Both lay out a column in the settings frame, put a shared block with QR code,
 * readable code and copy button in it, and end with a finish button that runs the caller's
 * function. Texts are passed as functions rather than strings so that they can be produced again
 * when the language changes. Links and messages are derived from the page data, which must be
 * stored before the widgets are built.
 */
#include "gui/pages/contacts/contact_code_pages.h"

#include "business_logic/stories/trusted_contacts/contact_protocol_stories.h"
#include "gui/controls/buttons.h"
#include "gui/controls/formatters.h"
#include "gui/controls/qr_code_view.h"
#include "gui/pages/contacts/new_contact_view_models.h"
#include "gui/pages/settings/settings_rows.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

QLabel* codeParagraph(TextFn text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    // Plain text keeps a contact name that contains markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    bindText(label, std::move(text));
    return label;
}

// "Finish" ends the step, at the foot of its page.
QPushButton* addFinishButton(Page* page, std::function<void()> finish) {
    // The page's own layout must already be a QVBoxLayout, otherwise the cast gives null. Both
    // pages therefore call contactPageColumn() before this.
    QPushButton* button =
        addMainActionBar(qobject_cast<QVBoxLayout*>(page->layout()), page, [] { return qtTrId("contacts_finish"); });
    // The button is also the context object, so the connection and the stored function go away
    // with it.
    QObject::connect(button, &QPushButton::clicked, button, [finish = std::move(finish)] {
        if (finish) finish();
    });
    return button;
}

}  // namespace

// The column sits on an inner widget, not on the page itself. Callers take column->parentWidget()
// as the parent for what they add.
QVBoxLayout* contactPageColumn(Page* page, TextFn title, int spacing) {
    QVBoxLayout* column = addSettingsPageFrame(page, std::move(title));
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(spacing);
    return column;
}

// The two arguments serve different readers: the QR code encodes the whole link, while the label
// and the copy button carry the bare code for someone who types or pastes it.
ContactCodeBlock::ContactCodeBlock(const QString& link, const QString& code, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    _qr = new QrCodeView(link, 200, this);
    column->addWidget(_qr, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    _code = new QLabel(code, this);
    _code->setTextFormat(Qt::PlainText);
    _code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _code->setWordWrap(true);
    _code->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 22px; font-weight: 600;"));
    showAsCode(_code);
    row->addWidget(_code, 1);
    const TextFn label = [] { return qtTrId("contacts_code_label"); };
    _copy = new ClipboardButton(code, label, true, label, this);
    KelvaroThemeData::setRole(_copy, "filled");
    row->addWidget(_copy, 0, Qt::AlignVCenter);
    // The row was created without a parent; adding it here gives it to the column.
    column->addLayout(row);
}

ContactRestoreCodeScreen::ContactRestoreCodeScreen(Kind kind, ContactCodePage page, std::function<void()> finish,
                                                   QWidget* parent)
    : Page(parent), _kind(kind), _page(std::move(page)) {
    auto* column = contactPageColumn(this, [kind] {
        return kind == Kind::dataBackup ? qtTrId("contacts_restore_data_title")
                                        : qtTrId("contacts_restore_password_title");
    });
    auto* body = column->parentWidget();
    // The text function holds its own copy of the page data, so it does not depend on the screen's
    // members.
    _instruction = codeParagraph(
        [page = _page] {
            return qtTrId("contacts_restore_instruction")
                .arg(page.contactName, expiryDateText(page.expiry), expiryTimeText(page.expiry));
        },
        body);
    column->addWidget(_instruction);
    _block = new ContactCodeBlock(link(), _page.code, body);
    column->addWidget(_block);
    column->addStretch(1);
    _finish = addFinishButton(this, std::move(finish));
}

QString ContactRestoreCodeScreen::link() const {
    // The same split as in the title: dataBackup has its own link and any other kind gets the
    // password one, so a new kind needs a branch in both places.
    return _kind == Kind::dataBackup ? buildDataBackupProtocolLink(_page.code)
                                     : buildPasswordBackupProtocolLink(_page.code);
}

NewContactQRScreen::NewContactQRScreen(InvitationPage page, QString webAppHost, std::function<void()> finish,
                                       QWidget* parent)
    : Page(parent), _page(std::move(page)), _webAppHost(std::move(webAppHost)) {
    auto* column = contactPageColumn(this, [] { return qtTrId("contacts_invite_qr_title"); });
    auto* body = column->parentWidget();
    const QString contact = _page.contactName;
    column->addWidget(codeParagraph([contact] { return qtTrId("contacts_invite_show_qr").arg(contact); }, body));
    _block = new ContactCodeBlock(qrLink(), _page.code, body);
    column->addWidget(_block);
    column->addWidget(codeParagraph([contact] { return qtTrId("contacts_invite_message_title").arg(contact); }, body));
    _message = new QLabel(body);
    _message->setWordWrap(true);
    _message->setTextFormat(Qt::PlainText);
    _message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _message->setStyleSheet(QStringLiteral("background: #F0F0F0; padding: 12px; border-radius: 4px;"));
    // Calls message() through this, so _page and _webAppHost must stay valid as long as the label
    // can refresh its text.
    bindText(_message, [this] { return message(); });
    column->addWidget(_message);
    auto* copyRow = new QHBoxLayout();
    copyRow->setSpacing(12);
    copyRow->addWidget(codeParagraph([] { return qtTrId("contacts_invite_copy_message"); }, body), 1);
    const TextFn label = [] { return qtTrId("contacts_message_label"); };
    _copyMessage = new ClipboardButton(message(), label, true, label, body);
    KelvaroThemeData::setRole(_copyMessage, "filled");
    // The message follows the language.
    retranslate(_copyMessage, [this] { _copyMessage->setValue(message()); });
    copyRow->addWidget(_copyMessage, 0, Qt::AlignVCenter);
    column->addLayout(copyRow);
    column->addStretch(1);
    _finish = addFinishButton(this, std::move(finish));
}

// Built from the code and the user's own name alone; the link inside message() also takes the web
// app host.
QString NewContactQRScreen::qrLink() const {
    return storyBuildContactProtocolUrlForQRDisplay(_page.code, _page.myName);
}

// Put together anew on each call, so the label and the copy button get the same link and expiry in
// the current language.
QString NewContactQRScreen::message() const {
    return invitationMessage(contactMessageLink(_webAppHost, _page.myName, _page.code), _page.expiry);
}

}  // namespace kelvaro
