// The update dialog, the emergency banner, the support dialog and the rating question.
#include "../gui_test_support.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/stories/device_environment/forwarding_error_reporter.h"
#include "gui/app_updates/app_update_dialog.h"
#include "gui/emergency/emergency_message_banner.h"
#include "gui/frame/banner_container.h"
#include "gui/l10n/localization.h"
#include "gui/support/support_dialogs.h"

#include "business_logic/services/helpers/url_launcher.h"
#include "support/recording_error_reporter.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// Sends the key straight to the target, so the test does not depend on keyboard focus, and settles
// so that callers can check the effect at once.
void pressEscape(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    settle();
}

// Labels come first, then push buttons. isVisibleTo(root) asks whether a widget would show if root
// were shown, so explicitly hidden parts are left out even when root itself is not on screen.
QString allText(QWidget* root) {
    QStringList texts;
    for (auto* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root)) texts << label->text();
    for (auto* button : root->findChildren<QPushButton*>())
        if (button->isVisibleTo(root)) texts << button->text();
    // The separator keeps a search from matching across the texts of two neighbouring widgets.
    return texts.join(QStringLiteral(" | "));
}

}  // namespace

// Both rounds use the same versions and differ only in the blocking flag, so any difference in the
// dialog comes from that flag.
TEST(AppUpdateDialogTest, BlockingOrNotDecidesTheTextsTheButtonsAndWhetherItCloses) {
    for (const bool blocking : {false, true}) {
        SCOPED_TRACE(blocking ? "blocking" : "available");
        TestWindow w;
        int updates = 0;
        auto* dialog = new ForceAppUpdate({"7.4.1", "7.5.0", blocking}, [&] { ++updates; });
        // The open call stays pending while the dialog is up; outcome->done tells whether it has
        // finished.
        auto outcome = start(w.dialogs().open(dialog));
        settle();
        const QString text = allText(dialog);
        EXPECT_TRUE(text.contains(blocking ? "Please update Kelvaro" : "A new version of Kelvaro is available"));
        EXPECT_TRUE(text.contains("Current version: 7.4.1"));
        EXPECT_TRUE(text.contains("Expected minimum version: 7.5.0"));
        // The blocking form has no later button at all, so laterButton() is null there and must
        // not be dereferenced.
        EXPECT_EQ(dialog->laterButton() != nullptr, !blocking);

        // "UPDATE" keeps the dialog open.
        dialog->updateButton()->click();
        settle();
        EXPECT_EQ(updates, 1);
        EXPECT_FALSE(outcome->done);

        pressEscape(&w.dialogs());
        EXPECT_EQ(outcome->done, !blocking);
        // Escape has left the blocking dialog open, so its pending call is ended here before the
        // window goes out of scope.
        if (blocking) w.dialogs().cancelAll();
        settle();
    }
}

TEST(AppUpdateDialogTest, TheServiceShowsOneDialogAtATime) {
    TestWindow w;
    auto timers = std::make_shared<FakeTimerFactory>();
    // The running version 6.0.0 lies above the minimum 1.0.0 and below the most recent 9.0.0, so
    // the update is offered without being forced. That is why the dialog has a later button to
    // click below.
    auto stories = std::make_shared<AppUpdateStories>(AppUpdateStories::Dependencies{
        []() -> QCoro::Task<AppVersionInformationsDto> {
            AppVersionInformationsDto dto;
            dto.minimumAllowedAppVersion = "1.0.0";
            dto.mostRecentVersionByPlatform.insert("linux", QStringLiteral("9.0.0"));
            dto.appVersionCheckIntervalInMinutes = 60;
            co_return dto;
        },
        timers, "6.0.0", [] { return false; }, nullptr, "https://kelvaro.test/download",
        std::make_shared<RecordingErrorReporter>(), std::make_shared<DeviceIndicators>()});
    AppUpdateDialogService service(*w.app, stories);
    service.usePeriodicAppVersionCheck();
    settle();
    EXPECT_TRUE(service.dialogOpen());
    // dialogOpen() could not reveal a second dialog, so the widgets themselves are counted.
    EXPECT_EQ(w.dialogs().findChildren<ForceAppUpdate*>().size(), 1);
    stories->onShowAppUpdateDialog({"6.0.0", "9.0.0", false});  // a tick while it is open
    settle();
    EXPECT_EQ(w.dialogs().findChildren<ForceAppUpdate*>().size(), 1);
    w.dialogs().findChildren<ForceAppUpdate*>().front()->laterButton()->click();
    settle();
    EXPECT_FALSE(service.dialogOpen());
    // The same versions as before: having answered "later" must not block a new request once the
    // first dialog is closed.
    stories->onShowAppUpdateDialog({"6.0.0", "9.0.0", false});
    settle();
    EXPECT_TRUE(service.dialogOpen());
    w.dialogs().cancelAll();
    settle();
}

TEST(EmergencyBannerTest, TextFallbacksAndWhichLinksOpen) {
    // The language is shared by the whole process, so it is set here rather than left to whatever
    // an earlier test chose.
    Localization::instance().setLanguage(Language::en);
    auto message = [](QString fr, QString en) {
        EmergencyMessage m;
        m.texts = {{"fr", fr}, {"en", en}};
        return m;
    };
    EXPECT_EQ(EmergencyMessageBanner::textOf(message("Panne", "Outage"), "fr"), "Panne");
    // An empty text counts as missing: French is asked for, but the English text is given. With
    // both empty, the banner falls back to its own sentence.
    EXPECT_EQ(EmergencyMessageBanner::textOf(message("", "Outage"), "fr"), "Outage");
    EXPECT_EQ(EmergencyMessageBanner::textOf(message("", ""), "en"),
              "The Kelvaro team is currently working on the resolution of an incident.");

    const std::pair<const char*, bool> links[] = {
        {"https://status.kelvaro.test/incident", true},
        {"http://status.kelvaro.test", true},
        {"HTTPS://status.kelvaro.test", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"kelvaro://pro-setup?url=x", false},
        {"https://", false},
        {"not a link", false},
        // A space or stray "%" in the path or query is encoded; a bad host or port is no link.
        {"https://status.kelvaro.test/incident report?lang=en fr", true},
        {"https://status.kelvaro.test/100%", true},
        {"https://status kelvaro.test/incident", false},
        {"https://status.kelvaro.test:99999/incident", false},
    };
    for (const auto& [link, openable] : links)
        EXPECT_EQ(EmergencyMessageBanner::isOpenableLink(link), openable) << link;
}

TEST(EmergencyBannerTest, OpenClosedAndGoneFollowTheState) {
    TestWindow w;
    Observable<EmergencyMessageBannerState> state;
    int toggles = 0;
    QStringList opened;
    // The toggle callback writes the flipped state back into the observable, and the banner is
    // expected to follow that change.
    auto* banner = new EmergencyMessageBanner(state, {[&] {
                                                          state.setValue(state.value().toggled());
                                                          ++toggles;
                                                      },
                                                      [&](QString url) { opened << url; }});
    w.app->banners().addBanner(banner);
    settle();
    // The default state carries no message, so the banner is added but stays hidden.
    EXPECT_FALSE(banner->isVisible());

    EmergencyMessage m;
    m.texts = {{"fr", "Incident en cours"}, {"en", "Incident in progress"}};
    m.link = QStringLiteral("https://status.kelvaro.test");
    state.setValue({true, m});
    settle();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->messageLabel()->text(), "Incident in progress");
    EXPECT_TRUE(banner->linkButton()->isVisible());
    // An upper bound for the open banner; the closed one is checked for exactly 48 below.
    EXPECT_LE(banner->height(), 164);
    banner->linkButton()->click();
    EXPECT_EQ(opened, QStringList{"https://status.kelvaro.test"});

    banner->toggleButton()->click();
    settle();
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(banner->height(), 48);
    EXPECT_FALSE(banner->messageLabel()->isVisible());

    // A link of another scheme is neither shown nor opened.
    m.link = QStringLiteral("javascript:alert(1)");
    // The click above left the banner closed. Setting the state to open again makes sure the link
    // button is hidden because of its scheme and not because the banner is closed.
    state.setValue({true, m});
    settle();
    EXPECT_FALSE(banner->linkButton()->isVisible());

    // Only the language changes, not the state, so the banner has to choose its text again by
    // itself.
    Localization::instance().setLanguage(Language::fr);
    settle();
    EXPECT_EQ(banner->messageLabel()->text(), "Incident en cours");
    // Puts the shared language back so that later tests do not inherit French.
    Localization::instance().setLanguage(Language::en);

    state.setValue({});
    settle();
    EXPECT_FALSE(banner->isVisible());
}

// A banner made while its message is already open (the state is restored before the window
// shows) must still fit its message: one line and the link, with nothing to scroll.
TEST(EmergencyBannerTest, AShortMessageFitsWithoutScrolling) {
    TestWindow w;
    EmergencyMessage m;
    m.texts = {{"en", "Synchronisation is interrupted for some users since 9:40."}};
    m.link = QStringLiteral("https://status.kelvaro.test");
    Observable<EmergencyMessageBannerState> state({true, m});
    // The link callback is left empty because this test only measures the button and never clicks
    // it.
    auto* banner = new EmergencyMessageBanner(state, {[&] { state.setValue(state.value().toggled()); }, {}});
    w.app->banners().addBanner(banner);
    settle();
    // An assertion that stops the test, since the position of a hidden button would say nothing
    // about the layout.
    ASSERT_TRUE(banner->linkButton()->isVisible());
    auto* scroll = banner->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    // The button's corner is mapped into the viewport's coordinates so both rectangles share one
    // origin. A button that is even partly cut off then fails the check.
    const QRect link(banner->linkButton()->mapTo(scroll->viewport(), QPoint(0, 0)), banner->linkButton()->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(link));
}

namespace {

// Records the links it is asked to open instead of handing them to the system. The coroutine never
// suspends, so the entry is present as soon as the call has run.
class CountingLauncher final : public UrlLauncher {
public:
    QCoro::Task<void> openUrl(QUrl url) override {
        opened << url;
        co_return;
    }
    QList<QUrl> opened;
};

}  // namespace

TEST(SupportDialogTest, ShowsTheContextAndSendsThePrefilledMail) {
    TestWindow w;
    auto launcher = std::make_shared<CountingLauncher>();
    QStringList copied;
    // Each dependency answers at once with a fixed value, so the context text and the mail body
    // can be compared literally. "uuid-7", "PC" and "log line" all turn up again in the checks
    // below.
    auto stories = std::make_shared<SupportStories>(SupportStories::Dependencies{
        []() -> QCoro::Task<DeviceMetadata> {
            co_return DeviceMetadata{"linux", "Debian 12", "PC", "desk", InstallType::msi};
        },
        []() -> QCoro::Task<QString> { co_return QStringLiteral("uuid-7"); }, [] { return std::optional<QString>(); },
        "6.0.0", []() -> QCoro::Task<QString> { co_return QStringLiteral("log line"); },
        [&](std::optional<QString> text, bool, PlainCallbacks cb) -> QCoro::Task<void> {
            // The copy function records the text and reports success through the callback, as its
            // caller receives the outcome that way and not as a return value.
            copied << text.value_or(QString());
            cb.onSuccess();
            co_return;
        },
        launcher, "support@kelvaro.test", "www.kelvaro.test", SupportStories::kDefaultMaxLogsInMail, QString(),
        std::make_shared<DeviceIndicators>(), std::make_shared<ForwardingErrorReporter>()});
    auto* dialog = new SupportInfoDialog(stories, w.services());
    auto outcome = start(w.dialogs().open(dialog));
    settle();
    EXPECT_TRUE(dialog->contextLabel()->text().contains("Device UUID: uuid-7"));
    EXPECT_TRUE(allText(dialog).contains("support@kelvaro.test."));

    dialog->mailButton()->click();
    settle();
    // Stops the test here when no mail link was opened, because the next line reads the first
    // entry.
    ASSERT_EQ(launcher->opened.size(), 1);
    // The mail text travels percent-encoded in the link's query; full decoding brings back the
    // line breaks that the comparisons expect.
    const QString body = QUrlQuery(launcher->opened[0].query()).queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith("Hello,\n[Your message here]\n\n\nDevice type: PC")) << body.toStdString();
    EXPECT_TRUE(body.endsWith("Here are the app's logs:\n\nlog line")) << body.toStdString();

    dialog->copyLogsButton()->click();
    settle();
    EXPECT_EQ(copied, QStringList{"log line"});
    // Checks that the loading state has been released once the mail and copy actions are over.
    EXPECT_FALSE(w.loading.value().loading);
    w.dialogs().cancelAll();
    settle();
}

TEST(RatingDialogTest, AnswersAndCannotBeDismissed) {
    // Each answer gets its own window and dialog, since one click ends the dialog.
    for (const bool rate : {false, true}) {
        TestWindow w;
        auto* dialog = new RatingDialog(true);
        auto outcome = start(w.dialogs().open(dialog));
        settle();
        EXPECT_TRUE(allText(dialog).contains("Kelvaro is free."));
        pressEscape(&w.dialogs());
        // Escape must leave the question open, whichever answer follows.
        EXPECT_FALSE(outcome->done);
        (rate ? dialog->rateButton() : dialog->laterButton())->click();
        settle();
        // The value is only meaningful once the dialog has finished, so the test stops here
        // otherwise.
        ASSERT_TRUE(outcome->done);
        // Two optionals are nested: the outer one says that a result arrived, the inner one that
        // it holds an answer. For the later button the expected result is therefore a present
        // false, which differs from no answer.
        EXPECT_EQ(outcome->value, std::optional<std::optional<bool>>(rate));
    }
}
