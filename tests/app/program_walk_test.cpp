// Every button, menu entry, list row, settings line and drop-down choice that the composed
// program shows on its pages does something when used: it changes the page, opens a dialog or
// a menu, shows a toast, copies, opens an address, starts a story or changes what the window
// shows. Each control is used in
// a program started afresh over the same files and servers, reached the way a user reaches it.
#include "app/running_program.h"

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "gui/controls/password_field.h"
#include "gui/controls/search_footer.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/pages/account_form/internet_account_form.h"
#include "gui/pages/account_form/internet_account_screens.h"
#include "gui/pages/account_tile/internet_account_tile_content.h"
#include "gui/pages/credentials/credential_actions.h"
#include "gui/pages/credentials/credential_list_widget.h"
#include "gui/pages/credentials/credentials_view.h"
#include "gui/pages/master_password/create_master_password_screen.h"
#include "gui/pages/settings/settings_rows.h"
#include "gui/pages/settings/vault_settings.h"
#include "gui/pages/unlock/unlock_password_dialog.h"
#include "gui/pages/vault/vault_screen.h"
#include "gui/pages/vault_creation/vault_creation_screens.h"
#include "gui/pages/vault_list/vault_list_screen.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

// What a user sees and what the program did, before and after a control is used.
struct Fingerprint {
    int pages = 0;
    QString currentPage;
    int dialogs = 0;
    QString topDialog;
    std::vector<QString> toasts;
    qsizetype opened = 0;
    QString clipboard;
    qsizetype logs = 0;
    bool popup = false;
    QByteArray image;
    bool operator==(const Fingerprint&) const = default;
};

Fingerprint fingerprintOf(RunningProgram& p) {
    Fingerprint f;
    f.pages = p.navigator().pageCount();
    if (auto* page = p.navigator().currentPage()) f.currentPage = QString::fromLatin1(page->metaObject()->className());
    f.dialogs = p.dialogs().count();
    if (auto* top = p.dialogs().top()) f.topDialog = QString::fromLatin1(top->metaObject()->className());
    f.toasts = p.toasts();
    f.opened = p.world.launcher->opened.size();
    f.clipboard = QGuiApplication::clipboard()->text();
    f.logs = p.reporter->logs.size();
    f.popup = QApplication::activePopupWidget() != nullptr;
    const QImage image = p.window->grab().toImage();
    f.image =
        QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()),
                                 QCryptographicHash::Sha256);
    return f;
}

// One control of a place: a button, an entry of the menu a button opens, or a row of the
// credential list (its tap area and its menu's entries).
struct Control {
    QString label;
    std::function<void(RunningProgram&)> use;
};

QString describe(QAbstractButton* button) {
    QString text = button->text().isEmpty() ? button->toolTip() : button->text();
    if (text.isEmpty()) text = QString::fromLatin1(button->metaObject()->className());
    return text;
}

// Shown and enabled, and not the chosen one of a group of choices (choosing it again changes
// nothing, by design).
bool usable(const QAbstractButton* button) {
    const bool choice = button->autoExclusive() || qobject_cast<const QRadioButton*>(button);
    const bool chosen = button->isCheckable() && button->isChecked() && choice;
    return button->isVisible() && button->isEnabled() && !chosen;
}

bool addMenuOpen(RunningProgram& p) {
    auto* view = credentials(p);
    return view && view->footer()->addMenu() && view->footer()->addMenu()->isVisible();
}

// The buttons shown on the current page and in the dialogs above it, in a stable order.
std::vector<QAbstractButton*> shownButtons(RunningProgram& p) {
    std::vector<QAbstractButton*> buttons;
    std::vector<QWidget*> roots;
    if (auto* page = p.navigator().currentPage()) roots.push_back(page);
    // The add menu stands over the darkened page: only its entries can be reached.
    if (addMenuOpen(p)) roots = {credentials(p)->footer()->addMenu()};
    if (auto* top = p.dialogs().top()) roots = {top};
    for (QWidget* root : roots)
        for (auto* button : root->findChildren<QAbstractButton*>())
            if (usable(button)) buttons.push_back(button);
    return buttons;
}

// The menu a button opens: a tool button's own, or the one it holds.
QMenu* menuOf(QAbstractButton* button) {
    if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->menu()) return tool->menu();
    return button->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
}

std::vector<QAction*> menuEntries(QMenu* menu) {
    std::vector<QAction*> entries;
    if (!menu) return entries;
    for (auto* action : menu->actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) entries.push_back(action);
    return entries;
}

void closePopups() {
    while (auto* popup = QApplication::activePopupWidget()) popup->close();
    settle();
}

// The lines of a settings page that answer a press, and its drop-downs, in a stable order.
std::vector<SettingsRow*> tappableRows(RunningProgram& p) {
    std::vector<SettingsRow*> rows;
    if (p.dialogs().top()) return rows;
    if (auto* page = p.navigator().currentPage())
        for (auto* row : page->findChildren<SettingsRow*>())
            if (row->isVisible() && row->isEnabled() && row->cursor().shape() == Qt::PointingHandCursor)
                rows.push_back(row);
    return rows;
}

std::vector<QComboBox*> shownDropDowns(RunningProgram& p) {
    std::vector<QComboBox*> boxes;
    if (p.dialogs().top()) return boxes;
    if (auto* page = p.navigator().currentPage())
        for (auto* box : page->findChildren<QComboBox*>())
            if (box->isVisible() && box->isEnabled()) boxes.push_back(box);
    return boxes;
}

// The entries of a drop-down that can be chosen: enabled, and not the one shown.
std::vector<int> choosableEntries(QComboBox* box) {
    std::vector<int> entries;
    const auto* model = box->model();
    for (int row = 0; row < box->count(); ++row)
        if (row != box->currentIndex() && (model->flags(model->index(row, 0)) & Qt::ItemIsEnabled))
            entries.push_back(row);
    return entries;
}

// The controls of the place the program shows now.
std::vector<Control> controlsOf(RunningProgram& p) {
    std::vector<Control> controls;
    const auto buttons = shownButtons(p);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const QString label = describe(buttons[i]);
        auto* tool = qobject_cast<QToolButton*>(buttons[i]);
        // A tool button that only opens its menu is used through the menu's entries.
        if (!tool || !tool->menu())
            controls.push_back({label, [i](RunningProgram& q) { shownButtons(q).at(i)->click(); }});
        const auto entries = menuEntries(menuOf(buttons[i]));
        for (std::size_t e = 0; e < entries.size(); ++e)
            controls.push_back({label + QStringLiteral(" > ") + entries[e]->text(), [i, e](RunningProgram& q) {
                                    menuEntries(menuOf(shownButtons(q).at(i))).at(e)->trigger();
                                }});
    }
    const auto rows = tappableRows(p);
    for (std::size_t r = 0; r < rows.size(); ++r)
        controls.push_back({QStringLiteral("line ") + rows[r]->title()->text(),
                            [r](RunningProgram& q) { tappableRows(q).at(r)->tap(); }});
    const auto boxes = shownDropDowns(p);
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        const auto entries = choosableEntries(boxes[b]);
        for (std::size_t e = 0; e < entries.size(); ++e)
            controls.push_back({QStringLiteral("choice ") + boxes[b]->itemText(entries[e]), [b, e](RunningProgram& q) {
                                    auto* box = shownDropDowns(q).at(b);
                                    const int entry = choosableEntries(box).at(e);
                                    box->setCurrentIndex(entry);
                                    emit box->activated(entry);
                                }});
    }
    if (auto* view = credentials(p);
        view && !p.dialogs().top() && !addMenuOpen(p) && p.navigator().isCurrent(p.current<VaultScreen>())) {
        const auto rows = view->viewModel().rows();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const QString name = rows[r].element ? rows[r].element->name : QStringLiteral("row");
            const auto tap = [r](RunningProgram& q) {
                auto* list = credentials(q)->list();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->geometryOf(int(r)).tap.center());
            };
            controls.push_back({QStringLiteral("row ") + name, tap});
            const auto openMenu = [r](RunningProgram& q) {
                auto* list = credentials(q)->list();
                const QRect menu = list->geometryOf(int(r)).menu;
                if (!menu.isEmpty()) QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, menu.center());
                settle();
                return credentials(q)->openMenu();
            };
            // The texts before the menu goes: a closed menu takes its entries with it.
            QStringList texts;
            for (auto* entry : menuEntries(openMenu(p))) texts << entry->text();
            closePopups();
            for (qsizetype e = 0; e < texts.size(); ++e)
                controls.push_back(
                    {QStringLiteral("row ") + name + QStringLiteral(" > ") + texts[e],
                     [openMenu, e](RunningProgram& q) { menuEntries(openMenu(q)).at(std::size_t(e))->trigger(); }});
        }
    }
    return controls;
}

// --- the places and the roads to them ---

void unlockAndOpenAddMenu(RunningProgram& p) {
    unlock(p);
    openAddMenu(p);
}

void openCreationPage(RunningProgram& p) {
    unlock(p);
    ASSERT_TRUE(pressAddEntry(p, AddMenuEntry::account));
    ASSERT_TRUE(spinUntil([&] { return p.current<InternetAccountCreationScreen>() != nullptr; }));
}

void expandAccount(RunningProgram& p) {
    unlock(p);
    auto* list = credentials(p)->list();
    const auto& rows = credentials(p)->viewModel().rows();
    const auto mailbox = std::find_if(rows.begin(), rows.end(), [](const CredentialRow& row) {
        return row.element && row.element->name == QStringLiteral("Mailbox");
    });
    ASSERT_NE(mailbox, rows.end());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->geometryOf(int(mailbox - rows.begin())).tap.center());
    ASSERT_TRUE(spinUntil([&] { return list->expandedWidget() != nullptr; }));
}

void goToVaultSettings(RunningProgram& p) {
    unlock(p);
    QTest::mouseClick(p.current<VaultScreen>()->settingsButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultSettingsScreen>() != nullptr; }));
}

struct Place {
    const char* name;
    std::function<void(RunningProgram&)> reach;
};

const std::vector<Place>& places() {
    static const std::vector<Place> all = {
        {"vault list", [](RunningProgram&) {}},
        {"vault creation",
         [](RunningProgram& p) { QTest::mouseClick(p.current<VaultListScreen>()->addVaultButton(), Qt::LeftButton); }},
        {"personal vault creation",
         [](RunningProgram& p) {
             QTest::mouseClick(p.current<VaultListScreen>()->addVaultButton(), Qt::LeftButton);
             QTest::mouseClick(p.current<CreateVaultScreen>()->nextButton(), Qt::LeftButton);
         }},
        {"empty vault creation",
         [](RunningProgram& p) {
             QTest::mouseClick(p.current<VaultListScreen>()->addVaultButton(), Qt::LeftButton);
             QTest::mouseClick(p.current<CreateVaultScreen>()->nextButton(), Qt::LeftButton);
             QTest::mouseClick(p.current<CreatePersoVaultScreen>()->nextButton(), Qt::LeftButton);
             auto* virgin = p.current<CreateVirginVaultScreen>();
             QTest::keyClicks(virgin->nameField(), QStringLiteral("Other"));
             virgin->termsCheckBox()->click();
         }},
        {"unlock dialog",
         [](RunningProgram& p) {
             QTest::mouseClick(p.current<VaultListScreen>()->tiles().front(), Qt::LeftButton);
             ASSERT_TRUE(spinUntil([&] { return dynamic_cast<UnlockPasswordDialog*>(p.dialogs().top()) != nullptr; }));
             QTest::keyClicks(dynamic_cast<UnlockPasswordDialog*>(p.dialogs().top())->passwordField()->field(),
                              QStringLiteral("typed"));
         }},
        {"vault screen", unlock},
        {"add menu", unlockAndOpenAddMenu},
        {"expanded account", expandAccount},
        {"account creation page",
         [](RunningProgram& p) {
             openCreationPage(p);
             auto* form = p.current<InternetAccountCreationScreen>()->form();
             QTest::keyClicks(form->titleField(), QStringLiteral("Blog"));
             QTest::keyClicks(form->passwordField(), QStringLiteral("typed-Secret-7"));
         }},
        {"vault settings", goToVaultSettings},
        {"vault password",
         [](RunningProgram& p) {
             goToVaultSettings(p);
             p.current<VaultSettingsScreen>()->passwordRow()->tap();
             settle();
         }},
        {"global settings",
         [](RunningProgram& p) { QTest::mouseClick(p.current<VaultListScreen>()->settingsButton(), Qt::LeftButton); }},
    };
    return all;
}

TEST(ProgramWalk, EveryControlShownOnThePagesDoesSomething) {
    ProgramWorld world;
    furnish(world);
    if (HasFatalFailure()) return;
    for (const auto& place : places()) {
        SCOPED_TRACE(place.name);
        std::vector<QString> labels;
        {
            RunningProgram p(world);
            ASSERT_TRUE(p.start());
            place.reach(p);
            ASSERT_FALSE(HasFatalFailure());
            settle();
            for (const auto& control : controlsOf(p)) labels.push_back(control.label);
        }
        EXPECT_FALSE(labels.empty());
        for (std::size_t i = 0; i < labels.size(); ++i) {
            SCOPED_TRACE(labels[i].toStdString());
            RunningProgram p(world);
            ASSERT_TRUE(p.start());
            place.reach(p);
            settle();
            auto controls = controlsOf(p);
            ASSERT_EQ(controls.size(), labels.size()) << "the place shows other controls each time";
            const Fingerprint before = fingerprintOf(p);
            controls[i].use(p);
            // What it does may show a few turns later (a list laid out again, a page pushed).
            QDeadlineTimer deadline(std::chrono::seconds(2));
            bool changed = false;
            while (!(changed = fingerprintOf(p) != before) && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                settle();
            }
            EXPECT_TRUE(changed) << "does nothing";
            closePopups();
        }
    }
}

}  // namespace
}  // namespace kelvaro
