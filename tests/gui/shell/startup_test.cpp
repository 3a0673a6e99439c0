/*
 * Runs the start-up sequence through bootstrap() and checks which steps run, what is reported and
 * what the user sees. The first test uses three small steps, while the others take the list from
 * buildStartup() with a few steps replaced by name. A shared StartupContext carries the data
 * folder, window and services into the steps, and the tests read the results back from it. Files
 * must be written to the temporary folder before bootstrap() runs, because the steps read them
 * from there.
 */
#include "gui/shell/startup.h"

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_state/vault_list/vault_list_store.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/persistors/raw_vault_list_persistor.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "business_logic/services/helpers/platform_flags.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "gui/l10n/exception_translations.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/notifications/toast_overlay.h"
#include "gui/shell/app_initializer.h"
#include "gui/shell/app_start_error.h"
#include "support/fake_clock.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace kelvaro {
namespace {

using testing::ScopedRecordingReporter;

// The co_return makes this a coroutine, so it gives a finished task that can stand in for a step.
QCoro::Task<void> succeed() {
    co_return;
}

// The co_return after the throw is not reached, but it makes the function a coroutine. The
// exception is then held in the task and comes out when the task is awaited; in a plain function
// it would leave the call itself.
QCoro::Task<void> fail(const char* text) {
    throw std::runtime_error(text);
    co_return;
}

TEST(Startup, TheFirstFailingStepStopsTheStartAndIsReportedAsBootstrap) {
    ScopedRecordingReporter reporter;
    QStringList ran;
    // The inner lambda runs after this helper has returned, so it copies name and fails, and
    // refers to ran, which outlives the start-up.
    auto step = [&ran](const char* name, bool fails) {
        return StartupStep{QString::fromLatin1(name), [&ran, name, fails] {
                               ran.append(QString::fromLatin1(name));
                               return fails ? fail("cannot start") : succeed();
                           }};
    };
    Startup startup({step("first", false), step("second", true), step("third", false)});
    std::optional<StartupFailure> shown;
    // The callback copies the failure so that it can be checked after bootstrap() has returned.
    EXPECT_FALSE(testing::runTask(bootstrap(startup, [&shown](const StartupFailure& f) { shown = f; })));

    EXPECT_EQ(ran, QStringList({"first", "second"}));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->stepName, "second");
    EXPECT_EQ(shown->errorText, "cannot start");
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].storyName, "bootstrap");

    // Replacing a step that does not exist throws, so a renamed step breaks the tests that replace
    // it instead of letting its production form run unnoticed.
    EXPECT_THROW(startup.replace("fourth", succeed), std::invalid_argument);
}

// Holds what a production start needs, with a temporary data folder, a fake clock and a counter in
// place of the running application. Tests may still change the context or replace more steps
// before they call bootstrap().
class ProductionStartupTest : public ::testing::Test {
protected:
    ProductionStartupTest() {
        context->appVersionWithBuild = QStringLiteral("6.1.2+45");
        context->files = KelvaroFiles::inDirectory(dir.path());
        context->clock = std::make_shared<testing::FakeClock>();
        // The context gets plain pointers to the fixture's window and flags, so it must not be
        // used after the fixture is gone.
        context->window = &window;
        context->platformFlags = &flags;
        context->listenToLogind = false;
        // Reaching the application adds one to the counter and returns at once, so appRuns tells
        // whether the start got that far.
        context->seams.runApp = [this] { ++appRuns; };
    }

    // The steps that set once-per-process values or need the desktop companion are replaced by
    // their test forms; the others run as in production.
    Startup makeStartup() {
        Startup startup = buildStartup(context);
        startup.replace(QStringLiteral("initializeErrorReporter"), succeed);
        startup.replace(QStringLiteral("fetchBiometryAvailability"), succeed);
        return startup;
    }

    ScopedRecordingReporter reporter;
    testing::TempDir dir;
    QMainWindow window;
    PlatformFlags flags;
    // Members are destroyed in reverse order, so the fixture lets go of the context before the
    // window and flags it points to.
    std::shared_ptr<StartupContext> context = std::make_shared<StartupContext>();
    int appRuns = 0;
};

// The file holds a valid list with one vault, so an empty list afterwards shows that it was not
// read, not that there was nothing to read.
TEST_F(ProductionStartupTest, AFailingCryptographyShowsTheStartErrorPageAndNeverReadsTheVaultList) {
    QFile file(dir.file("v6-vaults.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"nextVaultIndex":3,"persoVaultList":[{"index":1,"name":"Home"}],"proVaultList":[]})");
    file.close();
    Startup startup = makeStartup();
    startup.replace(QStringLiteral("KelvaroCryptographyV2.init"), [] { return fail("sodium_init failed"); });

    AppStartErrorTranslatedMessage* page = nullptr;
    const bool started = testing::runTask(bootstrap(startup, [this, &page](const StartupFailure& failure) {
        page = AppStartError::run(window, failure, "help@kelvaro.test");
    }));

    EXPECT_FALSE(started);
    // The environment exists although the start failed, since it is made before the cryptography
    // step. It must be checked before the vault list is reached through it.
    ASSERT_NE(context->environment, nullptr);
    EXPECT_TRUE(context->environment->vaultListOrchestrator->value().empty());
    EXPECT_EQ(appRuns, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(window.centralWidget(), page);
    EXPECT_TRUE(page->messageLabel()->text().startsWith("The app could not initialize."));
    EXPECT_TRUE(page->messageLabel()->text().contains("Do not uninstall the app"));
    // The page shows a general translated message here, not the "sodium_init failed" text that the
    // step threw.
    EXPECT_EQ(page->errorLabel()->text(), "An error occured.");
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].storyName, "bootstrap");
}

TEST_F(ProductionStartupTest, AGoodStartReadsTheVaultListAndRunsTheApplication) {
    QFile file(dir.file("v6-vaults.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"nextVaultIndex":3,"persoVaultList":[{"index":1,"name":"Home"}],"proVaultList":[]})");
    file.close();

    Startup startup = makeStartup();
    // No failure callback is given because this start must succeed. If it does not, the first
    // report's text is printed with the failed check.
    EXPECT_TRUE(testing::runTask(bootstrap(startup, nullptr)))
        << (reporter->reports.empty() ? std::string() : reporter->reports.front().text.toStdString());

    EXPECT_EQ(appRuns, 1);
    // The build suffix is cut off: "6.1.2+45" in the context becomes "6.1.2", both here and in the
    // API object below.
    EXPECT_EQ(cachedAppVersion(), "6.1.2");
    EXPECT_TRUE(flags.isIOS16OrLessKnown());
    ASSERT_EQ(context->environment->vaultListOrchestrator->value().size(), 1u);
    EXPECT_NE(context->environment->personalVault(1), nullptr);
    EXPECT_FALSE(context->environment->personalVault(1)->isUnlocked());
    // The folder held just the vault list before the start, so this file was written by the start
    // itself.
    EXPECT_TRUE(QFile::exists(dir.file("v6-uuid")));
    EXPECT_NE(context->persoApi, nullptr);
    EXPECT_EQ(context->persoApi->appVersion(), "6.1.2");
    EXPECT_TRUE(reporter->reports.empty());
}

// A data folder that cannot be had is a start-up failure like the others: the start-error page
// with the reason, never a crash. What is in the way stays as it is.
TEST_F(ProductionStartupTest, ADataFolderThatCannotBeHadShowsTheStartErrorPage) {
    QFile blocker(dir.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    struct Case {
        const char* name;
        QString folder;
        QString errorText;
    };
    // The first path is the file itself, the second lies below it, where no folder can be made
    // while the file is there. Both must give the same reason.
    const Case cases[] = {
        {"a file in its place", dir.file("blocker"), qtTrId("start_error_data_folder_not_a_folder")},
        {"cannot be created", dir.file("blocker/data"), qtTrId("start_error_data_folder_not_a_folder")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reporter is shared by the cases, so it is emptied for the count of one below to
        // concern this case alone.
        reporter->reports.clear();
        context->files = KelvaroFiles::inDirectory(c.folder);
        Startup startup = makeStartup();
        // The pointer is local to one case because QMainWindow deletes its old central widget when
        // a new one is set, which would leave an earlier page's pointer dangling.
        AppStartErrorTranslatedMessage* page = nullptr;
        const bool started = testing::runTask(bootstrap(startup, [this, &page](const StartupFailure& failure) {
            page = AppStartError::run(window, failure, "help@kelvaro.test");
        }));
        EXPECT_FALSE(started);
        EXPECT_EQ(appRuns, 0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->errorLabel()->text(), c.errorText);
        ASSERT_EQ(reporter->reports.size(), 1u);
        EXPECT_EQ(reporter->reports[0].storyName, "bootstrap");
        // The reason names no path.
        EXPECT_FALSE(page->errorLabel()->text().contains(dir.path()));
    }
    QFile kept(dir.file("blocker"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Neither failed start may have removed, emptied or overwritten the file that stood in the
    // way.
    EXPECT_EQ(kept.readAll(), "not a folder");
}

// A damaged vault list no longer hides the vaults whose files are still here, and the user
// hears that the list was repaired. The damaged file stays as it is until the next change.
TEST_F(ProductionStartupTest, ADamagedVaultListListsItsVaultsAgainAndSaysSo) {
    // The text breaks off inside the second vault's name. Vault 1 can still be read as "Home",
    // while vault 2 has lost its name and comes back as "Vault 2".
    const QByteArray damaged = R"({"nextVaultIndex":4,"persoVaultList":[{"index":1,"name":"Home"},{"index":2,"na)";
    for (const auto& [name, bytes] :
         {std::pair{"v6-vaults.json", damaged}, std::pair{"v6-vault1.DATA.txt", QByteArray("a\nb")},
          std::pair{"v6-vault2.DATA.txt", QByteArray("c\nd")}}) {
        QFile file(dir.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The overlay is attached before the start so that the notice raised during it has somewhere
    // to appear.
    ToastOverlay toasts(&window);
    context->windowServices.attach(nullptr, &toasts);
    Startup startup = makeStartup();
    const bool started = testing::runTask(bootstrap(startup, nullptr));

    EXPECT_TRUE(started);
    const auto& list = context->environment->vaultListOrchestrator->rawVaultList();
    EXPECT_EQ(list.persoVaultList,
              (std::vector<PersoVaultPublicDescription>{{1, QStringLiteral("Home")}, {2, QStringLiteral("Vault 2")}}));
    EXPECT_NE(context->environment->personalVault(2), nullptr);
    ASSERT_EQ(toasts.toasts().size(), 1u);
    const auto* toast = dynamic_cast<const KelvaroToastWidget*>(toasts.toasts()[0]);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), qtTrId("vault_list_repaired"));
    // The damaged text is kept aside, and the list written whole in its place.
    QStringList keptAside;
    // The copy's name is not assumed: the other files in the folder are searched for the same
    // bytes, and exactly one must match.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
        QFile file(dir.file(name));
        if (name != QLatin1String("v6-vaults.json") && file.open(QIODevice::ReadOnly) && file.readAll() == damaged)
            keptAside << name;
    }
    EXPECT_EQ(keptAside.size(), 1) << keptAside.join(", ").toStdString();
    // A new persistor reads from the disk, so this checks the stored list and not the one the
    // orchestrator holds in memory.
    const auto stored = testing::runTask(RawVaultListPersistor(context->environment->files, nullptr).read());
    EXPECT_EQ(stored.persoVaultList, list.persoVaultList);
}

// Adds a start in which one setting is read before the application runs and another after it, so a
// test can tell apart what is said at each moment.
class SettingsProblemsStartupTest : public ProductionStartupTest {
protected:
    // The toast shown once the program runs, then the one after a read of the key.
    std::pair<QString, QString> startAndRead(const char* key) {
        ToastOverlay toasts(&window);
        context->windowServices.attach(nullptr, &toasts);
        // Texts are joined with " | ", so an unexpected second toast changes the string and fails
        // the exact comparisons in the tests.
        const auto shown = [&] {
            QStringList texts;
            for (const auto* toast : toasts.toasts())
                if (const auto* t = dynamic_cast<const KelvaroToastWidget*>(toast)) texts.append(t->text());
            return texts.join(" | ");
        };
        Startup startup = makeStartup();
        // A read before the frame shows, as the browser set-up's preferences do.
        startup.replace(QStringLiteral("getPersoVaultsBrowserSetupPreferences"), [this]() -> QCoro::Task<void> {
            // The local shared pointer keeps the settings alive while the read is suspended.
            auto settings = context->settings;
            co_await settings->getBool(QStringLiteral("BROWSER_EXTENSION_FORCE_SAFE_PERSISTOR"));
        });
        // The start must succeed even when the settings are damaged or unreadable, as they are in
        // the tests that call this.
        EXPECT_TRUE(testing::runTask(bootstrap(startup, nullptr)));
        EXPECT_EQ(appRuns, 1);
        const QString atStart = shown();
        // A read once the program runs.
        testing::runTask(context->settings->getBool(QString::fromLatin1(key)));
        const QString afterRead = shown();
        return {atStart, afterRead};
    }
};

// Settings that cannot be read never stop the program: the user is told what was met before the
// frame showed, and what a setting read later meets, as it is met.
TEST_F(SettingsProblemsStartupTest, AnUnreadableFileIsToldOnceTheFrameShowsWithWhatElseWasRepaired) {
    // A folder under the settings file's name cannot be read as a file, whatever the permissions
    // are.
    ASSERT_TRUE(QDir(dir.path()).mkdir("v6-settings.json"));
    // With a vault list that is no list and a vault's file beside it: both said at once.
    for (const auto& [name, bytes] :
         {std::pair{"v6-vaults.json", QByteArray("null")}, std::pair{"v6-vault1.DATA.txt", QByteArray("a\nb")}}) {
        QFile file(dir.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Both notices share one toast, separated by a line break with the vault list first; two
    // toasts would show " | " between them.
    const QString said =
        qtTrId("vault_list_repaired") + "\n" + qtTrId("settings_unreadable").arg(fileProblemText(FileProblem::folder));
    // The text is the same before and after the later read, so a problem already told is not told
    // again.
    EXPECT_EQ(startAndRead("VAULT_1_HAS_PASSWORD"), std::pair(said, said));
    EXPECT_NE(context->environment->personalVault(1), nullptr);
}

TEST_F(SettingsProblemsStartupTest, ADamagedFileIsToldOnceTheFrameShows) {
    QFile file(dir.file("v6-settings.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The second closing brace makes the text invalid JSON, although the setting itself is well
    // formed.
    file.write(R"({"VAULT_1_HAS_PASSWORD":true}})");
    file.close();
    const QString said = qtTrId("settings_damaged").arg("v6-settings.json.unreadable-1");
    EXPECT_EQ(startAndRead("VAULT_1_HAS_PASSWORD"), std::pair(said, said));
}

// Each setting is named as the user knows it, with its vault's name when it is a vault's.
TEST_F(SettingsProblemsStartupTest, ValuesOfTheWrongTypeAreToldWhenMet) {
    // Both settings should be booleans but hold the number 1 and the text "yes". The first is met
    // by the replaced start-up step, the second by the read after the start. The valid vault list
    // supplies the name "Home" for the second message.
    for (const auto& [name, bytes] :
         {std::pair{"v6-settings.json",
                    QByteArray(R"({"BROWSER_EXTENSION_FORCE_SAFE_PERSISTOR":1,"VAULT_1_HAS_PASSWORD":"yes"})")},
          std::pair{"v6-vaults.json", QByteArray(R"({"nextVaultIndex":2,"persoVaultList":[{"index":1,"name":"Home"}],)"
                                                 R"("proVaultList":[]})")}}) {
        QFile file(dir.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The second text stands alone, so the toast from the start is no longer listed once the later
    // one shows.
    EXPECT_EQ(startAndRead("VAULT_1_HAS_PASSWORD"),
              std::pair(qtTrId("settings_wrong_type").arg(qtTrId("setting_name_browser_extension_force_safe")),
                        qtTrId("settings_wrong_type_of_vault").arg(qtTrId("setting_name_has_password"), "Home")));
}

}  // namespace
}  // namespace kelvaro
