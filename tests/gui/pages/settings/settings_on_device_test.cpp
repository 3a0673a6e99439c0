// The settings pages over a simulated device, wired as the program wires them: the auto-lock
// delay chosen on the page locks the vault after it, the secure clipboard switched off lets a
// copy stay, the export writes the file, renaming and removal reach the vault list, and the
// pages follow a language change.
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "gui/pages/settings/global_settings.h"
#include "gui/pages/settings/settings_dialogs.h"
#include "gui/pages/settings/settings_rows.h"
#include "gui/pages/settings/settings_wiring.h"
#include "gui/pages/settings/vault_settings.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/stories/autolock/autolock_stories.h"
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/session/session_stories.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "support/run_task.h"
#include "support/simulated_device.h"
#include "support/temp_dir.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

using std::chrono::seconds;

// Drives the settings pages and their view models against the stories of a simulated device. SetUp
// makes the vault, selects it and loads its auto-lock and clipboard preferences; ports() then ties
// these to a window, and a test overwrites single ports to script an answer or record a call. Taps
// and clicks start asynchronous work, so outcomes are awaited with spinUntil, or with settle where
// nothing should happen. The screen capture test at the end does without the fixture and builds
// its own bare device and fake timers.
class SettingsOnDevice : public ::testing::Test {
protected:
    void SetUp() override {
        vault = device.createVault(QStringLiteral("Perso"));
        index = vault->publicDescription().index;
        // The two stories below are given no vault index, so the current vault has to be set
        // before they run.
        device.env->roots->setCurrentVault(index, false);
        runTask(storyInitAutolockDelay(device.env));
        clipboard = std::make_shared<SecureClipboardPreferenceStories>(device.env);
        runTask(clipboard->useVaultClipboardPreference());
    }

    // Builds a new set on each call, so a test can overwrite members of its own copy. The default,
    // empty window suits tests that supply the dialog and toast ports themselves. Opening the
    // password page is reduced to a counter.
    VaultSettingsPorts ports(const WindowServices& window = {}) {
        return vaultSettingsPorts({device.env, window, clipboard, [this] { ++passwordPageOpenings; }});
    }

    // The vault settings page pushed over an empty home, as the vault screen's button pushes it.
    VaultSettingsScreen* open(TestWindow& window, VaultSettingsPorts vaultPorts) {
        auto* page = new VaultSettingsScreen(std::move(vaultPorts), GlobalSettingsPorts{});
        window.navigator().push(page);
        // Lets pending updates run, so the caller gets a page that has already taken in the
        // vault's state.
        settle();
        return page;
    }

    // Waits until the top dialog is a D, and returns null if none comes in time, so callers must
    // check the result. The cast is repeated because the wait yields only a bool. If a D is
    // already on top, it is returned at once.
    template <typename D>
    D* topDialog(TestWindow& window) {
        return spinUntil([&] { return dynamic_cast<D*>(window.dialogs().top()) != nullptr; })
                   ? dynamic_cast<D*>(window.dialogs().top())
                   : nullptr;
    }

    // Declared before the device that is built on it: members are constructed in this order and
    // destroyed in reverse.
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;
    std::int64_t index = 0;
    // Shared with the ports, so the page's switch and the tests look at the same preference.
    std::shared_ptr<SecureClipboardPreferenceStories> clipboard;
    int passwordPageOpenings = 0;
};

TEST_F(SettingsOnDevice, TheChosenAutolockDelayLocksTheVaultAfterIt) {
    TestWindow window([] { return new Page(); });
    auto* page = open(window, ports(window.services()));
    QComboBox* box = page->autolockBox();
    EXPECT_EQ(box->currentText(), "30min");
    const int oneMinute = box->findText("1min");
    ASSERT_GE(oneMinute, 0);
    box->setCurrentIndex(oneMinute);
    // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so the signal is
    // emitted by hand.
    emit box->activated(oneMinute);
    // The notifier holds seconds: "1min" becomes 60.
    ASSERT_TRUE(spinUntil([&] { return device.env->autolockDelayStates->autolockDelayNotifier.value() == 60; }));
    EXPECT_EQ(box->currentText(), "1min");

    Observable<bool> visible{false};
    // Created once the delay is 60, so the whole chosen delay lies ahead of the timer.
    AutolockTimerEffect effect(
        device.env, [] {}, visible);
    // Fake time moves only when advanced: after 59 seconds the vault must still be open, and one
    // more reaches the 60 exactly.
    network.timers->advance(seconds(59));
    EXPECT_TRUE(vault->isUnlocked());
    network.timers->advance(seconds(1));
    EXPECT_TRUE(spinUntil([&] { return !vault->isUnlocked(); }));
}

TEST_F(SettingsOnDevice, AProServersMaximumDisablesTheLongerDelaysAndSaysWhy) {
    TestWindow window([] { return new Page(); });
    auto* page = open(window, ports(window.services()));
    EXPECT_FALSE(page->autolockLimitNote()->isVisibleTo(page));
    // Both values are in seconds: a delay of 1800, or 30min, and a maximum of 3600, or 1h. The
    // entry "3h" means 10800, which is over the maximum, so it and the longer ones are disabled
    // while "1h" itself stays available.
    device.env->autolockDelayStates->setVaultDelays(index, {1800, 3600});
    settle();

    // The enabled flag and the font belong to the model's items, not to the combo box. The cast
    // gives null for any other kind of model.
    auto* model = qobject_cast<QStandardItemModel*>(page->autolockBox()->model());
    ASSERT_TRUE(model);
    QStringList disabled;
    for (int row = 0; row < model->rowCount(); ++row)
        if (!model->item(row)->isEnabled()) disabled << model->item(row)->text();
    EXPECT_EQ(disabled, QStringList({"3h", "6h", "12h"}));
    // Bold marks the delay in force, here 1800 seconds.
    EXPECT_TRUE(model->item(page->autolockBox()->findText("30min"))->font().bold());
    // As the list draws them: the longer delays faint (20 % opacity), the others in full.
    page->autolockBox()->showPopup();
    settle();
    QAbstractItemView* list = page->autolockBox()->view();
    // visualRect answers in viewport coordinates, so the picture is taken of the viewport and not
    // of the whole view.
    const QImage drawn = list->viewport()->grab().toImage();
    // Gives the lowest grey value within an entry's row, 0 being black and 255 white. On a light
    // background that is the text's own shade: black at 20 % opacity over white comes to about
    // 204, well above the 170 asked for below, while text in full stays under 120.
    const auto darkest = [&](const QString& text) {
        const QRect rect = list->visualRect(model->index(page->autolockBox()->findText(text), 0));
        int least = 255;
        // The bottom and right of a QRect are the last pixels inside it, so both loops include
        // them.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) least = std::min(least, qGray(drawn.pixel(x, y)));
        return least;
    };
    EXPECT_LT(darkest("1h"), 120);
    EXPECT_GT(darkest("12h"), 170);
    page->autolockBox()->hidePopup();
    EXPECT_TRUE(page->autolockLimitNote()->isVisibleTo(page));
    // The note names the maximum, 3600 seconds, as "1h".
    EXPECT_TRUE(page->autolockLimitNote()->text().contains("1h"));

    // A disabled entry reached anyway (keyboard, script) changes nothing.
    page->viewModel().chooseAutolockDelay(21600);
    settle();
    EXPECT_EQ(device.env->autolockDelayStates->autolockDelayNotifier.value(), 1800);
}

TEST_F(SettingsOnDevice, WithTheSecureClipboardOffACopyStays) {
    TestWindow window([] { return new Page(); });
    auto* page = open(window, ports(window.services()));
    ASSERT_TRUE(page->secureClipboardSwitch()->isChecked());
    QTest::mouseClick(page->secureClipboardSwitch(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !clipboard->shouldUseSecureClipboardState().value(); }));
    EXPECT_FALSE(page->secureClipboardSwitch()->isChecked());
    // A fresh persistor reads the device's settings, which shows that the choice was stored and
    // not just held in memory.
    SecureClipboardPrefPersistor stored(device.env->settings);
    EXPECT_FALSE(runTask(stored.isSecureClipboardActivated(index)));

    // The copy story as the program wires it: the preference decides whether the copy expires.
    std::optional<bool> expiring;
    ElementStoryServices services;
    // Reads the preference at the time of the copy, so a later change of the switch counts at
    // once.
    services.shouldUseSecureClipboard = [this] { return clipboard->shouldUseSecureClipboardState().value(); };
    services.copy = [&](QString, bool, bool useSecureClipboard) -> QCoro::Task<void> {
        expiring = useSecureClipboard;
        co_return;
    };
    runTask(storyCopyToClipboard(device.env, services, QStringLiteral("pw-1"), true, {}));
    // An empty optional does not equal false, so this also fails if the copy was never made.
    EXPECT_EQ(expiring, false);

    // Tapping the line turns it back on.
    static_cast<SettingsRow*>(page->secureClipboardSwitch()->parentWidget())->tap();
    EXPECT_TRUE(spinUntil([&] { return clipboard->shouldUseSecureClipboardState().value(); }));
}

TEST_F(SettingsOnDevice, ExportsTheVaultAsCsvToTheChosenFile) {
    runTask(storyAddInternetAccount(device.env, {"Mail", "me", "pw-1", std::nullopt, "0_0", std::nullopt, {}}, {}));
    TempDir dir;
    const QString path = dir.file("out.csv");
    QString askedTitle, askedName;
    TestWindow window([] { return new Page(); });
    auto vaultPorts = ports(window.services());
    // Answers in place of the file dialog and keeps the title and the suggested name for the
    // checks below.
    vaultPorts.chooseSavePath = [&](QString title, QString fileName, QString) -> QCoro::Task<std::optional<QString>> {
        askedTitle = title;
        askedName = fileName;
        co_return path;
    };
    auto* page = open(window, std::move(vaultPorts));
    page->exportRow()->tap();
    auto* formats = topDialog<ExportFormatDialog>(window);
    ASSERT_TRUE(formats);
    QStringList order;
    // A button's text has several lines; section keeps the first, which names the format.
    for (const auto& [format, button] : formats->entries()) order << button->text().section('\n', 0, 0);
    EXPECT_EQ(order, QStringList({"XLSX", "CSV", "JSON", "PDF"}));
    // Index 1 is CSV, by the order checked just above.
    QTest::mouseClick(formats->entries()[1].second, Qt::LeftButton);

    ASSERT_TRUE(spinUntil([&] { return QFile::exists(path); }));
    EXPECT_EQ(askedTitle, "Kelvaro CSV export");
    // Only the beginning and the extension are compared; the part between them is left open.
    EXPECT_TRUE(askedName.startsWith("Kelvaro-export-") && askedName.endsWith(".csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("Mail"));
    EXPECT_TRUE(text.contains("pw-1"));
}

TEST_F(SettingsOnDevice, ExportReactionsTellTheUserWhatHappened) {
    struct Case {
        const char* name;
        std::optional<ExportFormat> format;
        // Matters only once a format has been chosen. In the first case it is false on purpose: if
        // the save dialog were reached, the path in a missing folder would be used, and the check
        // for no errors would catch it.
        bool cancelSave;
        std::vector<QString> toasts;
    };
    const std::vector<Case> cases = {
        {"format dialog cancelled: nothing", std::nullopt, false, {}},
        {"save dialog cancelled", ExportFormat::csv, true, {"No file selected"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case keeps toasts from one out of the next.
        ToastRecorder toasts;
        auto vaultPorts = ports();
        vaultPorts.infoToast = toasts.success();
        vaultPorts.errorToast = toasts.error();
        // The ports refer to this iteration's locals; runTask finishes the export before they go
        // out of scope.
        vaultPorts.chooseExportFormat = [&]() -> QCoro::Task<std::optional<ExportFormat>> { co_return c.format; };
        vaultPorts.chooseSavePath = [&](QString, QString, QString) -> QCoro::Task<std::optional<QString>> {
            co_return c.cancelSave ? std::nullopt : std::optional<QString>(QStringLiteral("/nonexistent/dir/x.csv"));
        };
        VaultSettingsViewModel model(std::move(vaultPorts));
        runTask(model.exportData());
        EXPECT_EQ(toasts.successes, c.toasts);
        EXPECT_TRUE(toasts.errors.empty());
    }
    // A file that cannot be written.
    ToastRecorder toasts;
    auto vaultPorts = ports();
    vaultPorts.errorToast = toasts.error();
    vaultPorts.chooseExportFormat = []() -> QCoro::Task<std::optional<ExportFormat>> { co_return ExportFormat::csv; };
    vaultPorts.chooseSavePath = [](QString, QString, QString) -> QCoro::Task<std::optional<QString>> {
        // The folder does not exist, so the file cannot be created and the export has to report an
        // error.
        co_return QStringLiteral("/nonexistent/dir/x.csv");
    };
    VaultSettingsViewModel model(std::move(vaultPorts));
    runTask(model.exportData());
    EXPECT_EQ(toasts.errors, std::vector<QString>({"Cannot generate export"}));
}

TEST_F(SettingsOnDevice, RenamingRefusesAnotherVaultsNameAndKeepsTheSameNameSilently) {
    device.createVault(QStringLiteral("Work"));
    // Makes Perso current again, so the page opens on it whatever creating Work did to the current
    // vault.
    device.env->roots->setCurrentVault(index, false);
    TestWindow window([] { return new Page(); });
    auto* page = open(window, ports(window.services()));
    EXPECT_EQ(page->heading()->text(), "Settings for vault Perso");
    ASSERT_TRUE(page->renameRow()->isVisibleTo(page));

    page->renameRow()->tap();
    auto* dialog = topDialog<TextEditDialog>(window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->field()->text(), "Perso");
    dialog->field()->setText("Work");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    settle();
    // A refused name leaves the dialog open with its message, so the second attempt goes through
    // the same dialog.
    EXPECT_EQ(dialog->errorText(), "Name \"Work\" is already used.");
    dialog->field()->setText("Home");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return page->heading()->text() == "Settings for vault Home"; }));
    EXPECT_TRUE(spinUntil([&] {
        const auto texts = toastTexts(*window.app);
        return std::find(texts.begin(), texts.end(), QStringLiteral("Vault edited")) != texts.end();
    }));

    // The same name again: no story, no toast.
    const auto before = toastTexts(*window.app);
    page->renameRow()->tap();
    dialog = topDialog<TextEditDialog>(window);
    ASSERT_TRUE(dialog);
    // The field is already filled with the current name, so saving without an edit submits "Home"
    // again.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    settle();
    // Compared with the earlier list rather than with an empty one, since the "Vault edited" toast
    // may still be showing.
    EXPECT_EQ(toastTexts(*window.app), before);
    EXPECT_EQ(page->heading()->text(), "Settings for vault Home");
}

TEST_F(SettingsOnDevice, DeletionAsksFirstThenRemovesTheVaultAndReturnsToTheRoot) {
    TestWindow window([] { return new Page(); });
    auto* page = open(window, ports(window.services()));
    page->deleteRow()->tap();
    auto* confirm = topDialog<ConfirmationDialog>(window);
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
    // Gives a deletion started despite the refusal time to show before the vaults are counted.
    settle();
    EXPECT_EQ(device.env->vaultListOrchestrator->value().size(), 1u);
    EXPECT_TRUE(window.navigator().isCurrent(page));

    page->deleteRow()->tap();
    // Looked up again, because the first dialog was closed by its cancel button.
    confirm = topDialog<ConfirmationDialog>(window);
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return device.env->vaultListOrchestrator->value().empty(); }));
    EXPECT_TRUE(spinUntil([&] {
        const auto texts = toastTexts(*window.app);
        return std::find(texts.begin(), texts.end(), QStringLiteral("Vault and associated data deleted")) !=
               texts.end();
    }));
    // One page left means that the settings page was removed and only the home remains.
    EXPECT_EQ(window.navigator().pageCount(), 1);
}

TEST_F(SettingsOnDevice, AProVaultHasNoRenameAndItsOwnDeletionWarning) {
    std::optional<bool> askedPro;
    auto vaultPorts = ports();
    // Only this port calls the vault a pro one; the index is still that of the vault made in
    // SetUp.
    vaultPorts.currentVault = [this] { return std::optional<CurrentVault>(CurrentVault{index, true}); };
    vaultPorts.confirmDeletion = [&](bool isPro) -> QCoro::Task<bool> {
        askedPro = isPro;
        // Refuses, so nothing is deleted: the test is about which warning is asked for.
        co_return false;
    };
    TestWindow window([] { return new Page(); });
    auto* page = open(window, std::move(vaultPorts));
    EXPECT_FALSE(page->renameRow()->isVisibleTo(page));
    page->deleteRow()->tap();
    // The optional tells "not asked yet" from an answer, and must hold a value before it is read
    // below.
    ASSERT_TRUE(spinUntil([&] { return askedPro.has_value(); }));
    EXPECT_TRUE(*askedPro);
}

TEST_F(SettingsOnDevice, EveryEntryOfBothPagesDoesSomethingAndTheyFollowTheLanguage) {
    int support = 0, releaseNotes = 0, updates = 0, privacy = 0, terms = 0;
    // Every set of ports made here counts into the same variables, so the calls of both pages add
    // up.
    auto global = [&] {
        GlobalSettingsPorts p;
        p.showSupportInfoDialog = [&] { ++support; };
        p.openReleaseNotes = [&] { ++releaseNotes; };
        p.doUpdate = [&]() -> QCoro::Task<void> {
            ++updates;
            co_return;
        };
        p.openPrivacyPolicy = [&] { ++privacy; };
        p.openTermsOfService = [&] { ++terms; };
        p.appVersion = QStringLiteral("1.2.3");
        return p;
    };
    TestWindow window([] { return new Page(); });
    auto* globalPage = new SettingsScreen(global());
    window.navigator().push(globalPage);
    auto* page = new VaultSettingsScreen(ports(window.services()), global());
    window.navigator().push(page);
    settle();

    // Nothing here can be offered on this platform without working: no rating, no capture switch.
    for (auto* list : {globalPage->list(), page->globalSettings()}) {
        EXPECT_FALSE(list->ratingRow()->isVisibleTo(list));
        EXPECT_FALSE(list->screenCaptureRow()->isVisibleTo(list));
        list->supportRow()->tap();
        list->releaseNotesRow()->tap();
        // Asserted before the tap, as the row is hidden in the store variant at the end of this
        // test.
        ASSERT_TRUE(list->updatesRow()->isVisibleTo(list));
        list->updatesRow()->tap();
    }
    QTest::mouseClick(globalPage->links().privacyPolicy, Qt::LeftButton);
    QTest::mouseClick(globalPage->links().termsOfService, Qt::LeftButton);
    page->passwordRow()->tap();
    settle();
    // Two lists tapped once each give 2. The privacy and terms links are clicked on the global
    // page alone, which gives 1.
    EXPECT_EQ(support, 2);
    EXPECT_EQ(releaseNotes, 2);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(privacy, 1);
    EXPECT_EQ(terms, 1);
    EXPECT_EQ(passwordPageOpenings, 1);

    {
        // Switches the language for this block only; the pages already open must change their
        // texts without being rebuilt.
        LanguageGuard french(Language::fr);
        settle();
        EXPECT_EQ(page->heading()->text(), "Paramètres du coffre-fort Perso");
        EXPECT_EQ(page->exportRow()->title()->text(), "Exporter les données");
        EXPECT_EQ(page->globalSettings()->supportRow()->title()->text(), "Contacter le support");
        EXPECT_EQ(globalPage->list()->releaseNotesRow()->title()->text(), "Notes de version");
    }
    // The guard is gone by now, and the labels need a turn of the event loop to return to English.
    settle();
    EXPECT_EQ(page->exportRow()->title()->text(), "Export data");

    // The store package has no update entry.
    auto storePorts = global();
    storePorts.isStoreApp = true;
    GlobalSettingsView store(std::move(storePorts));
    // The view is never shown, so isVisible would be false for each row. isVisibleTo asks whether
    // the row would appear if the view did.
    EXPECT_FALSE(store.updatesRow()->isVisibleTo(&store));
}

TEST(ScreenCaptureSetting, AllowingAsksHowLongAndBlocksAgainAfterIt) {
    auto clock = std::make_shared<FakeClock>();
    auto timers = std::make_shared<FakeTimerFactory>(clock);
    int protects = 0, unprotects = 0;
    ScreenCaptureStories::Platform platform;
    platform.protect = [&]() -> QCoro::Task<void> {
        ++protects;
        co_return;
    };
    platform.unprotect = [&]() -> QCoro::Task<void> {
        ++unprotects;
        co_return;
    };
    BareDevice device;
    auto stories = std::make_shared<ScreenCaptureStories>(device.env, platform, timers);
    TestWindow window([] { return new Page(); });
    GlobalSettingsWiring wiring;
    wiring.window = window.services();
    // With this story the row is offered; the hand-filled ports of the test above have none, and
    // there the row stays hidden.
    wiring.screenCapture = stories;
    auto ports = globalSettingsPorts(wiring);
    ToastRecorder toasts;
    // Replaced before the view is built from the ports, so the view reports to the recorder.
    ports.infoToast = toasts.success();

    auto* list = new GlobalSettingsView(ports);
    auto* page = new Page();
    (new QVBoxLayout(page))->addWidget(list);
    window.navigator().push(page);
    settle();
    ASSERT_TRUE(list->screenCaptureRow()->isVisibleTo(list));
    // Checked means that capture is blocked, so allowing it turns the switch off.
    ASSERT_TRUE(list->screenCaptureSwitch()->isChecked());

    // Cancelled: the switch stays on, nothing said.
    QTest::mouseClick(list->screenCaptureSwitch(), Qt::LeftButton);
    auto* durations = dynamic_cast<ScreenCaptureDurationDialog*>(
        spinUntil([&] { return window.dialogs().top() != nullptr; }) ? window.dialogs().top() : nullptr);
    ASSERT_TRUE(durations);
    // The click alone must not flip the switch: it stays on while the question is open and changes
    // only once capture is allowed.
    EXPECT_TRUE(list->screenCaptureSwitch()->isChecked());
    QTest::mouseClick(durations->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(list->screenCaptureSwitch()->isChecked());
    EXPECT_TRUE(toasts.successes.empty());
    EXPECT_EQ(unprotects, 0);

    // Five minutes: allowed, then blocked again by the story.
    list->screenCaptureRow()->tap();
    durations = dynamic_cast<ScreenCaptureDurationDialog*>(
        spinUntil([&] { return window.dialogs().top() != nullptr; }) ? window.dialogs().top() : nullptr);
    ASSERT_TRUE(durations);
    // The first button stands for five minutes, which is 300 seconds of fake time.
    QTest::mouseClick(durations->durationButtons().front(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !list->screenCaptureSwitch()->isChecked(); }));
    EXPECT_EQ(toasts.successes, std::vector<QString>({"Screen capture temporarily allowed."}));
    // One second short of the 300: settle gives an early block the chance to show before the
    // switch is checked.
    timers->advance(seconds(299));
    settle();
    EXPECT_FALSE(list->screenCaptureSwitch()->isChecked());
    timers->advance(seconds(1));
    ASSERT_TRUE(spinUntil([&] { return list->screenCaptureSwitch()->isChecked(); }));
    // The recorder still holds the earlier toast, so only the latest one is compared.
    EXPECT_EQ(toasts.successes.back(), "Screen capture deactivated.");
}

}  // namespace
}  // namespace kelvaro::testing
