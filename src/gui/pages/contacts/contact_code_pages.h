#pragma once
// The pages that show a one-time code to another person: the invitation of a new trusted
// contact, and a contact's data or master-password backup handed back. Each shows a QR code of
// a link of the program, the code with its copy button, and "Finish" back to the vault screen.

#include "gui/frame/navigator.h"
#include "gui/l10n/retranslate.h"
#include "gui/pages/contacts/contact_list_view_model.h"

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelvaro {

class ClipboardButton;
class QrCodeView;

// The app bar with the title and a scrolling column with the pages' margins: the column.
QVBoxLayout* contactPageColumn(Page* page, TextFn title, int spacing = 16);

// The QR code of the link (200 px), then the code in large type beside its copy button.
class ContactCodeBlock final : public QWidget {
    Q_OBJECT
public:
    ContactCodeBlock(const QString& link, const QString& code, QWidget* parent = nullptr);
    QrCodeView* qrCode() const { return _qr; }
    QLabel* codeLabel() const { return _code; }
    ClipboardButton* copyButton() const { return _copy; }

private:
    QrCodeView* _qr;
    QLabel* _code;
    ClipboardButton* _copy;
};

// A contact's backup handed back: the data (backup-protocol link) or the master-password keys
// (password-backup-protocol link). It keeps nothing and calls nothing: leaving does not cancel
// the transfer.
class ContactRestoreCodeScreen : public Page {
    Q_OBJECT
public:
    enum class Kind { dataBackup, masterPassword };
    ContactRestoreCodeScreen(Kind kind, ContactCodePage page, std::function<void()> finish, QWidget* parent = nullptr);

    Kind kind() const { return _kind; }
    QString link() const;
    QLabel* instruction() const { return _instruction; }
    ContactCodeBlock* codeBlock() const { return _block; }
    QPushButton* finishButton() const { return _finish; }

private:
    Kind _kind;
    ContactCodePage _page;
    QLabel* _instruction;
    ContactCodeBlock* _block;
    QPushButton* _finish;
};

class ContactBackupToRestoreScreen final : public ContactRestoreCodeScreen {
    Q_OBJECT
public:
    ContactBackupToRestoreScreen(ContactCodePage page, std::function<void()> finish, QWidget* parent = nullptr)
        : ContactRestoreCodeScreen(Kind::dataBackup, std::move(page), std::move(finish), parent) {}
};

class ContactMasterPasswordToRestoreScreen final : public ContactRestoreCodeScreen {
    Q_OBJECT
public:
    ContactMasterPasswordToRestoreScreen(ContactCodePage page, std::function<void()> finish, QWidget* parent = nullptr)
        : ContactRestoreCodeScreen(Kind::masterPassword, std::move(page), std::move(finish), parent) {}
};

// The second page of an invitation: the QR code and code for someone next to the user, and the
// message with the web link for someone away.
class NewContactQRScreen final : public Page {
    Q_OBJECT
public:
    NewContactQRScreen(InvitationPage page, QString webAppHost, std::function<void()> finish,
                       QWidget* parent = nullptr);

    const InvitationPage& invitation() const { return _page; }
    QString qrLink() const;
    QString message() const;
    ContactCodeBlock* codeBlock() const { return _block; }
    QLabel* messageLabel() const { return _message; }
    ClipboardButton* copyMessageButton() const { return _copyMessage; }
    QPushButton* finishButton() const { return _finish; }

private:
    InvitationPage _page;
    QString _webAppHost;
    ContactCodeBlock* _block;
    QLabel* _message;
    ClipboardButton* _copyMessage;
    QPushButton* _finish;
};

}  // namespace kelvaro
