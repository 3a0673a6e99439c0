/*
 * Lists vaults as clickable rows and hands the pressed one to the view model, which runs the
 * unlock. The page supplies the view model's close and isShown, as both depend on its place in the
 * navigator, and each changed signal rebuilds the rows from the view model's vaults.
 * showChooseVaultToUnlockPage removes earlier pages of this type, checks the caller, cancels
 * dialogs, pushes the page and waits for it; until the push it owns the page and deletes it if it
 * stops early.
 */
#include "gui/pages/unlock/choose_vault_to_unlock.h"

#include "foundation/async.h"
#include "gui/controls/buttons.h"
#include "gui/controls/elided_label.h"
#include "gui/controls/icons.h"
#include "gui/controls/panels.h"
#include "gui/frame/readable_width.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

ChooseVaultToUnlock::ChooseVaultToUnlock(QString message, ChooseVaultToUnlockViewModel::Dependencies dependencies,
                                         QWidget* parent)
    : Page(parent) {
    // The view model stores these closures and copies them for later steps, so they hold a guarded
    // pointer: once the page is deleted, close does nothing and isShown answers false.
    QPointer<ChooseVaultToUnlock> self(this);
    dependencies.close = [self] {
        if (self && self->navigator()) self->navigator()->popPage(self);
    };
    dependencies.isShown = [self] { return self && self->navigator() && self->navigator()->isCurrent(self); };
    _viewModel = new ChooseVaultToUnlockViewModel(std::move(dependencies), this);

    // The question, its divider and the vaults in one readable column.
    auto* page = new CentredColumnLayout(this);
    auto* content = new QWidget(this);
    page->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(32, 56, 32, 16);
    column->setSpacing(12);
    _message = new QLabel(message, content);
    _message->setWordWrap(true);
    _message->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px; color: #2C5384;"));
    column->addWidget(_message);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(divider);
    auto* scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    _rows = new QVBoxLayout(list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(4);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    _close = new BigIconButton(
        IconName::close, [this] { _viewModel->onClosePressed(); }, this);
    bindToolTip(_close, [] { return qtTrId("choose_vault_to_unlock_close"); });
    setBackControl(_close);
    connect(_viewModel, &ChooseVaultToUnlockViewModel::changed, this, &ChooseVaultToUnlock::_render);
    // The view model filled its list in its own constructor, before the connection above, so the
    // first rows need a direct call.
    _render();
}

QString ChooseVaultToUnlock::message() const {
    return _message->text();
}

std::vector<QWidget*> ChooseVaultToUnlock::rows() const {
    std::vector<QWidget*> rows;
    // The stretch that _render adds last is an item without a widget and is skipped: three vaults
    // give four items but three rows.
    for (int i = 0; i < _rows->count(); ++i)
        if (auto* w = _rows->itemAt(i)->widget()) rows.push_back(w);
    return rows;
}

void ChooseVaultToUnlock::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    // The button is in no layout, so it is placed by hand, 8 pixels from the top and right edges:
    // a page 400 wide and a button 40 wide give x = 352.
    _close->move(width() - _close->width() - 8, 8);
    _close->raise();
}

void ChooseVaultToUnlock::_render() {
    // takeAt gives up ownership of the item, so it is deleted here, and returns null once the
    // layout is empty. The row itself goes through deleteLater because a rebuild could start while
    // its click is still being handled.
    while (auto* item = _rows->takeAt(0)) {
        if (auto* w = item->widget()) w->deleteLater();
        delete item;
    }
    QPointer<ChooseVaultToUnlock> self(this);
    for (const auto& vault : _viewModel->vaults()) {
        auto* row = new QPushButton(this);
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(44);
        row->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; text-align: left; border: none; "
                           "border-bottom: 1px solid #EEEEEE; } QPushButton:hover { background: #F5F5F5; }"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 4, 8, 4);
        // A long name or address is cut with an ellipsis; the row's tooltip shows it whole.
        auto* text = new ElidedLabel(row, row);
        // Lets the click through to the row's button, which would otherwise not receive it; the
        // badge and the chevron need the same.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (const auto* perso = std::get_if<PersoVaultPublicDescription>(&vault)) {
            text->setFullText(perso->name);
        } else {
            const auto& pro = std::get<ProVaultPublicDescription>(vault);
            auto* badge = new ProVaultLabel(row);
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(badge);
            text->setFullText(pro.config.bankName + QStringLiteral(" - ") + pro.email);
        }
        layout->addWidget(text, 1);
        auto* chevron = new QLabel(row);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        chevron->setPixmap(kelvaroIcon(IconName::chevronRight, KelvaroColors::primary, 18).pixmap(18, 18));
        layout->addWidget(chevron);
        // The vault is captured by value because _refresh can replace the view model's list while
        // this row still exists.
        connect(row, &QPushButton::clicked, this, [self, vault] {
            if (self) detach(self->_viewModel->onVaultPressed(vault), QStringLiteral("onVaultPressed"));
        });
        _rows->addWidget(row);
    }
    _rows->addStretch();
}

QString chooseVaultToUnlockMessage(ChooseVaultToUnlockReason reason) {
    switch (reason) {
        case ChooseVaultToUnlockReason::totp:
            return qtTrId("choose_vault_to_unlock_totp");
        case ChooseVaultToUnlockReason::connector:
            return qtTrId("choose_vault_to_unlock_connector");
        case ChooseVaultToUnlockReason::contact:
            return qtTrId("choose_vault_to_unlock_contact");
    }
    return {};
}

QCoro::Task<void> showChooseVaultToUnlockPage(Navigator* navigator, const Page* caller, ChooseVaultToUnlock* page) {
    if (!navigator) {
        delete page;
        co_return;
    }
    navigator->removePagesOfType<ChooseVaultToUnlock>();
    // Tested after the removal above, so a caller that was itself one of the removed pages also
    // ends here.
    if (caller && !navigator->contains(caller)) {
        delete page;
        co_return;
    }
    // Dialogs stand above every page: one left open would hide the new page and take its input.
    // What they asked is answered "nothing", as when the user closes them.
    navigator->dialogs().cancelAll();
    auto shown = navigator->pushForResult<bool>(page);
    co_await std::move(shown);
}

}  // namespace kelvaro
