// The credentials tab driven as a user would: rows pressed, a search typed, filters ticked, a
// credential moved through the folder picker and deleted through its menu.
#include "credentials_screen_support.h"

#include "gui/controls/menu_entries.h"
#include "gui/controls/search_footer.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/pages/credentials/credential_filters.h"
#include "gui/pages/credentials/folder_picker.h"
#include "gui/pages/pages_test_support.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

struct Screen {
    CredentialsScreen* screen = nullptr;
    std::unique_ptr<App> app;
    explicit Screen(bool accountContent = false) {
        Localization::instance().setLanguage(Language::en);
        app = CredentialsScreen::window(screen, someCredentials, accountContent);
        app->resize(1024, 720);
        app->show();
        settle();
    }
    ~Screen() {
        app.reset();
        settle();
    }
    CredentialsView& view() { return *screen->view; }
    int row(const QString& id, CredentialKind kind = CredentialKind::internetAccount) {
        return view().viewModel().indexOf({kind, id});
    }
    // Presses a row's part as the mouse would.
    void press(int row, QRect CredentialRowGeometry::*part) {
        auto* list = view().list();
        list->scrollTo(list->model()->index(row, 0));
        settle();
        const QRect rect = list->geometryOf(row).*part;
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        settle();
    }
    template <class D>
    D* dialog() {
        return dynamic_cast<D*>(app->navigator().dialogs().top());
    }
};

// The shares weigh the segments: together they cover the whole bar, a share of 0 takes no width,
// and each drawn segment answers with its own tooltip.
TEST(ShieldStatisticsTest, TheSegmentsShareTheWholeBar) {
    Localization::instance().setLanguage(Language::en);
    const struct {
        ShieldCounts counts;
        std::array<int, 3> widths;  // of a 400 px bar, to a pixel
        std::array<const char*, 3> tooltips;
    } cases[] = {
        {{1, 1, 1}, {133, 133, 133}, {"1 weak password", "1 medium password", "1 strong password"}},
        {{1, 0, 199}, {0, 0, 400}, {"", "", "199 strong passwords"}},
        {{2, 1, 0}, {267, 133, 0}, {"2 weak passwords", "1 medium password", ""}},
    };
    ShieldStatistics bar;
    bar.resize(416, 20);  // 8 px on each side of the bar
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tooltips[2]);
        bar.setCounts(c.counts);
        const auto rects = bar.segments();
        ASSERT_EQ(rects.size(), 3u);
        EXPECT_EQ(rects[0].left(), 8);
        EXPECT_EQ(rects[2].left() + rects[2].width(), 408);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(rects[i].width(), c.widths[i], 1) << i;
            if (i > 0) EXPECT_EQ(rects[i].left(), rects[i - 1].left() + rects[i - 1].width()) << i;
            if (rects[i].width() > 0)
                EXPECT_EQ(bar.toolTipAt(rects[i].center()), QString::fromUtf8(c.tooltips[i])) << i;
        }
    }
}

TEST(CredentialsView, PressingRowsExpandsOneCredentialAndFoldsFolders) {
    Screen s;
    auto& vm = s.view().viewModel();
    const int rows = int(vm.rows().size());
    s.press(s.row("16"), &CredentialRowGeometry::tap);
    ASSERT_NE(s.view().list()->expandedWidget(), nullptr);
    EXPECT_EQ(vm.state().expanded, (CredentialKey{CredentialKind::internetAccount, "16"}));

    // The expanded tile's header collapses it.
    auto* tile = dynamic_cast<CredentialTile*>(s.view().list()->expandedWidget());
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile->header(), Qt::LeftButton, {}, QPoint(60, 20));
    settle();
    EXPECT_FALSE(vm.state().expanded);

    s.press(s.row("1", CredentialKind::folder), &CredentialRowGeometry::tap);
    EXPECT_EQ(s.screen->fixture.listStates.foldedFolders.valueNotifier.value(), QStringList({"1"}));
    EXPECT_EQ(int(vm.rows().size()), rows - 5);  // Personal's code, account, Banks and its two accounts
}

TEST(CredentialsView, AnOpenTileKeepsItsPlaceInTheTreeAndFollowsItsContent) {
    Screen s(true);
    auto& vm = s.view().viewModel();
    auto* list = s.view().list();
    const auto deep = std::find_if(vm.rows().begin(), vm.rows().end(),
                                   [](const CredentialRow& r) { return !r.isFolder && r.depth > 0; });
    ASSERT_NE(deep, vm.rows().end());
    const int at = int(deep - vm.rows().begin());
    const CredentialRowGeometry closed = list->geometryOf(at);
    s.press(at, &CredentialRowGeometry::tap);
    auto* tile = dynamic_cast<CredentialTile*>(list->expandedWidget());
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(tile->content(), nullptr);
    const auto expectInPlace = [&](const char* when) {
        const QRect header(tile->header()->mapTo(list->viewport(), QPoint()), tile->header()->size());
        const auto open = CredentialRowGeometry::of(header, vm.rows()[std::size_t(at)], true);
        // Indented as when closed, its menu on the line of every other menu, inside the list.
        EXPECT_EQ(header.left(), closed.tile.left() + CredentialRowGeometry::kBoxInset) << when;
        for (int other = 0; other < int(vm.rows().size()); ++other) {
            const QRect menu = list->geometryOf(other).menu;
            if (other != at && !menu.isEmpty()) EXPECT_EQ(open.menu.center().x(), menu.center().x()) << when;
        }
        EXPECT_LE(tile->geometry().right(), list->viewport()->width() - 1) << when;
        EXPECT_GE(tile->height(), tile->minimumSizeHint().height()) << when;
    };
    expectInPlace("opened");

    // The content grows taller than the list: its row grows with it and a scroll bar comes.
    tile->content()->setMinimumHeight(list->viewport()->height() + 200);
    settle();
    ASSERT_TRUE(list->verticalScrollBar()->isVisible());
    expectInPlace("grown");
}

TEST(CredentialsView, ASearchWaitsForTheLastKeystrokeAndClearResetsTheFilters) {
    Screen s;
    s.screen->fixture.trees->setFilter({.showSharedItems = true});
    settle();
    QTest::keyClicks(s.view().footer()->field(), "zz");
    settle();
    EXPECT_EQ(s.view().shownArea(), s.view().list());  // nothing searched yet
    s.screen->timers.advance(std::chrono::milliseconds(200));
    settle();
    EXPECT_EQ(s.view().shownArea(), s.view().noMatchLabel());
    EXPECT_EQ(s.view().noMatchLabel()->text(), "No element matches your search");
    ASSERT_TRUE(s.view().footer()->clearButton()->isVisible());
    QTest::mouseClick(s.view().footer()->clearButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(s.view().shownArea(), s.view().list());
    EXPECT_FALSE(s.screen->fixture.trees->credentialFilterState.value().hasFilters());
}

TEST(CredentialsView, TheFiltersDialogAppliesEachBoxAtOnce) {
    Screen s;
    QTest::mouseClick(s.view().filtersButton(), Qt::LeftButton);
    settle();
    auto* filters = s.dialog<CredentialFilters>();
    ASSERT_NE(filters, nullptr);
    EXPECT_FALSE(filters->resetButton()->isVisible());
    // Two weak (orange) passwords: Credit, and Mail and Wiki sharing theirs.
    auto* weak = filters->checkBox(CredentialFilterBox::showWeakPasswords);
    EXPECT_EQ(weak->text(), "... having a weak password (3)");
    weak->click();
    settle();
    EXPECT_TRUE(filters->checkBox(CredentialFilterBox::showInternetAccounts)->isChecked());
    EXPECT_TRUE(s.screen->fixture.trees->credentialFilterState.value().showWeakPasswords);
    ASSERT_TRUE(filters->resetButton()->isVisible());
    QTest::mouseClick(filters->resetButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(weak->isChecked());
    QTest::mouseClick(filters->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(s.app->navigator().dialogs().count(), 0);
}

TEST(CredentialsView, MovingThroughThePickerAndDeletingThroughTheMenu) {
    Screen s;
    s.press(s.row("11"), &CredentialRowGeometry::menu);
    QMenu* menu = s.view().openMenu();
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (auto* action : menu->actions())
        if (!action->isSeparator()) entries << action->text();
    // No selection mode without its app bar.
    EXPECT_EQ(entries, QStringList({"Edit", "Move to folder", "Share", "Delete"}));
    // As every row menu of the program, an icon before each entry.
    for (auto* action : menu->actions())
        if (!action->isSeparator()) EXPECT_GT(menuEntryTextLeft(action), 24) << action->text().toStdString();
    menu->actions().at(1)->trigger();
    settle();

    auto* picker = s.dialog<FolderList>();
    ASSERT_NE(picker, nullptr);
    const auto& rows = picker->viewModel().rows();
    const auto at = [&](const QString& id) {
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[i].key.id == id) return i;
        return -1;
    };
    // Its own folder cannot be chosen: a press does nothing.
    QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, picker->list()->geometryOf(at("2")).tap.center());
    settle();
    EXPECT_EQ(s.dialog<FolderList>(), picker);
    QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, picker->list()->geometryOf(at("3")).tap.center());
    settle();
    auto* confirm = s.dialog<ConfirmationDialog>();
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !s.screen->ran.empty(); }));
    EXPECT_EQ(s.screen->ran.back(), "move 11 to 3");

    s.press(s.row("11"), &CredentialRowGeometry::menu);
    s.view().openMenu()->actions().last()->trigger();
    settle();
    auto* deletion = s.dialog<ConfirmationDialog>();
    ASSERT_NE(deletion, nullptr);
    QTest::mouseClick(deletion->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return s.screen->ran.back() == "delete 11"; }));
}

TEST(FolderPicker, FitsTheSmallestWindowAndItsCancelClosesWithNothing) {
    Screen s;
    s.app->resize(800, 600);
    settle();
    auto answer = start(showFolderPicker(s.app->navigator().dialogs(), *s.screen->fixture.trees, {}));
    settle();
    auto* picker = s.dialog<FolderList>();
    ASSERT_NE(picker, nullptr);
    // The whole picker, its search field and its Cancel lie inside the window with room below.
    const QRect area = s.app->navigator().dialogs().rect();
    EXPECT_LE(picker->geometry().bottom(), area.bottom() - 16);
    EXPECT_LE(picker->geometry().height(), 560);
    for (QWidget* part : {static_cast<QWidget*>(picker->footer()), static_cast<QWidget*>(picker->cancelButton())}) {
        const QRect inside(part->mapTo(picker, QPoint(0, 0)), part->size());
        EXPECT_TRUE(picker->rect().contains(inside)) << inside.y() << "+" << inside.height();
    }
    EXPECT_EQ(picker->cancelButton()->text(), "CANCEL");
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(answer->done);
    EXPECT_FALSE(answer->value->has_value());
    EXPECT_EQ(s.app->navigator().dialogs().count(), 0);
}

TEST(FolderPicker, EveryFolderIsOpenAndJoinsItsSubFoldersByALine) {
    Screen s;
    settle();
    auto answer = start(showFolderPicker(s.app->navigator().dialogs(), *s.screen->fixture.trees, {}));
    settle();
    auto* picker = s.dialog<FolderList>();
    ASSERT_NE(picker, nullptr);
    // The root holds every folder and Personal holds Banks; Banks, Work and the shared Family
    // hold no folder, whatever credentials they hold.
    const std::map<QString, bool> joined{{"0_0", true}, {"1", true}, {"2", false}, {"3", false}, {"sv1/0_0", false}};
    ASSERT_EQ(picker->viewModel().rows().size(), joined.size());
    for (const auto& row : picker->viewModel().rows()) {
        SCOPED_TRACE(row.element->id.toStdString());
        EXPECT_FALSE(row.folded);
        EXPECT_EQ(row.contentBelow, joined.at(row.element->id));
    }
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(answer->done);
}

// The picker opened from the new folder's dialog, and its question over it: the folder's dialog
// lies under the picker and recedes with it, and nothing of it is drawn over the picker, which
// shows the same shade inside the place of that dialog as beside it.
TEST(FolderPicker, OverTheFolderDialogItDrawsNoCardOfTheDialogUnderIt) {
    Screen s;
    DialogHost& host = s.app->navigator().dialogs();
    auto* trees = s.screen->fixture.trees.get();
    QPointer<DialogHost> hostRef(&host);
    FolderPickerFactory factory = [trees, hostRef](QWidget* parent) -> FolderPickerField* {
        return new FolderPickerFormField(
            trees->flatFolderListState.value(), [trees, hostRef] { return showFolderPicker(*hostRef, *trees, {}); },
            parent);
    };
    auto created = start(showFolderCreationDialog(host, factory));
    settle();
    auto* creation = s.dialog<FolderCreationDialog>();
    ASSERT_NE(creation, nullptr);
    auto* field = creation->findChild<FolderPickerFormField*>();
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    settle();
    auto* picker = s.dialog<FolderList>();
    ASSERT_NE(picker, nullptr);
    auto* rows = picker->list();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->geometryOf(1).tap.center());
    settle();
    auto* question = s.dialog<ConfirmationDialog>();
    ASSERT_NE(question, nullptr);
    ASSERT_EQ(host.count(), 3);

    const QImage image = host.grab().toImage();
    const QRect under = creation->geometry();
    const QRect over = picker->geometry();
    ASSERT_TRUE(over.contains(under));
    // Along the right edge of the folder's dialog, in the picker's empty row ends, wherever
    // the question leaves the picker in view.
    int compared = 0;
    for (int y = under.top() + 2; y < under.bottom() - 2; ++y) {
        if (question->geometry().adjusted(0, -12, 0, 12).contains(under.right(), y)) continue;
        const QPoint inside(under.right() - 4, y);
        const QPoint beside(under.right() + 4, y);
        const QRect list(rows->viewport()->mapTo(&host, QPoint(0, 0)), rows->viewport()->size());
        if (!list.contains(inside)) continue;
        ++compared;
        EXPECT_EQ(image.pixelColor(inside), image.pixelColor(beside)) << "y " << y;
    }
    EXPECT_GT(compared, 0);
    host.cancelAll();
    settle();
}

QCoro::Task<std::optional<FolderRowPtr>> pickedFolder(std::optional<FolderRowPtr> answer) {
    co_return answer;
}

TEST(FolderPickerFormField, StartsAtTheRootAndFallsBackToItWhenThePickerIsClosed) {
    CredentialsFixture f;
    someCredentials(f);
    const FolderRows folders = f.trees->flatFolderListState.value();
    std::optional<FolderRowPtr> answer = std::dynamic_pointer_cast<const FolderForDisplay>(folders.at(2).element);
    FolderPickerFormField field(folders, [&answer] { return pickedFolder(answer); });
    QStringList chosen;
    QObject::connect(&field, &FolderPickerField::folderChosen, [&](const QString& id) { chosen << id; });
    EXPECT_EQ(field.folderId(), "0_0");
    EXPECT_EQ(field.nameLabel()->text(), folders.front().element->name);

    QTest::mouseClick(&field, Qt::LeftButton);
    settle();
    EXPECT_EQ(field.folderId(), answer.value()->id);
    EXPECT_EQ(field.nameLabel()->text(), answer.value()->name);
    answer.reset();  // closed without a choice
    QTest::mouseClick(&field, Qt::LeftButton);
    settle();
    EXPECT_EQ(chosen, QStringList({folders.at(2).element->id, "0_0"}));
}

}  // namespace
}  // namespace kelvaro::testing
