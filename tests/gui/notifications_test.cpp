/*
 * Checks how long toasts stay, how they stack and replace each other, how they fade, how wide they
 * grow and where they stand on a page. The Toasts fixture puts an overlay on a bare window, posts
 * through KelvaroNotifications and reads the overlay's list back. Time runs on two separate
 * tracks: timers.advance() ends the stay of a toast, while its fade is an animation that a test
 * moves with setCurrentTime(). A toast leaves the list as soon as it is dismissed, but its widget
 * lives on until the fade out has ended. The last test uses a whole TestWindow instead, with pages
 * whose controls reach down to where the toasts appear.
 */
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/notifications/toast_overlay.h"

#include "gui/controls/buttons.h"
#include "gui/controls/search_footer.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"
#include "support/fake_clock.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QVariantAnimation>

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace std::chrono_literals;

// The order of the members matters: they are destroyed from last to first, so the timers outlive
// the window and the overlay made on it.
struct Toasts : ::testing::Test {
    testing::FakeTimerFactory timers;
    QWidget window;
    ToastOverlay* overlay = nullptr;
    KelvaroNotifications toasts;

    void SetUp() override {
        window.resize(1024, 720);
        overlay = new ToastOverlay(&window, timers);
        // Set by hand to 1024 x 720, the numbers from which the positions below are worked out.
        overlay->setGeometry(window.rect());
        toasts = KelvaroNotifications(overlay);
    }

    // Gives the texts from the lowest toast up, without those that are fading out. The cast is not
    // checked: it relies on the overlay holding nothing but KelvaroToastWidget.
    std::vector<QString> texts() const {
        std::vector<QString> out;
        for (auto* t : overlay->toasts()) out.push_back(static_cast<KelvaroToastWidget*>(t)->text());
        return out;
    }
};

// The limit lies between 49 and 50 characters. Both toasts are posted together: at 4999 ms both
// are there, 1 ms later the short one is gone, and 10 s after that the long one reaches its 15 s.
TEST_F(Toasts, StayFiveSecondsOrFifteenFromFiftyCharacters) {
    const QString short49(49, QLatin1Char('a'));
    const QString long50(50, QLatin1Char('b'));
    EXPECT_EQ(KelvaroNotifications::durationOf(short49), 5s);
    EXPECT_EQ(KelvaroNotifications::durationOf(long50), 15s);

    toasts.notifyWidgetMultiple({{short49, NotificationType::info}, {long50, NotificationType::error}});
    timers.advance(4999ms);
    EXPECT_EQ(texts().size(), 2u);
    timers.advance(1ms);
    EXPECT_EQ(texts(), std::vector<QString>{long50});
    timers.advance(10s);
    EXPECT_TRUE(texts().empty());
    QCoreApplication::processEvents();
}

TEST_F(Toasts, ASingleToastReplacesEverythingOnScreen) {
    toasts.notifyWidgetMultiple({{QStringLiteral("Items deleted"), NotificationType::success},
                                 {QStringLiteral("Cannot delete A"), NotificationType::error},
                                 {QStringLiteral("Cannot delete B"), NotificationType::error}});
    const auto stacked = overlay->toasts();
    ASSERT_EQ(stacked.size(), 3u);
    // Offsets are counted up from the bottom edge: 30 for the first toast, then 64 more for each
    // one above it.
    EXPECT_EQ(overlay->offsetOf(stacked[0]), 30);
    EXPECT_EQ(overlay->offsetOf(stacked[1]), 94);
    EXPECT_EQ(overlay->offsetOf(stacked[2]), 158);
    // Bottom centre, the first lowest.
    EXPECT_EQ(stacked[0]->geometry().bottom() + 1, 720 - 30);
    // QRect counts its last pixel in, so bottom() needs the + 1 above, and the centre of 1024
    // columns is 1023 / 2 = 511.
    EXPECT_EQ(stacked[0]->geometry().center().x(), (1024 - 1) / 2);

    toasts.success(QStringLiteral("Saved"));
    toasts.error(QStringLiteral("Failed"));
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("Failed")});
    // The new toast takes the lowest place at once, and does not queue above those that are
    // leaving.
    EXPECT_EQ(overlay->offsetOf(overlay->toasts()[0]), 30);
    timers.advance(5s);
    EXPECT_TRUE(texts().empty());
    QCoreApplication::processEvents();
}

TEST_F(Toasts, ComeAndGoWithA250MsFade) {
    const auto opacity = [](QWidget* toast) {
        return static_cast<QGraphicsOpacityEffect*>(toast->graphicsEffect())->opacity();
    };
    // Jumps to the end of the running fade, then carries out the deletions it asked for. Deferred
    // deletions have to be sent explicitly, as no event loop is running in the test.
    const auto finish = [](QWidget* toast) {
        QVariantAnimation* fade = ToastOverlay::fadeOf(toast);
        // ASSERT returns from the lambda only, so the test itself goes on after a failure here.
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->duration(), 250);
        fade->setCurrentTime(fade->duration());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    toasts.success(QStringLiteral("Saved"));
    // A QPointer turns null when its widget is deleted, so the test can see the end of a toast
    // without reading freed memory.
    QPointer<QWidget> saved = overlay->toasts().at(0);
    EXPECT_EQ(opacity(saved), 0.0);
    finish(saved);
    EXPECT_EQ(opacity(saved), 1.0);
    EXPECT_EQ(ToastOverlay::fadeOf(saved), nullptr);

    // Replaced half way through its fade in: it fades out from there while the new one comes.
    toasts.error(QStringLiteral("Failed"));
    QPointer<QWidget> failed = overlay->toasts().at(0);
    EXPECT_EQ(ToastOverlay::fadeOf(saved)->endValue().toDouble(), 0.0);
    finish(saved);
    EXPECT_TRUE(saved.isNull());
    // Half of the 250 ms, so this toast is only partly visible when the next one replaces it.
    ToastOverlay::fadeOf(failed)->setCurrentTime(125);
    toasts.info(QStringLiteral("Copied"));
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("Copied")});
    // The fade out has to start from the opacity reached so far, or the toast would jump in
    // brightness before it goes.
    EXPECT_EQ(ToastOverlay::fadeOf(failed)->startValue().toDouble(), opacity(failed));
    EXPECT_GT(opacity(failed), 0.0);
    EXPECT_FALSE(failed->isHidden());
    finish(failed);
    EXPECT_TRUE(failed.isNull());

    // At the end of its time too.
    QPointer<QWidget> copied = overlay->toasts().at(0);
    timers.advance(5s);
    EXPECT_TRUE(texts().empty());
    // The stay is over and the text has left the list, but the widget must still exist in order to
    // fade.
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(ToastOverlay::fadeOf(copied)->endValue().toDouble(), 0.0);
    finish(copied);
    EXPECT_TRUE(copied.isNull());
}

// Entries are merged by their text: "Same" keeps the place of its first entry and takes the kind
// of its last, so "Other" stands second, at 94.
TEST_F(Toasts, ATextGivenTwiceInOneStackShowsOnceWithTheLastKind) {
    toasts.notifyWidgetMultiple({{QStringLiteral("Same"), NotificationType::success},
                                 {QStringLiteral("Other"), NotificationType::info},
                                 {QStringLiteral("Same"), NotificationType::error}});
    const auto shown = overlay->toasts();
    ASSERT_EQ(shown.size(), 2u);
    auto* first = static_cast<KelvaroToastWidget*>(shown[0]);
    EXPECT_EQ(first->text(), QStringLiteral("Same"));
    EXPECT_EQ(first->type(), NotificationType::error);
    EXPECT_EQ(overlay->offsetOf(shown[1]), 94);
}

TEST_F(Toasts, TakeTheWidthTheirTextNeedsUpToABound) {
    // Each text: how many lines it may take at most.
    const struct {
        const char* text;
        int maxLines;
    } cases[] = {
        {"Saved", 1},
        {"Your account has been saved in the folder Personal.", 1},
        {"The password could not be set: the server answered with an error that the program does not know.", 3},
    };
    // Carries the width from one case to the next, so the cases must stay sorted from short to
    // long. The comparison is strict: two texts that both reached 480 would fail it.
    int previousWidth = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        KelvaroToastWidget toast(QString::fromUtf8(c.text), NotificationType::info);
        const int lineHeight = QFontMetrics(toast.font()).lineSpacing();
        QLabel* label = nullptr;
        // The toast can hold labels without text, so the message is found as the one that has
        // some.
        for (auto* l : toast.findChildren<QLabel*>())
            if (!l->text().isEmpty()) label = l;
        ASSERT_NE(label, nullptr);
        // The height is what the text needs once wrapped at the label's real width; two pixels a
        // line are allowed over the spacing of the font.
        EXPECT_LE(label->heightForWidth(label->width()), c.maxLines * (lineHeight + 2));
        EXPECT_GT(toast.width(), previousWidth);  // a longer text, a wider toast
        EXPECT_LE(toast.width(), 480);
        previousWidth = toast.width();
    }
}

// The font goes from 14 to 12 pixels, and a text that is still too long is cut. The 400 repeats
// make 2000 characters. The ending is the single character U+2026, not three dots.
TEST_F(Toasts, AVeryLongTextShrinksThenEndsWithAnEllipsis) {
    KelvaroToastWidget shortToast(QStringLiteral("Saved"), NotificationType::success);
    EXPECT_EQ(shortToast.fontPixelSize(), 14);
    const QString endless = QStringLiteral("word ").repeated(400);
    KelvaroToastWidget longToast(endless, NotificationType::warning);
    EXPECT_EQ(longToast.fontPixelSize(), 12);
    QString shown;
    for (auto* l : longToast.findChildren<QLabel*>())
        if (!l->text().isEmpty()) shown = l->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_LT(shown.size(), endless.size());
}

// A form whose fields run down to its bar of actions, as the account form's do.
class FieldsDownToTheBar final : public Page {
public:
    // withBack: a step of a wizard, whose bar also holds "Back" at its left.
    explicit FieldsDownToTheBar(bool withBack = false) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        auto* body = new QWidget(scroll);
        auto* fields = new QVBoxLayout(body);
        // Enough fields to fill the scroll area, so that some of them stand right above the bar.
        for (int i = 0; i < 30; ++i) fields->addWidget(new QLineEdit(body));
        scroll->setWidget(body);
        column->addWidget(scroll, 1);
        save = addMainActionBar(column, this, [] { return QStringLiteral("Save"); });
        if (withBack) {
            // addMainActionBar returns the button and not the bar, so the bar is found by climbing
            // the parents of the button.
            for (QWidget* w = save; w; w = w->parentWidget())
                if (auto* bar = qobject_cast<MainActionBar*>(w)) bar->setBack(new QPushButton(QStringLiteral("Back")));
        }
    }
    QPushButton* save = nullptr;
};

// A list over its search bar.
class ListOverASearchBar final : public Page {
public:
    ListOverASearchBar() {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // The stretch pushes the search bar to the bottom edge, where the toasts come up.
        column->addStretch(1);
        footer = new SearchFooter({}, this);
        column->addWidget(footer);
    }
    SearchFooter* footer = nullptr;
};

// A toast hides no field of the page and no control of its bar, and it stands in the same place
// whether a dialog is open over the page or not.
TEST(ToastPlace, OverNoFieldAndInOnePlaceWithOrWithoutADialog) {
    using testing::settle;
    using testing::start;
    struct Case {
        const char* name;
        // A function, so that the page is not built along with the table.
        std::function<Page*()> page;
    };
    for (const Case& c : {Case{"form", [] { return new FieldsDownToTheBar(); }},
                          Case{"wizard step", [] { return new FieldsDownToTheBar(true); }},
                          Case{"list", [] { return new ListOverASearchBar(); }}}) {
        SCOPED_TRACE(c.name);
        testing::TestWindow window(c.page);
        Page* page = window.navigator().currentPage();
        // Posts one error and gives its rectangle in window coordinates, or an empty one if no
        // toast came up. The text is the same on each call, so the rectangles can be compared
        // whole.
        const auto shown = [&] {
            window.services().toasts().error(QStringLiteral("An error occured."));
            settle();
            const auto toasts = window.app->toasts().toasts();
            return toasts.empty()
                       ? QRect()
                       : QRect(toasts.front()->mapTo(window.app.get(), QPoint(0, 0)), toasts.front()->size());
        };
        const QRect alone = shown();
        ASSERT_FALSE(alone.isEmpty());
        for (QWidget* w : page->findChildren<QWidget*>()) {
            // Only fields and buttons count: the containers around them fill the page and would
            // meet the toast anyway.
            const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w);
            if (!control || !w->isVisible()) continue;
            // visibleRegion() leaves out what the scroll area clips, so a field scrolled out of
            // view cannot fail the check. It is in the widget's own coordinates and has to be
            // moved into those of the window.
            const QRect seen = w->visibleRegion().boundingRect().translated(w->mapTo(window.app.get(), QPoint(0, 0)));
            EXPECT_FALSE(seen.intersects(alone)) << w->metaObject()->className() << " at " << seen.y();
        }
        // The dialog stays open while the second toast is placed; cancelAll() ends it before the
        // stack is measured.
        auto asked = start(showTextEditionDialog(window.dialogs(), [] { return QStringLiteral("Name"); }));
        settle();
        EXPECT_EQ(shown(), alone);
        window.dialogs().cancelAll();
        settle();

        // Stacked toasts: the lowest in that place, the others apart from it and from each other.
        window.app->toasts().dismissAll();
        window.services().toasts().notifyWidgetMultiple({{QStringLiteral("Items deleted"), NotificationType::success},
                                                         {QStringLiteral("Mail"), NotificationType::error},
                                                         {QStringLiteral("Blog"), NotificationType::error}});
        settle();
        const auto stacked = window.app->toasts().toasts();
        ASSERT_EQ(stacked.size(), 3u);
        // Only the bottom edge is compared, since these texts differ from the one above and so may
        // the sizes.
        EXPECT_EQ(stacked[0]->geometry().bottom(), alone.bottom());
        for (std::size_t i = 0; i < stacked.size(); ++i)
            for (std::size_t j = i + 1; j < stacked.size(); ++j)
                EXPECT_FALSE(stacked[i]->geometry().intersects(stacked[j]->geometry())) << i << " and " << j;
    }
}

}  // namespace
}  // namespace kelvaro
