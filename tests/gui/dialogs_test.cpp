/*
 * Opens modal dialogs and a PDF page in a test window, drives them with simulated mouse and key
 * events, and checks what the waiting coroutine receives. The usual path is: start() runs a
 * coroutine until its dialog is open, the test takes that dialog from the top of the host, acts on
 * it, calls settle() so that pending work runs, and then reads done and value. An answer read
 * before settle() may not have arrived yet. The PDFView tests push a page on the navigator instead
 * and feed it downloads from a lambda. The clipboard copier and the language reach beyond a single
 * dialog, so the tests that change them also have them put back.
 */
#include "gui_test_support.h"

#include "business_logic/business_state/element_states/internet_account_state.h"
#include "gui/controls/buttons.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/dialogs/pdf_view.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/notifications/toast_overlay.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::settle;
using testing::start;
using testing::TestWindow;

// The shape of a screen's view-model: it asks the user through a dialog and acts on the answer.
class DeleteAccountViewModel {
public:
    explicit DeleteAccountViewModel(DialogHost& dialogs) : _dialogs(dialogs) {}
    // The name is taken by value because the coroutine is suspended while the dialog is open; a
    // reference could dangle by then.
    QCoro::Task<void> onDeletePressed(QString name) {
        // The texts go in as functions, not strings, so a dialog can ask for them again, for
        // instance after a change of language.
        const bool confirmed = co_await showDeletionConfirmationDialog(
            _dialogs, [name] { return QStringLiteral("Delete %1?").arg(name); });
        deleted = confirmed;
        answered = true;
    }
    // Tells "no answer yet" from "answered no": deleted is false in both cases.
    bool answered = false;
    bool deleted = false;

private:
    // Held by reference and used when onDeletePressed runs, so the window that owns the host has
    // to outlive the view-model.
    DialogHost& _dialogs;
};

// Gives null when the top dialog is of another type, so a test asserts on the result before it
// uses the buttons.
ConfirmationDialog* topConfirmation(TestWindow& window) {
    return dynamic_cast<ConfirmationDialog*>(window.dialogs().top());
}

TEST(Dialogs, ViewModelReceivesTheButtonPressedOrCancelled) {
    struct Case {
        const char* name;
        // Takes the window, not the dialog: the table is built before any dialog exists, so each
        // action looks up the top one when it runs.
        std::function<void(TestWindow&)> act;
        bool deleted;
    };
    // Five ways to end the dialog, of which only the confirm button may give true. The point (5,
    // 5) lies in the host's corner, beside the dialog's card. The last case closes the dialog from
    // outside, by way of the navigator.
    const std::vector<Case> cases = {
        {"delete pressed",
         [](TestWindow& w) { QTest::mouseClick(topConfirmation(w)->confirmButton(), Qt::LeftButton); }, true},
        {"cancel pressed", [](TestWindow& w) { QTest::mouseClick(topConfirmation(w)->cancelButton(), Qt::LeftButton); },
         false},
        {"click outside", [](TestWindow& w) { QTest::mouseClick(&w.dialogs(), Qt::LeftButton, {}, QPoint(5, 5)); },
         false},
        {"escape", [](TestWindow& w) { QTest::keyClick(topConfirmation(w)->confirmButton(), Qt::Key_Escape); }, false},
        {"closed by the frame", [](TestWindow& w) { w.navigator().popToRoot(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own window, so the final count of 0 is not touched by the case
        // before. The view-model and the task are declared after it and so are destroyed first,
        // while the host still exists.
        TestWindow window;
        DeleteAccountViewModel viewModel(window.dialogs());
        // The dialog is already open when start() returns, which is why it can be looked up
        // without a settle().
        auto task = start(viewModel.onDeletePressed(QStringLiteral("Mail")));
        auto* dialog = topConfirmation(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("DELETE"));
        EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("CANCEL"));
        // QPointer turns null when the widget is destroyed, so the later checks do not touch freed
        // memory.
        QPointer<QWidget> alive(dialog);
        c.act(window);
        // The press itself does not resume the coroutine; that happens in settle(). A caller must
        // not expect the answer right after the click.
        EXPECT_FALSE(viewModel.answered);
        EXPECT_TRUE(alive);  // kept until the await has resumed
        settle();
        EXPECT_TRUE(viewModel.answered);
        EXPECT_EQ(viewModel.deleted, c.deleted);
        EXPECT_FALSE(alive);
        EXPECT_EQ(window.dialogs().count(), 0);
    }
}

TEST(Dialogs, TextEntryRequiresATextThenAsksTheValidator) {
    TestWindow window;
    // The validator returns nothing to accept a text and an error message to refuse it.
    auto answer = start(showTextEditionDialog(
        window.dialogs(), [] { return QStringLiteral("Name"); }, QString(),
        [](const QString& text) {
            return text == QStringLiteral("taken") ? std::optional(QStringLiteral("Already used")) : std::nullopt;
        }));
    auto* dialog = dynamic_cast<TextEditDialog*>(window.dialogs().top());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(window.app->focusWidget(), dialog->field());                   // the field takes the keyboard first
    QTest::mouseClick(&window.dialogs(), Qt::LeftButton, {}, QPoint(5, 5));  // not dismissible
    // The validator would accept an empty text, as it refuses only "taken". The error seen here
    // therefore comes from the dialog's own check for a missing text, which runs first.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->errorText(), QStringLiteral("This field is required"));
    QTest::keyClicks(dialog->field(), QStringLiteral("taken"));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Already used"));  // checked again as the user types
    // Return in the field tries to save. A refused text leaves the dialog open and the await
    // pending, so done is still false after settle().
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(answer->done);
    // Without the clear, the spaces would be added to "taken" and the text would become "taken  ".
    dialog->field()->clear();
    QTest::keyClicks(dialog->field(), QStringLiteral("  "));  // spaces count as text
    EXPECT_EQ(dialog->errorText(), QString());
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(answer->done);
    // There are two layers: the outer value is the result of the coroutine, the inner optional is
    // empty when the user cancels. The two spaces come back untrimmed.
    EXPECT_EQ(*answer->value, std::optional(QStringLiteral("  ")));
}

TEST(Dialogs, FolderCreationWithoutAParentChoiceGoesToTheRoot) {
    TestWindow window;
    // No factory for a parent picker is passed, so the dialog has only the name to ask for and the
    // parent id falls back to "0_0".
    auto answer = start(showFolderCreationDialog(window.dialogs()));
    auto* dialog = dynamic_cast<FolderCreationDialog*>(window.dialogs().top());
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->errorText(), QStringLiteral("This field is required"));
    QTest::keyClicks(dialog->nameField(), QStringLiteral("Bank"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(answer->done);
    EXPECT_EQ(*answer->value, std::optional(FolderCreation{QStringLiteral("Bank"), QStringLiteral("0_0")}));
}

TEST(Dialogs, FolderCreationTakesThePickersChoice) {
    TestWindow window;
    // Filled in by the factory below while the dialog is being built. As the factory captures it
    // by reference, it must live until then; start() has run the factory by the time it returns.
    FolderPickerField* picker = nullptr;
    auto answer = start(showFolderCreationDialog(window.dialogs(), [&](QWidget* parent) {
        picker = new FolderPickerField(parent);
        return picker;
    }));
    auto* dialog = dynamic_cast<FolderCreationDialog*>(window.dialogs().top());
    ASSERT_NE(picker, nullptr);
    // The signal is emitted directly in place of a user's choice. The dialog keeps "12" until the
    // name is saved and returns both together.
    emit picker->folderChosen(QStringLiteral("12"));
    QTest::keyClicks(dialog->nameField(), QStringLiteral("Sub"));
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(*answer->value, std::optional(FolderCreation{QStringLiteral("Sub"), QStringLiteral("12")}));
}

// The order matters to the tests that use it: row 0 is id "3" and row 1 is id "7". The ids differ
// from the row numbers, so a picker that returned the row would be caught.
std::vector<std::shared_ptr<const InternetAccountState>> twoAccounts() {
    return {
        InternetAccountState::make(
            {.id = QStringLiteral("3"), .name = QStringLiteral("Mail"), .login = QStringLiteral("bob@example.com")}),
        InternetAccountState::make(
            {.id = QStringLiteral("7"), .name = QStringLiteral("Bank"), .login = QStringLiteral("bob")})};
}

TEST(Dialogs, AccountPickerNeedsAChoiceAndADismissalGivesNothing) {
    TestWindow window;
    auto chosen = start(showInternetAccountPicker(window.dialogs(), twoAccounts()));
    auto* picker = dynamic_cast<InternetAccountPicker*>(window.dialogs().top());
    ASSERT_NE(picker, nullptr);
    // A row shows the name with the login in brackets, which tells apart accounts of the same
    // name.
    EXPECT_EQ(picker->list()->itemText(0), QStringLiteral("Mail (bob@example.com)"));
    EXPECT_FALSE(picker->okButton()->isEnabled());
    // Nothing is chosen at first, so OK is disabled; choosing row 1 enables it, and the answer is
    // that account's id, "7".
    picker->list()->setCurrentIndex(1);
    EXPECT_TRUE(picker->okButton()->isEnabled());
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(*chosen->value, std::optional(QStringLiteral("7")));

    auto dismissed = start(showInternetAccountPicker(window.dialogs(), twoAccounts()));
    // The first picker is finished, so its pointer must not be used again; the new dialog is
    // fetched from the host.
    picker = dynamic_cast<InternetAccountPicker*>(window.dialogs().top());
    // A row is chosen before the click outside to show that a choice without OK does not count as
    // an answer.
    picker->list()->setCurrentIndex(0);
    QTest::mouseClick(&window.dialogs(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    // A dismissal completes the await with an empty optional; it does not leave the caller
    // waiting.
    ASSERT_TRUE(dismissed->done);
    EXPECT_FALSE(dismissed->value->has_value());
}

// A dialog opened over another (a confirmation over a picker) dims the window once, not twice,
// and a press beside both still reaches only the top one.
TEST(Dialogs, ASecondDialogDimsTheWindowOnlyOnce) {
    TestWindow window;
    // A point beside both cards, where only the dimmed window shows. It serves both as the colour
    // sample and as the place to click.
    const QPoint corner(5, 5);
    auto picker = start(showInternetAccountPicker(window.dialogs(), twoAccounts()));
    settle();
    // The colour with one dialog open is the reference. If the second dialog dimmed the window as
    // well, the same pixel would come out darker.
    const QColor once = window.app->grab().toImage().pixelColor(corner);
    auto info = start(showInformationDialog(
        window.dialogs(), [] { return QStringLiteral("Pick it?"); }, [] { return QStringLiteral("Folder"); }));
    settle();
    // Both dialogs must be open here, or the equal colours below would prove nothing.
    ASSERT_EQ(window.dialogs().count(), 2);
    EXPECT_EQ(window.app->grab().toImage().pixelColor(corner), once);

    QTest::mouseClick(&window.dialogs(), Qt::LeftButton, {}, corner);
    settle();
    EXPECT_TRUE(info->done);
    EXPECT_FALSE(picker->done);
    EXPECT_EQ(window.dialogs().count(), 1);
}

TEST(Dialogs, ADialogOverAnotherIsACardOfItsOwnThatCutsNoRowOfTheOneBelow) {
    // The rows below, in the host's coordinates.
    using Rows = std::function<std::vector<QRect>(const QWidget& host)>;
    // fill returns a function instead of rectangles because the rows have no final position until
    // the dialog is open and laid out. The test calls it after both dialogs have settled.
    struct Case {
        const char* name;
        // Fills the dialog below with nine rows 44 px high.
        std::function<Rows(AlertDialog<bool>&)> fill;
    };
    const std::vector<Case> cases = {
        // Each row a control of its own, as the extensions' dialog shows its browsers.
        {"controls",
         [](AlertDialog<bool>& d) -> Rows {
             std::vector<QLabel*> rows;
             for (int i = 0; i < 9; ++i) {
                 auto* row = new QLabel(QStringLiteral("Browser %1").arg(i));
                 row->setFixedHeight(44);
                 d.frame().content()->addWidget(row);
                 rows.push_back(row);
             }
             // Captures the row pointers, so it may only be called while the dialog below exists.
             // mapTo needs the host to be an ancestor of the rows, which holds once the dialog is
             // open in it.
             return [rows](const QWidget& host) {
                 std::vector<QRect> rects;
                 for (auto* row : rows) rects.emplace_back(row->mapTo(&host, QPoint(0, 0)), row->size());
                 return rects;
             };
         }},
        // The rows of a list, as the folder picker shows its folders.
        {"list rows",
         [](AlertDialog<bool>& d) -> Rows {
             auto* list = new QListWidget();
             list->setSpacing(2);
             for (int i = 0; i < 9; ++i) {
                 auto* item = new QListWidgetItem(QStringLiteral("Folder %1").arg(i), list);
                 item->setSizeHint(QSize(200, 44));
             }
             // Allows 48 px for each 44 px row, to make room for the spacing, plus 4 px: 9 * 48 +
             // 4 = 436.
             list->setFixedHeight(9 * 48 + 4);
             d.frame().content()->addWidget(list);
             // visualItemRect counts from the list's viewport, so each rectangle is shifted by the
             // viewport's place in the host to be comparable with the card's geometry.
             return [list](const QWidget& host) {
                 std::vector<QRect> rects;
                 for (int i = 0; i < list->count(); ++i)
                     rects.push_back(
                         list->visualItemRect(list->item(i)).translated(list->viewport()->mapTo(&host, QPoint(0, 0))));
                 return rects;
             };
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow window;
        // Where the dialogs stand depends on the window's size, so it is fixed before either of
        // them opens.
        window.app->resize(1024, 720);
        settle();
        auto* below = new AlertDialog<bool>();
        below->frame().setTitle([] { return QStringLiteral("Below"); });
        const Rows rows = c.fill(*below);
        below->frame().addButton([] { return QStringLiteral("Close"); }, "text", [below] { below->cancel(); });
        auto first = start(window.dialogs().open(below));
        settle();
        auto question = start(showConfirmationDialog(
            window.dialogs(), [] { return QStringLiteral("Cancel"); }, [] { return QStringLiteral("Sure?"); },
            [] { return QStringLiteral("OK"); }));
        settle();
        auto* top = window.dialogs().top();
        ASSERT_NE(top, below);
        const QRect card = top->geometry();
        EXPECT_GE(card.width(), below->width());  // no row shows cut at the card's sides
        // QRect::bottom() is the last line inside, so bottom() + 1 is the first line below the
        // card. For a row from 100 to 143, an edge at 100 or 144 only touches it, while 101 to 143
        // would cut it.
        for (const QRect& r : rows(window.dialogs()))
            for (const int edge : {card.top(), card.bottom() + 1})
                EXPECT_FALSE(edge > r.top() && edge <= r.bottom()) << "row at " << r.top() << " cut at " << edge;
        // Its shadow falls on the dialog below: darker just under the card than elsewhere on it.
        const QImage shot = window.dialogs().grab().toImage();
        const int x = card.right() - 12;
        // Makes sure that the sample 2 px under the card still lands on the dialog below, not on
        // the dimmed window.
        ASSERT_GT(below->geometry().bottom(), card.bottom() + 3);
        // Both samples are in the same column: one 2 px under the card, the other 2 px above the
        // lower end of the dialog below, away from the shadow.
        EXPECT_LT(shot.pixelColor(x, card.bottom() + 2).lightness(),
                  shot.pixelColor(x, below->geometry().bottom() - 2).lightness());
        // Ends both waiting coroutines before the window goes out of scope.
        window.dialogs().cancelAll();
        settle();
    }
}

TEST(Dialogs, ButtonCaptionsAreInCapitalsUnlessAskedAsWritten) {
    struct Case {
        const char* name;
        CaptionCase cancelCase, confirmCase;
        QString cancelEn, confirmEn, cancelFr, confirmFr;
    };
    const std::vector<Case> cases = {
        {"both in capitals", CaptionCase::capitals, CaptionCase::capitals, "CANCEL", "REVOKE", "ANNULER", "RÉVOQUER"},
        {"confirm as written", CaptionCase::capitals, CaptionCase::asWritten, "CANCEL", "Revoke", "ANNULER",
         "Révoquer"},
        {"cancel as written", CaptionCase::asWritten, CaptionCase::capitals, "Cancel", "REVOKE", "Annuler", "RÉVOQUER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfirmationOptions options;
        options.cancelCase = c.cancelCase;
        options.confirmCase = c.confirmCase;
        // Built on its own, without a host or an await, since only the captions are checked. They
        // come from qtTrId inside functions, so they can be fetched again in another language.
        ConfirmationDialog dialog([] { return qtTrId("dialog_cancel"); }, [] { return QStringLiteral("Sure?"); },
                                  [] { return qtTrId("devices_revoke"); }, options);
        EXPECT_EQ(dialog.cancelButton()->text(), c.cancelEn);
        EXPECT_EQ(dialog.confirmButton()->text(), c.confirmEn);
        // Lasts until the end of this pass. The next case expects English captions again, so the
        // guard has to restore the language when it is destroyed.
        testing::LanguageGuard french(Language::fr);  // the case holds through a change of language
        EXPECT_EQ(dialog.cancelButton()->text(), c.cancelFr);
        EXPECT_EQ(dialog.confirmButton()->text(), c.confirmFr);
    }
}

TEST(Dialogs, UrlDialogCopiesTheAddressAsNotSensitive) {
    TestWindow window;
    std::vector<std::pair<QString, bool>> copies;
    // Replaces the real copying with a recorder. The co_return makes the lambda a coroutine, as
    // its Task return type requires.
    ClipboardButton::setCopier([&](QString value, bool sensitive) -> QCoro::Task<void> {
        copies.emplace_back(value, sensitive);
        co_return;
    });
    auto closed = start(showUrlDialog(window.dialogs(), QStringLiteral("https://pro.example/setup?x=1")));
    auto* dialog = dynamic_cast<UrlDialog*>(window.dialogs().top());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->copyButton()->toolTip(), QStringLiteral("Copy Url"));
    QTest::mouseClick(dialog->copyButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], std::make_pair(QStringLiteral("https://pro.example/setup?x=1"), false));
    const auto toasts = window.app->toasts().toasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(static_cast<KelvaroToastWidget*>(toasts[0])->text(), QStringLiteral("Url copied to clipboard"));
    // What the dialog is for is its main action: Enter copies too.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(copies.size(), 2u);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(closed->done);
    // The copier is set on the class, not on one button, and it refers to the local vector, so it
    // has to be removed before that vector is destroyed.
    ClipboardButton::setCopier({});
}

// Enter in a field that its dialog wires does what the field says, once: the main button is not
// pressed as well (a password would be checked twice). With the focus on no control, Enter
// presses the main button; on another button, that button.
TEST(Dialogs, EnterInAWiredFieldActsOnceElsewhereItPressesTheMainOrTheFocusedButton) {
    TestWindow window;
    auto* dialog = new AlertDialog<QString>();
    auto* field = new QLineEdit(dialog);
    dialog->frame().content()->addWidget(field);
    // Counters, not flags, so that a key press handled twice shows up as 2.
    int fieldEnters = 0, cancels = 0, saves = 0;
    QObject::connect(field, &QLineEdit::returnPressed, [&] { ++fieldEnters; });
    auto* cancel = dialog->frame().addButton([] { return QStringLiteral("Cancel"); }, "text", [&] { ++cancels; });
    dialog->frame().addButton([] { return QStringLiteral("Save"); }, "text", [&] { ++saves; });
    auto answer = start(window.dialogs().open(dialog));
    settle();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(fieldEnters, 1);
    EXPECT_EQ(saves, 0);
    // Focus on the dialog itself stands for "no control has the focus". Enter then presses Save,
    // the button added last, and not Cancel.
    dialog->setFocus();
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_EQ(saves, 1);
    cancel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_EQ(cancels, 1);
    // Enter on the focused Cancel button must not reach Save too, so the count stays at 1 from the
    // step before.
    EXPECT_EQ(saves, 1);
    // Tab goes round the dialog's controls only.
    for (int i = 0; i < 4; ++i) {
        // Four presses are one more than the field and the two buttons added above, so the focus
        // has to go past the last of them and come round.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
    }
    // The button handlers only count and close nothing, so the dialog is ended here to let the
    // await finish.
    dialog->cancel();
    settle();
    EXPECT_TRUE(answer->done);
}

// Builds a real PDF in memory, so the page under test has something it can parse and whose page
// count is known.
QByteArray twoPagePdf() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("first"));
    writer.newPage();
    painter.drawText(100, 100, QStringLiteral("second"));
    // Ending the painter finishes the document; read before this, the buffer would hold an
    // incomplete PDF.
    painter.end();
    return buffer.data();
}

TEST(Dialogs, DocumentPageRetriesAFailedDownload) {
    TestWindow window;
    int calls = 0;
    auto* page = new PDFView(
        QUrl(QStringLiteral("https://example.org/tos.pdf")), [] { return QStringLiteral("Terms"); },
        [&calls](QUrl) -> QCoro::Task<std::optional<QByteArray>> {
            // The first call throws and the second returns the document. The exception is kept in
            // the task and comes out where the page awaits it, so it must end in the failed status
            // and not escape.
            if (++calls == 1) throw std::runtime_error("no network");
            co_return twoPagePdf();
        });
    window.navigator().push(page);
    settle();
    EXPECT_EQ(page->status(), PDFView::Status::failed);
    QTest::mouseClick(page->retryButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->attempt(), 2);
    EXPECT_EQ(page->status(), PDFView::Status::shown);
    EXPECT_EQ(page->pageCount(), 2);
    // Page numbers start at 0, so 1 is the last of the two pages.
    page->showPage(1);
    EXPECT_EQ(page->currentPageIndex(), 1);
    page->showPage(2);  // past the end: stays
    EXPECT_EQ(page->currentPageIndex(), 1);
    QTest::mouseClick(page->closeButton(), Qt::LeftButton);
    // Only the root page is left. No settle() is needed, as the page is off the navigator's count
    // as soon as the click is handled.
    EXPECT_EQ(window.navigator().pageCount(), 1);
}

TEST(Dialogs, DocumentPageDropsTheAnswerOfAnOlderAttempt) {
    TestWindow window;
    // One entry per download, in the order started. Shared ownership keeps a completion alive for
    // both the test and the coroutine that waits on it.
    std::vector<std::shared_ptr<Completion<QByteArray>>> pending;
    auto* page = new PDFView(
        QUrl(QStringLiteral("https://example.org/p.pdf")), [] { return QString(); },
        [&pending](QUrl) -> QCoro::Task<std::optional<QByteArray>> {
            auto answer = std::make_shared<Completion<QByteArray>>();
            pending.push_back(answer);
            // After the wait, only the local answer is used, which lives in the coroutine's own
            // frame.
            co_return co_await *answer;
        });
    window.navigator().push(page);
    // Entry 0 comes from the push and entry 1 from this retry. Both downloads have started without
    // a settle(), as the next check requires.
    page->retry();  // a second attempt while the first still runs
    ASSERT_EQ(pending.size(), 2u);
    // An empty answer counts as a failed download, just as an exception does in the test above.
    pending[1]->complete(std::nullopt);  // the current attempt fails
    settle();
    EXPECT_EQ(page->status(), PDFView::Status::failed);
    // A valid document on purpose: if the page took it, the status would change to shown and the
    // last check would fail.
    pending[0]->complete(twoPagePdf());  // the older one answers late: ignored
    settle();
    EXPECT_EQ(page->status(), PDFView::Status::failed);
}

// Where a widget stands in the window, in the window's coordinates.
QRect rectInWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

TEST(Dialogs, AtTheSmallestWindowALongErrorScrollsTheContentAndTheButtonsStayInView) {
    TestWindow window;
    window.app->resize(App::kMinimumSize);
    settle();
    // A check whose refusal runs over many lines, as a translated exception text can.
    const QString longError = QStringList(150, QStringLiteral("This name cannot be used here.")).join(QLatin1Char(' '));
    // This validator refuses every text, so saving cannot close the dialog and Cancel is the way
    // out at the end.
    auto answer = start(showTextEditionDialog(
        window.dialogs(), [] { return QStringLiteral("Folder name"); }, {},
        [longError](const QString&) { return std::optional(longError); }));
    auto* dialog = dynamic_cast<TextEditDialog*>(window.dialogs().top());
    ASSERT_NE(dialog, nullptr);
    // Measured before any error is shown, as the base for the check that the dialog has grown.
    const int heightBefore = dialog->height();
    QTest::keyClicks(dialog->field(), QStringLiteral("Taxes"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    settle();
    // Stops the test if the error is not shown, because the size checks below would then say
    // nothing.
    ASSERT_EQ(dialog->errorText(), longError);

    // The dialog grew with its error up to the window's height, and no further.
    EXPECT_GT(dialog->height(), heightBefore);
    const QRect windowArea = window.app->rect();
    EXPECT_TRUE(windowArea.contains(rectInWindow(dialog)));
    // The field keeps its height; both buttons are shown whole inside the window; the content
    // scrolls instead.
    EXPECT_GE(dialog->field()->height(), dialog->field()->sizeHint().height());
    // Being visible is not enough, as a visible widget can still lie partly outside; each button
    // must also fit whole in both the window and the dialog.
    for (QPushButton* button : {dialog->cancelButton(), dialog->saveButton()}) {
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(windowArea.contains(rectInWindow(button)));
        EXPECT_TRUE(rectInWindow(dialog).contains(rectInWindow(button)));
    }
    EXPECT_TRUE(dialog->frame().scrollArea()->verticalScrollBar()->isVisible());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(answer->done);
    // Cancelling gives the inner empty optional, and the refused "Taxes" is not returned.
    EXPECT_EQ(*answer->value, std::nullopt);
}

}  // namespace
}  // namespace kelvaro
