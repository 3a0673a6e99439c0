#pragma once
// The forgotten-password block of the vault password page, and the dialog in which the user
// picks one trusted contact.

#include "gui/dialogs/alert_frame.h"
#include "gui/l10n/retranslate.h"
#include "gui/pages/contacts/forgotten_password_config_view_model.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

class DialogHost;

class TrustedContactPicker final : public AlertDialog<QString> {
    Q_OBJECT
public:
    // The title is the contacts' own unless another one is given (a shared vault's invitation).
    explicit TrustedContactPicker(ContactList contacts, QWidget* parent = nullptr, TextFn title = {});
    QComboBox* list() const { return _list; }
    QPushButton* okButton() const { return _ok; }
    QPushButton* cancelButton() const { return _cancel; }
    // Without any trusted contact (nobody, or only invitations not accepted yet): why, and where
    // they are made.
    QLabel* emptyText() const { return _empty; }

private:
    QComboBox* _list;
    QLabel* _empty;
    QPushButton* _ok;
    QPushButton* _cancel;
};

// The chosen contact's id, or none when the dialog closes otherwise (a tap outside too).
QCoro::Task<std::optional<QString>> showTrustedContactPicker(DialogHost& host, ContactList contacts, TextFn title = {});

class PersonalForgottenPasswordConfig final : public QWidget {
    Q_OBJECT
public:
    explicit PersonalForgottenPasswordConfig(ForgottenPasswordConfigViewModel::Dependencies dependencies,
                                             QWidget* parent = nullptr);

    ForgottenPasswordConfigViewModel& viewModel() { return *_viewModel; }
    QLabel* bodyText() const { return _text; }
    QPushButton* activateButton() const { return _activate; }
    QPushButton* addButton() const { return _add; }
    // One per holder, in the list's order.
    std::vector<QToolButton*> deactivateButtons() const { return _deactivate; }
    QStringList holderNames() const;

private:
    void _render();

    ForgottenPasswordConfigViewModel* _viewModel;
    QLabel* _text;
    QWidget* _holders;
    QVBoxLayout* _holderColumn;
    QPushButton* _activate;
    QPushButton* _add;
    std::vector<QToolButton*> _deactivate;
    std::vector<QLabel*> _holderNames;
};

}  // namespace kelvaro
