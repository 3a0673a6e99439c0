/*
 * Drives an application window and checks how pages, dialogs, the loading overlay, banners, toasts
 * and keyboard focus act on one another. Most tests build a TestWindow, start a coroutine that
 * opens a page or dialog, act on the window, call settle() so that queued answers and deletions
 * run, and then read the Outcome that start() returned. Checks placed before settle() are
 * deliberate: they pin down what must happen at once or must still be pending. A few tests build
 * an App, a scroll area or a banner container directly.
 */
#include "gui_test_support.h"

#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/app_services_hook.h"
#include "gui/frame/banner_container.h"
#include "gui/frame/loading_overlay.h"
#include "gui/frame/readable_width.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/notifications/toast_overlay.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::settle;
using testing::start;
using testing::TestWindow;

// The two empty page types differ only in type and name: removal by type tells them apart by the
// first, navigation events by the second.
class PageA final : public Page {
public:
    using Page::Page;
    QString pageName() const override { return QStringLiteral("PageA"); }
};
class PageB final : public Page {
public:
    using Page::Page;
    QString pageName() const override { return QStringLiteral("PageB"); }
};

TEST(Navigator, PushForResultGivesWhatThePageLeavesWith) {
    TestWindow window;
    auto& nav = window.navigator();
    auto* page = new PageA();
    // A QCoro task runs at once up to its first suspension, so the page is already current on the
    // next line without an event-loop turn.
    auto result = start(nav.pushForResult<QString>(page));
    EXPECT_TRUE(nav.isCurrent(page));
    EXPECT_EQ(nav.pageCount(), 2);
    nav.popPage(page, QStringLiteral("chosen"));
    EXPECT_FALSE(result->done);  // answered on a later turn, never inside the press
    settle();
    // Asserted, not expected, because the value is only filled in when the coroutine has finished.
    ASSERT_TRUE(result->done);
    EXPECT_EQ(result->value, std::optional<QString>(QStringLiteral("chosen")));
    EXPECT_EQ(nav.pageCount(), 1);
}

TEST(Navigator, PagesLeftWithoutAResultGiveNothing) {
    struct Case {
        const char* name;
        std::function<void(Navigator&)> leave;
    };
    // Four ways to leave without a QString. In the second, 42 is an int, so the caller who asked
    // for a QString gets nothing and no conversion.
    const std::vector<Case> cases = {
        {"back", [](Navigator& nav) { nav.pop(); }},
        {"result of another type", [](Navigator& nav) { nav.pop(42); }},
        {"pop to root", [](Navigator& nav) { nav.popToRoot(); }},
        {"removal by type", [](Navigator& nav) { nav.removePagesOfType<PageA>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each row, so the page count starts from the root alone.
        TestWindow window;
        auto result = start(window.navigator().pushForResult<QString>(new PageA()));
        c.leave(window.navigator());
        settle();
        ASSERT_TRUE(result->done);
        // Two optionals are nested here: the outer one is set because the coroutine finished, the
        // inner one is empty because the page gave no answer.
        EXPECT_FALSE(result->value->has_value());
        EXPECT_EQ(window.navigator().pageCount(), 1);
    }
}

TEST(Navigator, RemovesPagesOfATypeAndKeepsTheRoot) {
    TestWindow window;
    auto& nav = window.navigator();
    auto* root = nav.currentPage();
    auto* a1 = new PageA();
    auto* b = new PageB();
    auto* a2 = new PageA();
    nav.push(a1);
    nav.push(b);
    nav.push(a2);
    // The stack is root, a1, b, a2, so this takes one page from the top and one from under b; root
    // and b remain.
    nav.removePagesOfType<PageA>();
    EXPECT_EQ(nav.pageCount(), 2);
    EXPECT_TRUE(nav.isCurrent(b));
    EXPECT_TRUE(nav.contains(root));
    // Each page is a Page, the root included, yet the root is kept.
    nav.removePagesOfType<Page>();
    EXPECT_EQ(nav.currentPage(), root);
    EXPECT_FALSE(nav.pop());  // the root stays
}

TEST(Navigator, BackClosesTheOpenDialogBeforeThePage) {
    TestWindow window;
    auto& nav = window.navigator();
    auto* page = new PageA();
    nav.push(page);
    auto answer = start(showConfirmationDialog(
        window.dialogs(), [] { return QStringLiteral("No"); }, [] { return QStringLiteral("Sure?"); },
        [] { return QStringLiteral("Yes"); }));
    EXPECT_FALSE(nav.isCurrent(page));  // a dialog stands above it
    // True because there was something to close: the dialog, which takes the step back in place of
    // the page.
    EXPECT_TRUE(nav.pop());
    settle();
    ASSERT_TRUE(answer->done);
    // Backing out counts as a real answer of false, the same as refusing, and not as a missing
    // one.
    EXPECT_EQ(answer->value, std::optional(false));
    EXPECT_TRUE(nav.isCurrent(page));
}

// A page whose controls were made in another order than they stand: its bar at the bottom first,
// then its button at the top, then its field, if it has one, under the button.
class ControlsPage final : public Page {
public:
    explicit ControlsPage(bool withField) {
        // Qt's default tab order follows creation, so here it would reach the bottom button before
        // the top one; the layout does not change that.
        bottom = new QPushButton(QStringLiteral("Bottom"), this);
        top = new QPushButton(QStringLiteral("Top"), this);
        auto* column = new QVBoxLayout(this);
        column->addWidget(top);
        if (withField) {
            field = new QLineEdit(this);
            column->addWidget(field);
            addFocusWhenShown(field);
        }
        column->addStretch(1);
        column->addWidget(bottom);
    }
    QPushButton* bottom;
    QPushButton* top;
    // Stays null on a page without a field, so tests may only read it when they asked for one.
    QLineEdit* field = nullptr;
};

// Where the keyboard is when the user comes back to a page: on the control that opened the page
// above while it is still there to take it, else on the page's field, else at the page's start,
// from where Tab goes to the control at the top whatever order the controls were made in.
TEST(Navigator, ThePageShownAgainGivesTheKeyboardToItsOpenerElseToItsFieldElseToItsStart) {
    struct Case {
        const char* name;
        bool withField;
        std::function<void(ControlsPage&)> meanwhile;  // done to the page below while the other is shown
        // Called after the return to the page. The row that deletes the opener must not name
        // bottom here, as that pointer dangles by then.
        std::function<QWidget*(ControlsPage&)> expected;
    };
    const std::vector<Case> cases = {
        {"opener there", true, [](ControlsPage&) {}, [](ControlsPage& page) -> QWidget* { return page.bottom; }},
        {"opener gone", true, [](ControlsPage& page) { delete page.bottom; },
         [](ControlsPage& page) -> QWidget* { return page.field; }},
        {"opener hidden, no field", false, [](ControlsPage& page) { page.bottom->hide(); },
         [](ControlsPage& page) -> QWidget* { return &page; }},
        {"opener disabled, no field", false, [](ControlsPage& page) { page.bottom->setEnabled(false); },
         [](ControlsPage& page) -> QWidget* { return &page; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow window;
        auto& nav = window.navigator();
        auto* below = new ControlsPage(c.withField);
        nav.push(below);
        settle();
        // On the first showing no opener exists yet, so the focus goes to the field, or to the
        // page itself when it has none.
        EXPECT_EQ(window.app->focusWidget(), c.withField ? static_cast<QWidget*>(below->field) : below);
        if (!c.withField) {
            // Sent to the window and not to a chosen widget, so the key starts from wherever the
            // focus really is.
            QTest::keyClick(window.app->windowHandle(), Qt::Key_Tab);
            EXPECT_EQ(window.app->focusWidget(), below->top);
        }
        // Makes the bottom button the opener: it has the focus at the moment the next page is
        // pushed.
        below->bottom->setFocus(Qt::TabFocusReason);
        nav.push(new PageA());
        settle();
        // Done after the push and before the pop, so the opener was usable when the page was left
        // and is judged again on return.
        c.meanwhile(*below);
        nav.pop();
        settle();
        QWidget* expected = c.expected(*below);
        EXPECT_EQ(window.app->focusWidget(), expected);
        // Focus on the page itself must still lead somewhere useful: the next Tab goes to the top
        // button, though the bottom one was created first.
        if (expected == below) {
            QTest::keyClick(window.app->windowHandle(), Qt::Key_Tab);
            EXPECT_EQ(window.app->focusWidget(), below->top);
        }
    }
}

// A page opened while a dialog is up leaves the keyboard to the dialog, and takes it once the
// dialog is gone.
TEST(Navigator, APageOpenedUnderADialogTakesTheKeyboardWhenTheDialogCloses) {
    TestWindow window;
    auto answer = start(showTextEditionDialog(window.dialogs(), [] { return QStringLiteral("Name"); }));
    // The open call returns a task and no dialog, so the dialog is fetched from the top of the
    // host.
    auto* dialog = dynamic_cast<TextEditDialog*>(window.dialogs().top());
    ASSERT_NE(dialog, nullptr);
    auto* page = new ControlsPage(true);
    window.navigator().push(page);
    settle();
    EXPECT_EQ(window.app->focusWidget(), dialog->field());
    window.dialogs().cancelAll();
    settle();
    EXPECT_EQ(window.app->focusWidget(), page->field);
}

TEST(Navigator, ABottomSheetRisesFromTheBottomCentredAtTheReadableWidth) {
    TestWindow window;
    auto* sheet = new InformationDialog([] { return QStringLiteral("Sheet"); }, [] { return QStringLiteral("T"); });
    // Set before opening, as the geometry is checked right after without an event-loop turn.
    sheet->setPlacement(DialogBase::Placement::bottom);
    auto closed = start(window.dialogs().open(sheet));
    const QRect area = window.dialogs().rect();
    EXPECT_EQ(sheet->geometry().width(), std::min(area.width(), kReadableWidth));
    EXPECT_EQ(sheet->geometry().center().x(), area.center().x());
    EXPECT_EQ(sheet->geometry().bottom(), area.bottom());
    // The sheet keeps to the lower half, so it is not stretched over the window, and the click at
    // (5, 5) below surely lands outside it.
    EXPECT_GT(sheet->geometry().top(), area.height() / 2);
    // A click beside the sheet, on the host itself, closes it.
    QTest::mouseClick(&window.dialogs(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_TRUE(closed->done);
}

TEST(Navigator, DialogsAreCentredOnTheWindowWhateverTheirMinimumWidth) {
    // A dialog may ask for more width than its content hints (a row of browsers), or less.
    for (const int minimumWidth : {0, 440, 520}) {
        SCOPED_TRACE(minimumWidth);
        for (const QSize size : {QSize(1024, 720), QSize(800, 600)}) {
            TestWindow window;
            window.app->resize(size);
            settle();
            auto* dialog =
                new InformationDialog([] { return QStringLiteral("Short"); }, [] { return QStringLiteral("T"); });
            // Zero leaves the dialog's own minimum untouched, the plain case beside the two forced
            // widths.
            if (minimumWidth > 0) dialog->setMinimumWidth(minimumWidth);
            auto closed = start(window.dialogs().open(dialog));
            settle();
            const QRect area = window.dialogs().rect();
            const QRect placed = dialog->geometry();
            // At least, not exactly: the content may need more than the minimum.
            EXPECT_GE(placed.width(), minimumWidth);
            // One pixel of slack for whole-number rounding: a 441 px wide dialog at x 292 in a
            // 1024 px area has its centre at 512, the area at 511.
            EXPECT_LE(std::abs(placed.center().x() - area.center().x()), 1) << placed.x() << "+" << placed.width();
            EXPECT_LE(std::abs(placed.center().y() - area.center().y()), 1);
            dialog->cancel();
            settle();
        }
    }
}

TEST(Navigator, ObserversSeePushPopAndRemoval) {
    TestWindow window;
    std::vector<QString> seen;
    window.navigator().addObserver([&](const NavigationEvent& e) {
        // Written as kind, page, then the page below it; the expected list shows 0 for a push, 1
        // for a pop and 2 for a removal.
        seen.push_back(QStringLiteral("%1 %2<%3").arg(int(e.kind)).arg(e.page, e.previous));
    });
    window.navigator().push(new PageA());
    window.navigator().push(new PageB());
    window.navigator().removePagesOfType<PageA>();
    window.navigator().pop();
    // No settle() comes before this, so observers must be told during each call. PageB is pushed
    // over PageA, but its pop names the root, since PageA was removed from between them.
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("0 PageA<VaultListScreen"), QStringLiteral("0 PageB<PageA"),
                                          QStringLiteral("2 PageA<VaultListScreen"),
                                          QStringLiteral("1 PageB<VaultListScreen")}));
}

TEST(Frame, APagesContentKeepsAReadableWidthCentredAndItsTextsTheirHeight) {
    for (const int width : {1280, 1024, 800, 500}) {
        SCOPED_TRACE(width);
        QScrollArea scroll;
        // With neither frame nor scroll bar the viewport is exactly as wide as the scroll area, so
        // the sums below can use width directly.
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget();
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto* text = new QLabel(QStringLiteral("A sentence that wraps over several lines. ").repeated(20));
        text->setWordWrap(true);
        column->addWidget(text);
        // Takes up the spare height, so the label is not stretched to fill the column.
        column->addStretch();
        setReadableWidget(&scroll, content);
        scroll.resize(width, 400);
        scroll.show();
        settle();
        const int expected = std::min(width, kReadableWidth);
        EXPECT_EQ(content->width(), expected);
        // The space left over is split evenly; when the viewport is no wider than kReadableWidth,
        // nothing is left and the content starts at 0.
        EXPECT_EQ(content->x(), (width - expected) / 2);
        // Measured at the column's width: the wrapped text is not cut.
        EXPECT_GE(text->height(), text->heightForWidth(expected));
    }
}

TEST(Frame, LoaderCoversAnOpenDialogUntilHidden) {
    TestWindow window;
    auto answer = start(showConfirmationDialog(
        window.dialogs(), [] { return QStringLiteral("No"); }, [] { return QStringLiteral("Sure?"); },
        [] { return QStringLiteral("Yes"); }));
    auto* dialog = dynamic_cast<ConfirmationDialog*>(window.dialogs().top());
    ASSERT_NE(dialog, nullptr);

    window.loading.setValue({true, std::nullopt});
    auto& overlay = window.app->loadingOverlay();
    EXPECT_TRUE(overlay.isVisible());
    // The centre is mapped to the window's coordinates, so that it can be compared with the
    // overlay's geometry.
    EXPECT_TRUE(overlay.geometry().contains(dialog->mapTo(window.app.get(), dialog->rect().center())));
    EXPECT_EQ(overlay.message(), QString());  // only the spinner
    // QTest hands these events to the button itself, past whatever lies above it, so covering the
    // dialog is not enough: input must be held back too.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTest::keyClick(dialog->confirmButton(), Qt::Key_Space);
    QTest::keyClick(window.app.get(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(answer->done);
    EXPECT_EQ(window.dialogs().count(), 1);

    // The state changes while the overlay is up, and the message follows without hiding it first.
    window.loading.setValue({true, QStringLiteral("Verifying ACME...")});
    EXPECT_EQ(overlay.message(), QStringLiteral("Verifying ACME..."));

    window.loading.setValue({});
    EXPECT_FALSE(overlay.isVisible());
    // The same click as before now answers, which shows that the loader alone held it back.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(answer->done);
    EXPECT_EQ(answer->value, std::optional(true));
}

TEST(Frame, TheFieldUnderTheLoaderGetsTheKeyboardBack) {
    TestWindow window;
    auto answer = start(showTextEditionDialog(window.dialogs(), [] { return QStringLiteral("Name"); }));
    auto* dialog = dynamic_cast<TextEditDialog*>(window.dialogs().top());
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(window.app->focusWidget(), dialog->field());
    window.loading.setValue({true, std::nullopt});
    // The focus leaves the field within setValue, with no event-loop turn in between.
    EXPECT_NE(window.app->focusWidget(), dialog->field());
    // Addressed to the field although it has lost the focus; the text must stay empty all the
    // same.
    QTest::keyClicks(dialog->field(), QStringLiteral("typed under the loader"));
    EXPECT_EQ(dialog->field()->text(), QString());
    window.loading.setValue({});
    EXPECT_EQ(window.app->focusWidget(), dialog->field());
    window.dialogs().cancelAll();
    settle();
}

TEST(Frame, LanguageSwitchReRendersTextsWithoutRestart) {
    TestWindow window;
    auto* home = window.navigator().currentPage();
    // Reads the labels anew on each call, so the same lambda serves before and after a switch.
    const auto labels = [home] {
        QStringList texts;
        for (auto* label : home->findChildren<QLabel*>()) texts << label->text();
        return texts;
    };
    // The title is passed as a function, so it can be asked for again in another language.
    auto answer = start(showTextEditionDialog(window.dialogs(), [] { return qtTrId("folder_creation_dialog_name"); }));
    auto* dialog = dynamic_cast<TextEditDialog*>(window.dialogs().top());
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);  // empty: the error shows
    EXPECT_EQ(dialog->errorText(), QStringLiteral("This field is required"));
    EXPECT_TRUE(labels().contains(QStringLiteral("Welcome to Kelvaro, the password vault for teams and families.")));
    EXPECT_EQ(rootFolderName(), QStringLiteral("Root folder"));

    Localization::instance().setLanguage(Language::fr);
    EXPECT_TRUE(labels().contains(
        QStringLiteral("Bienvenue dans Kelvaro, le coffre-fort de mots de passe pour les équipes et les familles.")));
    EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("ENREGISTRER"));
    // An error already on screen is translated too, not just texts shown after the switch.
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Ce champ est requis"));
    EXPECT_EQ(rootFolderName(), QStringLiteral("Dossier racine"));

    Localization::instance().setLanguage(Language::en);
    EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("SAVE"));
    EXPECT_EQ(rootFolderName(), QStringLiteral("Root folder"));
    window.dialogs().cancelAll();
    settle();
}

TEST(Frame, ServicesStartOnceAfterTheFirstFrame) {
    struct CountingServices final : AppServicesHook {
        // A pointer to the test's own counter, because the App takes over the hook and the count
        // is read from outside.
        int* starts;
        explicit CountingServices(int* s) : starts(s) {}
        void start(App&) override { ++*starts; }
    };
    int starts = 0;
    Observable<LoadingState> loading;
    AppOptions options;
    options.loadingState = &loading;
    options.services = std::make_unique<CountingServices>(&starts);
    App app(std::move(options));
    std::vector<int> order;
    // Records the start count at the moment it runs: 1 means the services had started by then, 0
    // would mean the queue ran first.
    app.afterFirstFrame([&] { order.push_back(starts); });
    EXPECT_EQ(starts, 0);
    app.flushAfterFirstFrame();
    // The second flush must change nothing: the count stays 1 and the queued work is not run
    // again.
    app.flushAfterFirstFrame();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(order, std::vector<int>{1});             // services first, then the queued work
    app.afterFirstFrame([&] { order.push_back(2); });  // after the first frame: at once
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Frame, ClosingTheWindowCancelsOpenDialogs) {
    auto window = std::make_unique<TestWindow>();
    auto answer = start(showTextEditionDialog(window->dialogs(), [] { return QStringLiteral("Name"); }));
    // Destroys the App with the dialog still open. The Outcome is shared with the coroutine, so it
    // can be read after the window is gone.
    window.reset();
    settle();
    ASSERT_TRUE(answer->done);
    // The coroutine did finish, with an empty answer, so whoever awaits the dialog is not left
    // hanging.
    EXPECT_FALSE(answer->value->has_value());
}

// A page with a bar of actions along its bottom edge, as a form's "Save" row.
class FormPage final : public Page {
public:
    static constexpr int kBarHeight = 64;
    FormPage() {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the free height and pushes the bar down to the page's bottom edge.
        column->addStretch(1);
        auto* bar = new QWidget(this);
        bar->setFixedHeight(kBarHeight);
        markBottomActions(bar);
        column->addWidget(bar);
    }
};

TEST(Frame, BannersOverlapThePageBy8PxFromAnEstimateUntilMeasured) {
    QWidget* page = new QWidget;
    BannerContainer container(page);
    container.resize(800, 600);
    auto* emergency = new QWidget;
    // Fixed in both directions, unlike the second banner, whose width is left free to fill the
    // container.
    emergency->setFixedSize(600, 48);
    emergency->hide();
    auto* socket = new QWidget;
    socket->setFixedHeight(40);
    socket->hide();
    container.addBanner(emergency);
    container.addBanner(socket);
    bool open = true;
    // Reads the flag at each call, so changing it below changes the next estimate.
    container.setUnmeasuredHeight([&] { return open ? 164 : 88; });
    EXPECT_EQ(page->geometry(), container.rect()) << "no banner, only the page";

    // Not measured before the window shows: the estimate of the open or the closed banner.
    emergency->show();
    // The estimate less the overlap: 164 - 8 = 156.
    EXPECT_EQ(container.childTop(), 156);
    open = false;
    socket->show();
    // Two banners are shown now, but the estimate stands for them together: 88 - 8 = 80, not twice
    // 88.
    EXPECT_EQ(container.childTop(), 80);

    container.show();
    settle();
    // From here on the real heights count; a banner's height change or hiding moves the page
    // again.
    EXPECT_EQ(container.childTop(), 48 + 40 - 8);
    EXPECT_EQ(page->height(), 600 - 80);
    EXPECT_EQ(socket->geometry(), QRect(0, 48, 800, 40)) << "the socket banner spans the width";
    // The banners are drawn over the page's top 8 px.
    EXPECT_EQ(container.childAt(10, 85), socket);
    // The second banner covers rows 48 to 87 and the page starts at 80, so row 85 lies in both and
    // goes to the banner, while row 90 is the page's alone.
    EXPECT_EQ(container.childAt(10, 90), page);

    emergency->setFixedHeight(120);
    settle();
    EXPECT_EQ(container.childTop(), 120 + 40 - 8);
    emergency->hide();
    // Hiding a banner takes effect without an event-loop turn: 40 - 8 = 32.
    EXPECT_EQ(container.childTop(), 40 - 8);
    socket->hide();
    EXPECT_EQ(page->geometry(), container.rect());
}

TEST(Frame, ToastsStayAboveTheShownPagesBarOfActions) {
    // The form page is the root here, so popping back to it later brings its bar back.
    TestWindow window([] { return new FormPage(); });
    const int bottom = window.app->height();
    const auto toastBottom = [&] {
        settle();
        const auto toasts = window.app->toasts().toasts();
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge; -1
        // stands for no toast at all.
        return toasts.empty() ? -1 : toasts.front()->geometry().bottom() + 1;
    };
    window.services().toasts().success(QStringLiteral("Account created"));
    // In a window 720 px high this is 720 - 30 - 64 = 626, against 690 on a page without a bar.
    EXPECT_EQ(toastBottom(), bottom - 30 - FormPage::kBarHeight);
    // A page without such a bar: the usual place, 30 px above the edge.
    window.navigator().push(new PageA());
    EXPECT_EQ(toastBottom(), bottom - 30);
    window.navigator().pop();
    // The toast already on screen moves back up with the page, as no new one was raised since the
    // first check.
    EXPECT_EQ(toastBottom(), bottom - 30 - FormPage::kBarHeight);
}

}  // namespace
}  // namespace kelvaro
