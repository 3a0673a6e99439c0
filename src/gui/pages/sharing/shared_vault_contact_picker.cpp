#include "gui/pages/sharing/shared_vault_contact_picker.h"

#include "gui/frame/dialog_host.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

SharedVaultContactPicker::SharedVaultContactPicker(std::vector<std::shared_ptr<const TrustedContactState>> contacts,
                                                   QWidget* parent)
    : AlertDialog<QString>(parent) {
    setDismissible(true);
    frame().setTitle([] { return qtTrId("sharing_contact_picker_title"); });
    _list = new QComboBox(this);
    _list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (const auto& contact : contacts)
        if (contact) _list->addItem(contact->name, contact->id);
    _list->setCurrentIndex(-1);  // nothing chosen at first
    frame().content()->addWidget(_list);
    _cancel = frame().addButton([] { return qtTrId("sharing_cancel"); }, "text", [this] { finish(std::nullopt); });
    _ok = frame().addButton([] { return qtTrId("sharing_ok"); }, "text",
                            [this] {
                                if (_list->currentIndex() >= 0) finish(_list->currentData().toString());
                            });
    _ok->setEnabled(false);
    connect(_list, &QComboBox::currentIndexChanged, this, [this](int index) { _ok->setEnabled(index >= 0); });
}

QCoro::Task<std::optional<QString>> showSharedVaultContactPicker(
    DialogHost& host, std::vector<std::shared_ptr<const TrustedContactState>> contacts) {
    co_return co_await host.open(new SharedVaultContactPicker(std::move(contacts)));
}

}  // namespace kelvaro
